/*
 * Implements the add, update and freshen commands. It opens an existing archive first, loading its
 * keys and directory, or sets up new crypto parameters when a password is given and the archive
 * has none. Sources found on disk are matched by stored name against the old directory, and the
 * command decides which names take new data. The old entries that remain are moved across with
 * carryOver. The chosen files are then packed by one BlockEncoder: files smaller than a block
 * share runs, and larger ones get their own run with sparse holes sent as zero blocks. Folder
 * entries implied by names are added, and the writer commits the header and directory.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <set>
#include <unistd.h>

#include "carry_over.h"
#include "commands.h"
#include "console.h"
#include "errors.h"
#include "names.h"
#include "session.h"
#include "sources.h"

namespace arc {
namespace {

bool newer(const struct stat &st, const Entry &e)
{
    // Seconds are compared first; nanoseconds only decide when the seconds are equal.
    if (st.st_mtim.tv_sec != e.mtime)
        return st.st_mtim.tv_sec > e.mtime;
    return static_cast<std::uint32_t>(st.st_mtim.tv_nsec) > e.mtimeNs;
}

Entry entryFor(const Source &s)
{
    Entry e;
    e.name = s.stored;
    e.isDir = S_ISDIR(s.st.st_mode);
    // Keeps the permission bits together with the setuid, setgid and sticky bits, and drops the
    // file type.
    e.mode = s.st.st_mode & 07777;
    e.mtime = s.st.st_mtim.tv_sec;
    e.mtimeNs = static_cast<std::uint32_t>(s.st.st_mtim.tv_nsec);
    return e;
}

} // namespace

int addArc(Options &o)
{
    Console &out = Console::instance();
    Stopwatch clock;
    struct stat archiveStat;
    const bool exists = ::stat(o.archive.c_str(), &archiveStat) == 0;
    out.line(std::string(exists ? "Updating" : "Creating") + " archive: " + o.archive);

    OpenedArchive old;
    Header header;
    std::unique_ptr<Keys> keys;
    if (exists) {
        old.reader = std::make_unique<ArchiveReader>(o.archive);
        header = old.reader->header();
        // Keys are needed to read an encrypted directory, and also whenever a password was given.
        old.keys = obtainKeys(header, o, header.dirEncrypted || o.password.has_value());
        old.reader->loadDirectory(old.keys.get());
        keys = std::move(old.keys);
        // Giving -hp on an existing archive whose keys are known turns directory encryption on.
        if (keys && o.encryptHeaders)
            header.dirEncrypted = true;
    }
    // Crypto parameters are only created when the archive has none; an existing archive keeps its
    // salt and cipher layers. The default cipher is "aes-256".
    if (o.password && !header.hasCrypto) {
        const CipherSpec choice = o.cipher.value_or(parseCipherSpec("aes-256"));
        header.hasCrypto = true;
        header.crypto.layers = choice.layers;
        header.crypto.iterations = choice.iterations;
        randomBytes(header.crypto.salt.data(), header.crypto.salt.size());
        keys = std::make_unique<Keys>(*o.password, header.crypto, true);
        header.dirEncrypted = o.encryptHeaders;
    }
    // New data is encrypted only when a password was given this time. Keys loaded just to read an
    // encrypted directory do not encrypt new files.
    const Keys *dataKeys = o.password ? keys.get() : nullptr;

    // What is on disk.
    const std::vector<Source> sources = collectSources(o, exists ? &archiveStat : nullptr);

    // Decide per name what the new archive holds.
    std::vector<Entry> entries;
    std::map<std::string, std::size_t> oldByName;
    if (exists)
        for (std::size_t i = 0; i < old.reader->directory().entries.size(); ++i)
            oldByName[old.reader->directory().entries[i].name] = i;
    std::map<std::string, const Source *> chosen;
    for (const Source &s : sources) {
        auto it = oldByName.find(s.stored);
        const bool present = it != oldByName.end();
        bool take = true;
        // "u" takes new names and files newer than their entry, "f" takes only files that are
        // already present and newer, and any other command takes every source. A directory never
        // counts as newer.
        if (o.command == "u")
            take = !present || (!S_ISDIR(s.st.st_mode) &&
                                newer(s.st, old.reader->directory().entries[it->second]));
        else if (o.command == "f")
            take = present && !S_ISDIR(s.st.st_mode) &&
                   newer(s.st, old.reader->directory().entries[it->second]);
        // A later source with the same stored name replaces an earlier one in `chosen`, so the
        // last one wins.
        if (take)
            chosen[s.stored] = &s;
    }
    std::uint64_t files = 0, original = 0;
    for (const Source &s : sources)
        if (chosen.count(s.stored) && chosen[s.stored] == &s && S_ISREG(s.st.st_mode)) {
            ++files;
            original += static_cast<std::uint64_t>(s.st.st_size);
        }
    out.line(sourceLine("Compressing", files, original));
    out.setTotal(original);

    // An existing archive is left unwritten when nothing was chosen.
    if (!exists || !chosen.empty()) {
        ArchiveWriter writer(o.archive);
        ThreadPool pool(ThreadPool::defaultThreads());
        const Level level = levelFor(o.level);
        if (exists) {
            // Old entries whose names are not being replaced keep their old order.
            for (const Entry &e : old.reader->directory().entries)
                if (!chosen.count(e.name))
                    entries.push_back(e);
            // Keys are asked for only if encrypted old data actually has to be packed again.
            carryOver(*old.reader, entries, writer, pool, level, [&]() -> const Keys * {
                if (!keys)
                    keys = obtainKeys(header, o, true);
                return keys.get();
            });
        }
        std::set<std::string> names;
        for (const Entry &e : entries)
            names.insert(e.name);
        std::uint64_t packedNew = 0;
        {
            // The percentage follows the blocks written, not the bytes read ahead of them.
            BlockEncoder encoder(writer, pool, level, dataKeys,
                                 [&out](std::uint64_t n) { out.advance(n); });
            const std::uint32_t blockSize = level.blockSize;
            std::vector<std::pair<std::size_t, std::size_t>> placed; // entry -> run
            // Files smaller than a block are packed together into one block
            // (a run shared by its entries); larger ones get runs of their own.
            Bytes solid;
            std::size_t solidRun = 0;
            std::uint64_t solidRaw = 0; // bytes of the shared run so far
            bool solidOpen = false;
            auto closeSolid = [&] {
                if (!solid.empty())
                    encoder.push(solidRun, std::move(solid));
                solid = Bytes();
                solidOpen = false;
            };
            for (const Source &s : sources) {
                auto it = chosen.find(s.stored);
                // Skips sources that were not chosen and names already present in the new archive.
                if (it == chosen.end() || it->second != &s || names.count(s.stored))
                    continue;
                names.insert(s.stored);
                entries.push_back(entryFor(s));
                const std::size_t index = entries.size() - 1;
                if (S_ISDIR(s.st.st_mode))
                    continue;
                entries[index].encrypted = dataKeys != nullptr;
                Fd in = openRead(s.path);
                out.beginItem("Compressing", s.stored);
                std::uint32_t crc = 0;
                std::uint64_t size = 0;
                const auto expected = static_cast<std::uint64_t>(s.st.st_size);
                if (expected < blockSize) {
                    // A new shared run starts when none is open or when the file would overflow
                    // the block. For example, with a block size of 100 and 70 bytes already
                    // buffered, a 40-byte file opens a new run.
                    if (!solidOpen || solid.size() + expected > blockSize) {
                        closeSolid();
                        solidRun = encoder.startRun();
                        solidRaw = 0;
                        solidOpen = true;
                        solid = encoder.takeBuffer();
                    }
                    // The file's offset within the raw data of the shared run.
                    entries[index].start = solidRaw;
                    placed.emplace_back(index, solidRun);
                    for (;;) {
                        // A file that grew since it was listed goes on into
                        // further blocks of the same run.
                        if (solid.size() == blockSize) {
                            encoder.push(solidRun, std::move(solid));
                            solid = encoder.takeBuffer();
                        }
                        // Reads straight into the tail of the buffer by widening it to a full
                        // block and then trimming it to what arrived.
                        const std::size_t filled = solid.size();
                        solid.resize(blockSize);
                        const std::size_t n =
                            readSome(in.get(), solid.data() + filled, blockSize - filled, s.path);
                        solid.resize(filled + n);
                        // A read of 0 bytes means end of file.
                        if (n == 0)
                            break;
                        crc = crc32Of(solid.data() + filled, n, crc);
                        size += n;
                        solidRaw += n;
                    }
                } else {
                    closeSolid();
                    const std::size_t run = encoder.startRun();
                    placed.emplace_back(index, run);
                    std::uint64_t at = 0;
                    for (;;) {
                        // Holes of sparse files become zero blocks without reading.
                        off_t data = ::lseek(in.get(), static_cast<off_t>(at), SEEK_DATA);
                        if (data < 0 && errno == ENXIO) {
                            struct stat now;
                            data =
                                ::fstat(in.get(), &now) == 0 ? now.st_size : static_cast<off_t>(at);
                        }
                        // The hole is emitted as zero blocks of at most blockSize each, and the
                        // CRC is extended without reading anything.
                        if (data > static_cast<off_t>(at)) {
                            std::uint64_t hole = static_cast<std::uint64_t>(data) - at;
                            while (hole > 0) {
                                const auto n = static_cast<std::uint32_t>(
                                    std::min<std::uint64_t>(hole, blockSize));
                                encoder.pushZeros(run, n);
                                crc = crc32OfZeros(n, crc);
                                size += n, at += n, hole -= n;
                            }
                            // Moves the read position to the start of the data so the read below
                            // begins there.
                            if (::lseek(in.get(), data, SEEK_SET) < 0)
                                throw Error(systemError("cannot seek in", s.path));
                        }
                        // Buffers come back from written blocks: no fresh
                        // pages per block for the kernel to clear.
                        Bytes buf = encoder.takeBuffer();
                        // With the uninitialised allocator, this resize leaves the bytes unset
                        // until the read fills them.
                        buf.resize(blockSize);
                        const std::size_t n = readSome(in.get(), buf.data(), buf.size(), s.path);
                        if (n == 0) {
                            // The unused buffer is returned to the encoder so it can be reused.
                            encoder.giveBack(std::move(buf));
                            break;
                        }
                        buf.resize(n);
                        crc = crc32Of(buf.data(), n, crc);
                        size += n;
                        at += n;
                        encoder.push(run, std::move(buf));
                    }
                }
                entries[index].crc = crc;
                entries[index].size = size;
                // The line stays open for the percentage until the next file's line.
            }
            closeSolid();
            encoder.drain();
            out.endItem();
            for (auto [index, run] : placed) {
                Entry &e = entries[index];
                // An empty file has no stored data, so it takes no run offset or packed size.
                if (e.size == 0) {
                    e.start = 0;
                    continue; // nothing was stored
                }
                e.offset = encoder.run(run).offset;
                e.packed = encoder.run(run).packed;
            }
        }
        {
            std::vector<const Entry *> fresh;
            for (const Entry &e : entries)
                if (chosen.count(e.name))
                    fresh.push_back(&e);
            // Only the entries with new data are counted, so the result line reports what this
            // command packed.
            packedNew = packedBytes(fresh);
        }
        // Folders implied by names (for example by -ap) get their own entries.
        std::vector<Entry> implied;
        // Every prefix ending before a '/' is a parent folder. For example, "a/b/c" implies "a"
        // and "a/b", unless an entry of that name already exists.
        for (const Entry &e : entries)
            for (std::size_t slash = e.name.find('/'); slash != std::string::npos;
                 slash = e.name.find('/', slash + 1)) {
                const std::string parent = e.name.substr(0, slash);
                if (names.insert(parent).second) {
                    Entry d;
                    d.name = parent;
                    d.isDir = true;
                    d.mode = 0755;
                    d.mtime = static_cast<std::int64_t>(std::time(nullptr));
                    implied.push_back(d);
                }
            }
        // Implied folders are placed in front of all other entries.
        entries.insert(entries.begin(), implied.begin(), implied.end());
        Directory dir;
        dir.entries = std::move(entries);
        if (exists)
            dir.comment = old.reader->directory().comment;
        // An existing archive keeps its permission bits, while a new one gets 0666 less the
        // creation mask.
        const unsigned mode = exists ? (archiveStat.st_mode & 07777) : (0666 & ~creationMask());
        writer.commit(header, dir, keys.get(), mode);
        out.line(resultLine("Compressed", files, original, packedNew, packedNew, original));
    } else {
        out.line(resultLine("Compressed", 0, 0, 0, 0, 0));
    }
    out.line(clock.timeLine("Compression", original));
    return ExitOk;
}

} // namespace arc
