// Names inside archives: '/'-separated, relative, without "." or ".." parts.
#pragma once

#include <string>

namespace arc {

// The one gate for names read from an archive before anything is written.
bool isSafeArchiveName(const std::string &name);

// Collapses "//", drops "." parts and surrounding separators; keeps "..".
std::string normalizeName(const std::string &name);

// `inner` + "/" + `name`, either side may be empty.
std::string joinName(const std::string &inner, const std::string &name);

// True when the selection pattern picks `name`: an exact name picks that
// entry and everything below it, "dir/*" picks dir and everything below it,
// other wildcards (* ? [) are matched against the whole name.
bool patternMatches(const std::string &pattern, const std::string &name);

bool hasWildcard(const std::string &s);

// Removes one pair of surrounding double quotes, as shells and the program's
// own splitter may leave them.
std::string unquote(const std::string &s);

} // namespace arc
