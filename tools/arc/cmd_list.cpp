/*
 * Lists every entry of an archive as one row between two rules, then prints a summary of file and
 * folder counts, the unpacked size of files and the packed size of all entries. Only the comment's
 * length is shown, never its text.
 */
#include "commands.h"
#include "console.h"
#include "listing.h"
#include "session.h"

namespace arc {

int listArc(Options &o)
{
    Console &out = Console::instance();
    out.line("Listing archive: " + o.archive);
    OpenedArchive a = openArchive(o);
    const Directory &d = a.reader->directory();
    if (!d.comment.empty())
        out.line(" Comment: " + std::to_string(d.comment.size()) + " bytes");
    out.line(listingHeader());
    out.line(listingRule());
    std::uint64_t files = 0, folders = 0, bytes = 0;
    std::vector<const Entry *> all;
    for (const Entry &e : d.entries) {
        all.push_back(&e);
        out.line(listingRow(e.mtime, e.isDir, e.size, e.name));
        if (e.isDir) {
            // Folders add to neither the file count nor the byte total.
            ++folders;
        } else {
            ++files;
            bytes += e.size;
        }
    }
    out.line(listingRule());
    out.line(countWord(files) + " " + groupDigits(folders) +
             (folders == 1 ? " folder, " : " folders, ") + groupDigits(bytes) + " bytes, " +
             groupDigits(packedBytes(all)) + " packed");
    return ExitOk;
}

} // namespace arc
