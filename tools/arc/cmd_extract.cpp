/*
 * Tests or extracts the selected entries of an archive. First it picks entries by the options,
 * totals their files, and asks for keys only if an encrypted file is among them. An EntryFeed then
 * decodes file data on a thread pool while this loop consumes the files in order. When testing
 * there is no target and bytes are only counted. When extracting, each file is created through
 * ExtractTarget, filled by a SparseWriter and finished with its times and mode. A data error in
 * one file is reported, its partial output is discarded, and the loop goes on.
 */
#include <optional>

#include "commands.h"
#include "console.h"
#include "errors.h"
#include "extract_target.h"
#include "fileio.h"
#include "session.h"

namespace arc {
namespace {

// The path an entry gets below the target: "e" drops folders, -ap is cut off.
std::string targetName(const Options &o, const std::string &name)
{
    if (o.command == "e")
        return baseName(name);
    // Example: with inner "docs", "docs/a/b.txt" becomes "a/b.txt"; "docs" itself fails the length
    // test and "docsx/y" fails the slash test, so both keep their names.
    if (!o.inner.empty() && name.size() > o.inner.size() &&
        name.compare(0, o.inner.size() + 1, o.inner + "/") == 0)
        return name.substr(o.inner.size() + 1);
    return name;
}

} // namespace

int testOrExtractArc(Options &o)
{
    Console &out = Console::instance();
    const bool testing = o.command == "t";
    const std::string verb = testing ? "Testing" : "Extracting";
    Stopwatch clock;
    out.line(verb + " archive: " + o.archive);
    OpenedArchive a = openArchive(o);
    const std::vector<Entry> &entries = a.reader->directory().entries;
    std::vector<std::string> unmatched;
    const std::vector<std::size_t> picked = selectEntries(entries, o, unmatched);

    std::uint64_t files = 0, packed = 0, original = 0;
    bool needKeys = false;
    // Directories add nothing here; only files raise the count, the original total and the need
    // for keys.
    for (std::size_t i : picked) {
        if (entries[i].isDir)
            continue;
        ++files;
        original += entries[i].size;
        needKeys = needKeys || entries[i].encrypted;
    }
    // Keys are obtained once, before any decoding, and only when the opened archive did not
    // already supply them.
    if (needKeys && !a.keys)
        a.keys = obtainKeys(a.reader->header(), o, true);
    // Blocks of the files ahead decode while earlier files are written.
    std::vector<const Entry *> dataEntries;
    for (std::size_t i : picked)
        if (!entries[i].isDir)
            dataEntries.push_back(&entries[i]);
    packed = packedBytes(dataEntries);
    out.line(sourceLine(verb, files, packed));
    out.setTotal(original);

    std::optional<ExtractTarget> target;
    if (!testing)
        target.emplace(o.baseDir.value_or("."), o.overwrite, o.yes);
    ThreadPool pool(ThreadPool::defaultThreads());
    EntryFeed feed(a.reader->fd(), dataEntries, a.keys.get(), pool);
    std::size_t next = 0; // the feed's index of the next file
    int failures = 0;
    std::uint64_t done = 0;
    // This loop must meet files in the same order as dataEntries, because the feed is read by
    // position and every file, skipped or not, takes the next index.
    for (std::size_t i : picked) {
        const Entry &e = entries[i];
        const std::string dest = testing ? e.name : targetName(o, e.name);
        if (e.isDir) {
            // Only "x" recreates folders, since "e" flattens paths; the folder named by the inner
            // path itself is not made.
            if (target && o.command == "x" && e.name != o.inner)
                target->makeFolder(dest, e.mtime, e.mtimeNs, e.mode);
            continue;
        }
        Fd file;
        if (target) {
            file = target->createFile(dest);
            if (!file.valid()) {
                out.line(" Skipping " + dest);
                // A skipped file's size still counts toward the total so the percentage can reach
                // 100.
                out.advance(e.size);
                // The index is consumed with an empty callback so the following file still gets
                // the position it has in dataEntries.
                feed.read(next++, {});
                continue;
            }
        }
        out.beginItem(verb, e.name);
        const std::size_t k = next++;
        try {
            if (target) {
                SparseWriter w(file.get(), dest);
                feed.read(k, [&](const std::uint8_t *p, std::size_t n) {
                    w.write(p, n);
                    out.advance(n);
                });
                ExtractTarget::finishFile(file.get(), w.size(), e.mtime, e.mtimeNs, e.mode);
            } else {
                feed.read(k, [&](const std::uint8_t *, std::size_t n) { out.advance(n); });
            }
            ++done;
            out.endItem();
        } catch (const CorruptArchive &err) {
            out.endItem();
            out.line("ERROR: data error in " + e.name + ": " + err.what());
            ++failures;
            if (target) {
                // The handle is closed before the partly written file is discarded.
                file.reset();
                target->discard(dest);
            }
        }
    }
    if (target)
        target->finish();
    out.line(
        resultLine(testing ? "Tested" : "Extracted", done, packed, original, packed, original));
    out.line(clock.timeLine(testing ? "Testing" : "Extraction", original));
    // A data error outranks unmatched names in the exit status.
    if (failures > 0)
        return ExitFatal;
    return warnUnmatched(unmatched);
}

} // namespace arc
