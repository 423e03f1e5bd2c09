/*
 * Reads an archive's header and directory, writes a new archive into a work file, compresses
 * blocks on a thread pool, and removes the work file when a signal stops the process.
 * ArchiveReader checks the header when it is built; loadDirectory() must run, with keys if the
 * directory is encrypted, before entries are used. ArchiveWriter registers its work file with the
 * signal handler and reserves the header. BlockEncoder writes finished blocks through it in the
 * order they were pushed. commit() then appends the directory, fills in the header and only then
 * replaces the target.
 */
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
// Set only after the whole path, terminator included, is in the buffer, so the handler never
// unlinks a half-copied name.
volatile sig_atomic_t g_tempSet = 0;

// Restores the default action and raises the signal again, so after cleanup the process still ends
// the way that signal ends it.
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
    // A path too long for the buffer is not registered, and an interruption then leaves that work
    // file behind.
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
    // SIGPIPE is ignored so that writing to a closed pipe fails with an error instead of ending
    // the process.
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
    // A file shorter than the header is read only up to its end, and decodeHeader is given that
    // shorter count.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeaderSize));
    readAt(fd_.get(), 0, buf, n);
    header_ = decodeHeader(buf, n);
    // The directory must end exactly at the end of the file: with a size of 1000 and dirOffset
    // 900, dirLength must be 100. dirOffset is compared with size_ before the subtraction, so the
    // subtraction cannot wrap.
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
    // The encryption flag in the block's first byte must agree with the header.
    if (((block[0] & kEncryptedFlag) != 0) != header_.dirEncrypted)
        throw CorruptArchive("directory encryption does not match the header");
    if (header_.dirEncrypted && !keys)
        throw PasswordError("password required");
    const Bytes raw = openBlock(block, kMaxDirRaw, header_.dirEncrypted ? keys : nullptr);
    // The header's version is passed on, so first-version directories still decode.
    dir_ = decodeDirectory(raw, header_.dirOffset, header_.version);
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
    EntryFeed feed(fd_.get(), {&e}, keys, pool);
    feed.read(0, sink);
}

ArchiveWriter::ArchiveWriter(const std::string &archivePath) : target_(archivePath)
{
    fd_ = createWorkFile(archivePath, temp_);
    registerWorkFile(temp_);
    // A zeroed placeholder for the header; commit() overwrites it at offset 0 once the directory's
    // position is known.
    write(Bytes(kHeaderSize, 0));
}

ArchiveWriter::~ArchiveWriter()
{
    if (!committed_) {
        // The flag is cleared first, so the signal handler no longer points at a file that is
        // being removed.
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
    // copyRange bypasses write(), so pos_ is advanced here by hand. Entries with no stored bytes
    // get offset 0.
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
    // The directory goes last, matching the reader's rule that it ends the file.
    h.dirOffset = pos_;
    h.dirLength = block.size();
    write(block);
    const Bytes head = encodeHeader(h);
    writeAt(fd_.get(), 0, head.data(), head.size(), temp_);
    // The target is replaced only after the header is complete; committed_ then stops the
    // destructor from deleting the file.
    replaceWith(fd_.get(), temp_, target_, mode);
    committed_ = true;
    g_tempSet = 0;
}

BlockEncoder::BlockEncoder(ArchiveWriter &w, ThreadPool &pool, const Level &level, const Keys *keys,
                           Progress written)
    : writer_(w), pool_(pool), level_(level), keys_(keys), window_(2 * pool.size() + 1),
      written_(std::move(written))
{}

BlockEncoder::~BlockEncoder()
{
    // Waits for jobs still running, because they write into `out` buffers owned by pending_.
    for (auto &p : pending_)
        if (p.done.valid())
            p.done.wait();
}

std::size_t BlockEncoder::startRun()
{
    runs_.emplace_back();
    return runs_.size() - 1;
}

Bytes BlockEncoder::takeBuffer()
{
    if (freeIn_.empty())
        return Bytes();
    Bytes b = std::move(freeIn_.back());
    freeIn_.pop_back();
    // clear() keeps the capacity, and reusing that memory is the reason for the free list.
    b.clear();
    return b;
}

void BlockEncoder::submit(std::size_t run, std::uint64_t raw, std::function<void(Bytes &)> make,
                          std::unique_ptr<Bytes> in)
{
    auto out = std::make_unique<Bytes>();
    if (!freeOut_.empty()) {
        *out = std::move(freeOut_.back());
        freeOut_.pop_back();
    }
    // The job writes only into `out`, which stays put (and alive) until
    // writeOldest() or the destructor has waited for it.
    Bytes *target = out.get();
    auto done = pool_.submit([make = std::move(make), target] { make(*target); });
    pending_.push_back({run, raw, std::move(in), std::move(out), std::move(done)});
    // With a pool of 4 the window is 9, so at most 9 blocks wait in memory before the oldest is
    // written.
    if (pending_.size() >= window_)
        writeOldest();
}

void BlockEncoder::push(std::size_t run, Bytes raw)
{
    auto in = std::make_unique<Bytes>(std::move(raw));
    const Bytes *data = in.get();
    const Level level = level_;
    const Keys *keys = keys_;
    const std::uint64_t n = data->size();
    submit(
        run, n,
        [data, level, keys](Bytes &out) {
            // `data` points into the Pending's `in`, which stays alive until writeOldest() has
            // waited for this job.
            makeBlock(level, data->data(), data->size(), keys, out);
        },
        std::move(in));
}

void BlockEncoder::pushZeros(std::size_t run, std::uint32_t n)
{
    submit(
        run, n,
        [n](Bytes &out) {
            const Bytes zeros = makeZeroBlock(n);
            out.assign(zeros.begin(), zeros.end());
        },
        nullptr);
}

void BlockEncoder::writeOldest()
{
    Pending p = std::move(pending_.front());
    pending_.pop_front();
    // get() rethrows any exception the job threw.
    p.done.get();
    Span &r = runs_.at(p.run);
    // The first block that has bytes sets where the run starts; later blocks only add to its
    // packed size.
    if (r.packed == 0)
        r.offset = writer_.position();
    r.packed += p.out->size();
    writer_.write(*p.out);
    freeOut_.push_back(std::move(*p.out));
    if (p.in)
        freeIn_.push_back(std::move(*p.in));
    if (written_)
        written_(p.raw);
}

void BlockEncoder::drain()
{
    while (!pending_.empty())
        writeOldest();
}

} // namespace arc
