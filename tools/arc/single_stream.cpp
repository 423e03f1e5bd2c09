// .gz, .bz2 and .xz files: one member, listed, tested or unpacked by
// streaming through zlib, libbz2 or liblzma.
#include <bzlib.h>
#include <lzma.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "commands.h"
#include "console.h"
#include "errors.h"
#include "extract_target.h"
#include "fileio.h"
#include "listing.h"
#include "names.h"
#include "session.h"
#include "threadpool.h"

namespace arc {
namespace {

// The format is chosen from the file's suffix; checkSignature then checks that the content agrees.
enum class Codec
{
    Gzip,
    Bzip2,
    Xz
};

Codec codecOf(const std::string &path)
{
    if (hasSuffixNoCase(path, ".gz"))
        return Codec::Gzip;
    if (hasSuffixNoCase(path, ".bz2"))
        return Codec::Bzip2;
    return Codec::Xz;
}

// The member's name is the file's name without its last suffix, e.g. /tmp/notes.txt.gz gives
// notes.txt; a name without a dot, or whose only dot leads, like .gz, gets .out added instead; a
// name isSafeArchiveName refuses becomes unpacked.
std::string memberName(const std::string &archive)
{
    const std::string b = baseName(archive);
    const std::size_t dot = b.rfind('.');
    const std::string n = dot == std::string::npos || dot == 0 ? b + ".out" : b.substr(0, dot);
    return isSafeArchiveName(n) ? n : "unpacked";
}

// Decodes the whole file (all concatenated members) into `sink`; damaged
// data or a file of another kind throws.
void decode(Codec codec, int fd, const std::string &path, const Sink &sink,
            const std::function<void(std::size_t)> &consumed)
{
    // One MiB buffers each way; started stays false until the decoder has accepted one call, so a
    // file of another kind is told apart from one damaged later.
    std::vector<std::uint8_t> in(1 << 20), out(1 << 20);
    bool started = false;
    if (codec == Codec::Gzip) {
        z_stream z{};
        // Adding 16 to the window bits makes zlib expect a gzip header rather than a bare zlib
        // stream.
        if (inflateInit2(&z, 15 + 16) != Z_OK)
            throw Error("zlib failure");
        int r = Z_OK;
        bool ended = false;
        for (;;) {
            const std::size_t n = readSome(fd, in.data(), in.size(), path);
            consumed(n);
            if (n == 0)
                break;
            z.next_in = in.data();
            z.avail_in = static_cast<uInt>(n);
            while (z.avail_in > 0) {
                // zlib stops at each member's end; resetting keeps the unread input for the next
                // member, so concatenated gzip files decode as one.
                if (ended) { // another member follows
                    inflateReset(&z);
                    ended = false;
                }
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                r = inflate(&z, Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible with these buffers, which is not
                // damage.
                if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                    inflateEnd(&z);
                    throw started ? CorruptArchive("data error") : CorruptArchive("bad gzip data");
                }
                started = true;
                // The sink gets only what this call produced, possibly nothing.
                sink(out.data(), out.size() - z.avail_out);
                if (r == Z_STREAM_END)
                    ended = true;
                else if (r == Z_BUF_ERROR && z.avail_in == 0)
                    break;
            }
        }
        inflateEnd(&z);
        // Input ended inside a member, as in a truncated file.
        if (!ended)
            throw CorruptArchive("unexpected end of data");
    } else if (codec == Codec::Bzip2) {
        bz_stream b{};
        if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK)
            throw Error("bzip2 failure");
        bool ended = false;
        for (;;) {
            const std::size_t n = readSome(fd, in.data(), in.size(), path);
            consumed(n);
            if (n == 0)
                break;
            b.next_in = reinterpret_cast<char *>(in.data());
            b.avail_in = static_cast<unsigned>(n);
            while (b.avail_in > 0) {
                // libbz2 has no reset, so the stream is ended and initialized again, with its
                // unread input pointer and count saved around the new init.
                if (ended) {
                    BZ2_bzDecompressEnd(&b);
                    // Null allocator fields make the new init use libbz2's default allocators.
                    b.bzalloc = nullptr, b.bzfree = nullptr, b.opaque = nullptr;
                    char *keepIn = b.next_in;
                    const unsigned keepAvail = b.avail_in;
                    if (BZ2_bzDecompressInit(&b, 0, 0) != BZ_OK)
                        throw Error("bzip2 failure");
                    b.next_in = keepIn, b.avail_in = keepAvail;
                    ended = false;
                }
                b.next_out = reinterpret_cast<char *>(out.data());
                b.avail_out = static_cast<unsigned>(out.size());
                const int r = BZ2_bzDecompress(&b);
                if (r != BZ_OK && r != BZ_STREAM_END) {
                    BZ2_bzDecompressEnd(&b);
                    throw CorruptArchive(started ? "data error" : "bad bzip2 data");
                }
                started = true;
                sink(out.data(), out.size() - b.avail_out);
                if (r == BZ_STREAM_END)
                    ended = true;
            }
        }
        BZ2_bzDecompressEnd(&b);
        if (!ended)
            throw CorruptArchive("unexpected end of data");
    } else {
        lzma_stream s = LZMA_STREAM_INIT;
        // Files made by `xz -T` hold many blocks, which decode on every core;
        // past a quarter of the memory it decodes on one thread, and past the
        // old single-thread limit it stops.
        lzma_mt mt;
        std::memset(&mt, 0, sizeof mt);
        // LZMA_CONCATENATED makes liblzma decode concatenated xz streams as one, like the gzip and
        // bzip2 loops do.
        mt.flags = LZMA_CONCATENATED;
        mt.threads = ThreadPool::defaultThreads();
        mt.memlimit_stop = 4ull << 30;
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
        // A quarter of the physical memory, e.g. 4 GiB on a 16 GiB machine; 1 GiB when sysconf
        // cannot tell.
        mt.memlimit_threading =
            pages > 0 && pageSize > 0
                ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 4
                : 1ull << 30;
        if (lzma_stream_decoder_mt(&s, &mt) != LZMA_OK)
            throw Error("lzma failure");
        lzma_action action = LZMA_RUN;
        for (;;) {
            // Input is read only once the decoder has used all it had; end of file switches to
            // LZMA_FINISH, and no read follows.
            if (s.avail_in == 0 && action == LZMA_RUN) {
                const std::size_t n = readSome(fd, in.data(), in.size(), path);
                consumed(n);
                s.next_in = in.data();
                s.avail_in = n;
                if (n == 0)
                    action = LZMA_FINISH;
            }
            s.next_out = out.data();
            s.avail_out = out.size();
            const lzma_ret r = lzma_code(&s, action);
            // Output goes to the sink before the result is checked, so bytes decoded before an
            // error still reach it.
            sink(out.data(), out.size() - s.avail_out);
            if (r == LZMA_STREAM_END)
                break;
            // A file cut short ends, under LZMA_FINISH, in an error other than a format error and
            // is reported as a data error.
            if (r != LZMA_OK) {
                lzma_end(&s);
                throw CorruptArchive(r == LZMA_FORMAT_ERROR ? "bad xz data" : "data error");
            }
        }
        lzma_end(&s);
    }
}

// A file shorter than the signature leaves zeros in head, so it fails the check, as does an empty
// file.
void checkSignature(Codec codec, int fd)
{
    std::uint8_t head[6] = {};
    const std::uint64_t size = fileSize(fd);
    readAt(fd, 0, head, static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head)));
    const bool ok = codec == Codec::Gzip    ? head[0] == 0x1f && head[1] == 0x8b
                    : codec == Codec::Bzip2 ? std::memcmp(head, "BZh", 3) == 0
                                            : std::memcmp(head,
                                                          "\xfd"
                                                          "7zXZ\0",
                                                          6) == 0;
    if (!ok)
        throw NotArchive();
}

} // namespace

int runSingleStream(Options &o)
{
    Console &out = Console::instance();
    const Codec codec = codecOf(o.archive);
    const std::string &c = o.command;
    // Single-stream files support only listing, testing and extracting.
    if (c != "l" && c != "t" && c != "x" && c != "e")
        throw UsageError("a single-stream file can only be listed, tested or extracted");
    const std::string name = memberName(o.archive);
    Stopwatch clock;
    if (c == "l") {
        out.line("Listing archive: " + o.archive);
        Fd fd = openRead(o.archive);
        checkSignature(codec, fd.get());
        struct stat st;
        ::fstat(fd.get(), &st);
        std::uint64_t size = 0;
        std::int64_t mtime = st.st_mtim.tv_sec;
        std::uint8_t head[10];
        // 18 bytes is the smallest gzip file, a 10-byte header and an 8-byte trailer; with
        // concatenated members the trailer gives only the last member's size.
        if (codec == Codec::Gzip && st.st_size >= 18) {
            // The trailer keeps the size modulo 4 GiB; the header the time.
            std::uint8_t tail[4];
            readAt(fd.get(), static_cast<std::uint64_t>(st.st_size) - 4, tail, 4);
            readAt(fd.get(), 0, head, sizeof head);
            if (head[0] != 0x1f || head[1] != 0x8b)
                throw NotArchive();
            size = getLE(tail, 4);
            // A zero time in the header means none was stored, and the file's own mtime stays.
            if (getLE(head + 4, 4) != 0)
                mtime = static_cast<std::int64_t>(getLE(head + 4, 4));
        } else {
            // bzip2 and xz keep no size field, so the whole file is decoded just to count its
            // bytes.
            decode(
                codec, fd.get(), o.archive, [&](const std::uint8_t *, std::size_t n) { size += n; },
                [](std::size_t) {});
        }
        out.line(listingHeader());
        out.line(listingRule());
        out.line(listingRow(mtime, false, size, name));
        out.line(listingRule());
        out.line(countWord(1) + " " + groupDigits(size) + " bytes");
        return ExitOk;
    }
    const bool testing = c == "t";
    const std::string verb = testing ? "Testing" : "Extracting";
    out.line(verb + " archive: " + o.archive);
    Fd fd = openRead(o.archive);
    checkSignature(codec, fd.get());
    const std::uint64_t packed = fileSize(fd.get());
    out.line(sourceLine(verb, 1, packed));
    // Progress is measured in compressed bytes, which the consumed callback advances as decode
    // reads them.
    out.setTotal(packed);
    std::optional<ExtractTarget> target;
    Fd file;
    if (!testing) {
        target.emplace(o.baseDir.value_or("."), o.overwrite, o.yes);
        file = target->createFile(name);
        // An invalid descriptor means the file is not to be written; the run ends successfully
        // with zero counts.
        if (!file.valid()) {
            out.line(" Skipping " + name);
            out.line(resultLine("Extracted", 0, 0, 0, 0, 0));
            out.line(clock.timeLine("Extraction", 0));
            return ExitOk;
        }
    }
    std::optional<SparseWriter> writer;
    // Only extraction writes; testing decodes into the counting sink alone.
    if (file.valid())
        writer.emplace(file.get(), name);
    std::uint64_t original = 0;
    out.beginItem(verb, name);
    try {
        decode(
            codec, fd.get(), o.archive,
            [&](const std::uint8_t *p, std::size_t n) {
                original += n;
                if (writer)
                    writer->write(p, n);
            },
            [&](std::size_t n) { out.advance(n); });
        if (writer) {
            struct stat st;
            ::fstat(fd.get(), &st);
            // The extracted file takes the compressed file's mtime, not a gzip header's, and mode
            // 0644.
            ExtractTarget::finishFile(file.get(), writer->size(), st.st_mtim.tv_sec, 0, 0644);
        }
    } catch (...) {
        // On any failure the descriptor is closed first, then the partial file is handed to
        // discard, and the error is rethrown.
        if (target) {
            file.reset();
            target->discard(name);
        }
        throw;
    }
    out.endItem();
    out.line(resultLine(testing ? "Tested" : "Extracted", 1, packed, original, packed, original));
    out.line(clock.timeLine(testing ? "Testing" : "Extraction", original));
    return ExitOk;
}

} // namespace arc
