/*
 * Changes an archive in place, either deleting entries or replacing its comment, and can also read
 * the comment out. Both changes go through rewrite. It keeps the archive's file mode, carries
 * entry data over to a new writer on a thread pool, and commits a directory built from the kept
 * entries and the comment under the old header. Keys are asked for lazily, only when carrying data
 * over needs them, or up front when the directory itself is encrypted.
 */
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "carry_over.h"
#include "commands.h"
#include "console.h"
#include "errors.h"
#include "session.h"

namespace arc {
namespace {

// Largest comment writeCommentArc accepts: 1 MiB, 1,048,576 bytes.
constexpr std::size_t kMaxComment = 1u << 20;

// Writes the archive anew with `entries` and `comment`; data is copied
// unchanged except where a shared run lost entries.
void rewrite(OpenedArchive &a, Options &o, std::vector<Entry> entries, std::string comment)
{
    const std::string &archive = o.archive;
    struct stat st;
    // Permission bits of the existing archive are kept; 07777 also keeps the setuid, setgid and
    // sticky bits. When stat fails, 0644 is used.
    const unsigned mode = ::stat(archive.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ArchiveWriter writer(archive);
    ThreadPool pool(ThreadPool::defaultThreads());
    // The callback asks for keys only the first time carryOver needs them, and caches them in the
    // opened archive so commit can use them too.
    carryOver(*a.reader, entries, writer, pool, levelFor(o.level), [&]() -> const Keys * {
        if (!a.keys)
            a.keys = obtainKeys(a.reader->header(), o, true);
        return a.keys.get();
    });
    Directory d;
    d.entries = std::move(entries);
    d.comment = std::move(comment);
    writer.commit(a.reader->header(), d, a.keys.get(), mode);
}

} // namespace

int deleteArc(Options &o)
{
    Console &out = Console::instance();
    Stopwatch clock;
    out.line("Updating archive: " + o.archive);
    if (o.names.empty())
        throw UsageError("no names to delete");
    OpenedArchive a = openArchive(o);
    const std::vector<Entry> &all = a.reader->directory().entries;
    std::vector<std::string> unmatched;
    const std::vector<std::size_t> picked = selectEntries(all, o, unmatched);
    // Picked indexes are marked, and the remaining entries are then copied in their original
    // order.
    std::vector<bool> gone(all.size(), false);
    std::uint64_t files = 0, bytes = 0;
    for (std::size_t i : picked) {
        gone[i] = true;
        if (!all[i].isDir) {
            ++files;
            bytes += all[i].size;
        }
    }
    // With nothing matched the archive is not rewritten, yet the summary and the unmatched-name
    // warning still print.
    if (!picked.empty()) {
        std::vector<Entry> keep;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (!gone[i])
                keep.push_back(all[i]);
        rewrite(a, o, std::move(keep), a.reader->directory().comment);
    }
    out.line(sourceLine("Deleted", files, bytes));
    out.line(clock.timeLine("Deletion", bytes));
    return warnUnmatched(unmatched);
}

int readCommentArc(Options &o)
{
    Console &out = Console::instance();
    out.line("Reading comment of archive: " + o.archive);
    OpenedArchive a = openArchive(o);
    const std::string &comment = a.reader->directory().comment;
    if (o.names.empty()) {
        out.raw(comment);
        // CR LF is added only when the comment lacks a final newline; an empty comment prints
        // nothing.
        if (!comment.empty() && comment.back() != '\n')
            out.raw("\r\n");
        return ExitOk;
    }
    std::ofstream file(o.names[0], std::ios::binary | std::ios::trunc);
    file.write(comment.data(), static_cast<std::streamsize>(comment.size()));
    file.close();
    // The check comes after close, so a failed open, write or flush all end in the same error.
    if (!file)
        throw Error("cannot write comment file " + o.names[0]);
    out.line("Comment written: " + std::to_string(comment.size()) + " bytes");
    return ExitOk;
}

int writeCommentArc(Options &o)
{
    Console &out = Console::instance();
    out.line("Updating archive: " + o.archive);
    OpenedArchive a = openArchive(o);
    // Without a comment file nothing is rewritten.
    if (!o.commentFile) {
        out.line("Nothing to change");
        return ExitOk;
    }
    std::ifstream file(*o.commentFile, std::ios::binary);
    if (!file)
        throw Error("cannot read comment file " + *o.commentFile);
    std::string comment((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (comment.size() > kMaxComment)
        throw Error("comment is larger than 1 MiB");
    // Writing the directory again needs its key when it is encrypted.
    if (a.reader->header().dirEncrypted && !a.keys)
        a.keys = obtainKeys(a.reader->header(), o, true);
    rewrite(a, o, a.reader->directory().entries, comment);
    out.line("Comment set: " + std::to_string(comment.size()) + " bytes");
    return ExitOk;
}

} // namespace arc
