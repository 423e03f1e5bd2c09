#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <map>
#include <set>
#include <unistd.h>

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
    if (st.st_mtim.tv_sec != e.mtime)
        return st.st_mtim.tv_sec > e.mtime;
    return static_cast<std::uint32_t>(st.st_mtim.tv_nsec) > e.mtimeNs;
}

Entry entryFor(const Source &s)
{
    Entry e;
    e.name = s.stored;
    e.isDir = S_ISDIR(s.st.st_mode);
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
        old.keys = obtainKeys(header, o, header.dirEncrypted || o.password.has_value());
        old.reader->loadDirectory(old.keys.get());
        keys = std::move(old.keys);
        if (keys && o.encryptHeaders)
            header.dirEncrypted = true;
    }
    if (o.password && !header.hasCrypto) {
        const CipherSpec choice = o.cipher.value_or(parseCipherSpec("aes-256"));
        header.hasCrypto = true;
        header.crypto.layers = choice.layers;
        header.crypto.iterations = choice.iterations;
        randomBytes(header.crypto.salt.data(), header.crypto.salt.size());
        keys = std::make_unique<Keys>(*o.password, header.crypto, true);
        header.dirEncrypted = o.encryptHeaders;
    }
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
        if (o.command == "u")
            take = !present || (!S_ISDIR(s.st.st_mode) &&
                                newer(s.st, old.reader->directory().entries[it->second]));
        else if (o.command == "f")
            take = present && !S_ISDIR(s.st.st_mode) &&
                   newer(s.st, old.reader->directory().entries[it->second]);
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

    if (!exists || !chosen.empty()) {
        ArchiveWriter writer(o.archive);
        if (exists)
            for (Entry e : old.reader->directory().entries)
                if (!chosen.count(e.name)) {
                    writer.copyEntry(*old.reader, e);
                    entries.push_back(std::move(e));
                }
        std::set<std::string> names;
        for (const Entry &e : entries)
            names.insert(e.name);
        ThreadPool pool(ThreadPool::defaultThreads());
        const Level level = levelFor(o.level);
        std::uint64_t packedNew = 0;
        {
            // The percentage follows the blocks written, not the bytes read ahead of them.
            BlockEncoder encoder(writer, pool, level, dataKeys, entries,
                                 [&out](std::uint64_t n) { out.advance(n); });
            Bytes buf;
            for (const Source &s : sources) {
                auto it = chosen.find(s.stored);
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
                std::uint64_t at = 0;
                for (;;) {
                    // Holes of sparse files become zero blocks without reading.
                    off_t data = ::lseek(in.get(), static_cast<off_t>(at), SEEK_DATA);
                    if (data < 0 && errno == ENXIO) {
                        struct stat now;
                        data = ::fstat(in.get(), &now) == 0 ? now.st_size : static_cast<off_t>(at);
                    }
                    if (data > static_cast<off_t>(at)) {
                        std::uint64_t hole = static_cast<std::uint64_t>(data) - at;
                        while (hole > 0) {
                            const auto n = static_cast<std::uint32_t>(
                                std::min<std::uint64_t>(hole, level.blockSize));
                            encoder.pushZeros(index, n);
                            crc = crc32OfZeros(n, crc);
                            size += n, at += n, hole -= n;
                        }
                        if (::lseek(in.get(), data, SEEK_SET) < 0)
                            throw Error(systemError("cannot seek in", s.path));
                    }
                    buf.resize(level.blockSize);
                    const std::size_t n = readSome(in.get(), buf.data(), buf.size(), s.path);
                    if (n == 0)
                        break;
                    buf.resize(n);
                    crc = crc32Of(buf.data(), n, crc);
                    size += n;
                    at += n;
                    encoder.push(index, std::move(buf));
                    buf = Bytes();
                }
                entries[index].crc = crc;
                entries[index].size = size;
                // The line stays open for the percentage until the next file's line.
            }
            encoder.drain();
            out.endItem();
        }
        for (const Entry &e : entries)
            if (chosen.count(e.name))
                packedNew += e.packed;
        // Folders implied by names (for example by -ap) get their own entries.
        std::vector<Entry> implied;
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
        entries.insert(entries.begin(), implied.begin(), implied.end());
        Directory dir;
        dir.entries = std::move(entries);
        if (exists)
            dir.comment = old.reader->directory().comment;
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
