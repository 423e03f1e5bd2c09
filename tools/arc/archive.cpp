#include "archive.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "errors.h"

namespace arc {
namespace {

// The signal handler may only call async-signal-safe functions, so the
// temporary name lives in a plain buffer.
char g_tempPath[4096];
volatile sig_atomic_t g_tempSet = 0;

void onInterrupt(int sig)
{
    if (g_tempSet)
        ::unlink(g_tempPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

} // namespace

void registerWorkFile(const std::string &path)
{
    if (path.size() < sizeof g_tempPath) {
        std::memcpy(g_tempPath, path.c_str(), path.size() + 1);
        g_tempSet = 1;
    }
}

void forgetWorkFile()
{
    g_tempSet = 0;
}

void installInterruptCleanup()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ::sigaction(sig, &sa, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
}

ArchiveReader::ArchiveReader(const std::string &path) : fd_(openRead(path)), path_(path)
{
    readHeader();
}

ArchiveReader::ArchiveReader(Fd fd) : fd_(std::move(fd)), path_("(input)")
{
    readHeader();
}

void ArchiveReader::readHeader()
{
    size_ = fileSize(fd_.get());
    std::uint8_t buf[kHeaderSize];
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeaderSize));
    readAt(fd_.get(), 0, buf, n);
    header_ = decodeHeader(buf, n);
    if (header_.dirOffset < kHeaderSize || header_.dirLength < kBlockHeadSize ||
        header_.dirOffset > size_ || header_.dirLength != size_ - header_.dirOffset)
        throw CorruptArchive("archive is truncated or has a bad directory position");
    if (header_.dirLength > kMaxDirRaw + kBlockHeadSize + kBlockCryptoSize)
        throw CorruptArchive("directory is too large");
}

void ArchiveReader::loadDirectory(const Keys *keys)
{
    Bytes block(static_cast<std::size_t>(header_.dirLength));
    readAt(fd_.get(), header_.dirOffset, block.data(), block.size());
    if (((block[0] & kEncryptedFlag) != 0) != header_.dirEncrypted)
        throw CorruptArchive("directory encryption does not match the header");
    if (header_.dirEncrypted && !keys)
        throw PasswordError("password required");
    const Bytes raw = openBlock(block, kMaxDirRaw, header_.dirEncrypted ? keys : nullptr);
    dir_ = decodeDirectory(raw, header_.dirOffset);
    for (const Entry &e : dir_.entries)
        if (e.encrypted && !header_.hasCrypto)
            throw CorruptArchive("encrypted entry without encryption settings");
}

bool ArchiveReader::anyEncryptedData() const
{
    for (const Entry &e : dir_.entries)
        if (e.encrypted)
            return true;
    return false;
}

void ArchiveReader::readEntry(const Entry &e, const Keys *keys, ThreadPool &pool,
                              const Sink &sink) const
{
    if (e.encrypted && !keys)
        throw PasswordError("password required");
    struct Pending
    {
        std::future<Bytes> data;
        std::uint32_t zeros = 0; // a run of zeros, delivered without memory
    };
    std::deque<Pending> pending;
    const std::size_t window = 2 * pool.size() + 1;
    std::uint64_t produced = 0;
    std::uint32_t crc = 0;
    auto deliverOldest = [&] {
        Pending p = std::move(pending.front());
        pending.pop_front();
        const std::uint64_t n = p.zeros ? p.zeros : 0;
        Bytes raw;
        if (!p.zeros)
            raw = p.data.get();
        produced += p.zeros ? n : raw.size();
        if (produced > e.size)
            throw CorruptArchive("data longer than recorded in " + e.name);
        if (p.zeros) {
            crc = crc32OfZeros(n, crc);
            sink(nullptr, static_cast<std::size_t>(n));
        } else {
            crc = crc32Of(raw.data(), raw.size(), crc);
            sink(raw.data(), raw.size());
        }
    };
    std::uint64_t at = e.offset;
    const std::uint64_t end = e.offset + e.packed;
    try {
        while (at < end) {
            if (end - at < kBlockHeadSize)
                throw CorruptArchive("block overruns entry data");
            std::uint8_t head[kBlockHeadSize];
            readAt(fd_.get(), at, head, sizeof head);
            const BlockHead h = parseBlockHead(head, kMaxBlockRaw);
            if (h.totalSize() > end - at ||
                (h.encrypted != e.encrypted && h.method != Method::Zeros))
                throw CorruptArchive("block overruns entry data");
            if (h.method == Method::Zeros) {
                at += h.totalSize();
                pending.push_back({std::future<Bytes>(), h.rawSize});
            } else {
                auto block = std::make_shared<Bytes>(static_cast<std::size_t>(h.totalSize()));
                readAt(fd_.get(), at, block->data(), block->size());
                at += h.totalSize();
                pending.push_back(
                    {pool.submit([block, keys] { return openBlock(*block, kMaxBlockRaw, keys); }),
                     0});
            }
            if (pending.size() >= window)
                deliverOldest();
        }
        while (!pending.empty())
            deliverOldest();
    } catch (...) {
        for (auto &f : pending)
            if (f.data.valid())
                f.data.wait();
        throw;
    }
    if (produced != e.size)
        throw CorruptArchive("data shorter than recorded in " + e.name);
    if (crc != e.crc)
        throw CorruptArchive("CRC error in " + e.name);
}

ArchiveWriter::ArchiveWriter(const std::string &archivePath) : target_(archivePath)
{
    fd_ = createWorkFile(archivePath, temp_);
    registerWorkFile(temp_);
    write(Bytes(kHeaderSize, 0));
}

ArchiveWriter::~ArchiveWriter()
{
    if (!committed_) {
        g_tempSet = 0;
        ::unlink(temp_.c_str());
    }
}

void ArchiveWriter::write(const Bytes &b)
{
    writeAll(fd_.get(), b.data(), b.size(), temp_);
    pos_ += b.size();
}

void ArchiveWriter::copyEntry(const ArchiveReader &src, Entry &e)
{
    if (e.packed > 0)
        copyRange(src.fd(), e.offset, e.packed, fd_.get(), temp_);
    e.offset = e.packed > 0 ? pos_ : 0;
    pos_ += e.packed;
}

void ArchiveWriter::commit(Header h, const Directory &d, const Keys *dirKeys, unsigned mode)
{
    const Bytes raw = encodeDirectory(d);
    if (raw.size() > kMaxDirRaw)
        throw Error("too many entries for one archive");
    const Bytes block =
        makeBlock(levelFor(2), raw.data(), raw.size(), h.dirEncrypted ? dirKeys : nullptr);
    h.dirOffset = pos_;
    h.dirLength = block.size();
    write(block);
    const Bytes head = encodeHeader(h);
    writeAt(fd_.get(), 0, head.data(), head.size(), temp_);
    replaceWith(fd_.get(), temp_, target_, mode);
    committed_ = true;
    g_tempSet = 0;
}

BlockEncoder::BlockEncoder(ArchiveWriter &w, ThreadPool &pool, const Level &level, const Keys *keys,
                           std::vector<Entry> &entries, Progress written)
    : writer_(w), pool_(pool), level_(level), keys_(keys), entries_(entries),
      window_(2 * pool.size() + 1), written_(std::move(written))
{}

BlockEncoder::~BlockEncoder()
{
    for (auto &p : pending_)
        p.block.wait();
}

void BlockEncoder::push(std::size_t entry, Bytes raw)
{
    auto data = std::make_shared<Bytes>(std::move(raw));
    const Level level = level_;
    const Keys *keys = keys_;
    pending_.push_back({entry, data->size(), pool_.submit([data, level, keys] {
                            return makeBlock(level, data->data(), data->size(), keys);
                        })});
    if (pending_.size() >= window_)
        writeOldest();
}

void BlockEncoder::pushZeros(std::size_t entry, std::uint32_t n)
{
    std::promise<Bytes> ready;
    ready.set_value(makeZeroBlock(n));
    pending_.push_back({entry, n, ready.get_future()});
    if (pending_.size() >= window_)
        writeOldest();
}

void BlockEncoder::writeOldest()
{
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    const Bytes block = p.block.get();
    Entry &e = entries_[p.entry];
    if (e.packed == 0)
        e.offset = writer_.position();
    e.packed += block.size();
    writer_.write(block);
    if (written_)
        written_(p.raw);
}

void BlockEncoder::drain()
{
    while (!pending_.empty())
        writeOldest();
}

} // namespace arc
