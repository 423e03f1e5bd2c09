// Shared steps of the commands: opening an archive with its password,
// choosing entries, and the error line for unreadable archives.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "archive.h"
#include "cli.h"

namespace arc {

// Returns keys that match the archive, asking on standard input when no
// (right) password was given and one is `required`. Null when none is needed.
std::unique_ptr<Keys> obtainKeys(const Header &h, Options &o, bool required);

// Opens the archive and its directory, asking for a password if needed.
struct OpenedArchive
{
    std::unique_ptr<ArchiveReader> reader;
    std::unique_ptr<Keys> keys;
};
OpenedArchive openArchive(Options &o);

// Entries picked by the command's names (relative to -ap); all when none.
// Names that picked nothing are returned in `unmatched`.
std::vector<std::size_t> selectEntries(const std::vector<Entry> &entries, const Options &o,
                                       std::vector<std::string> &unmatched);

std::string notArchiveLine(const std::string &archive, const std::string &why);

int warnUnmatched(const std::vector<std::string> &unmatched);

} // namespace arc
