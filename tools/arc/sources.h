// Files named on the command line, expanded into the entries to store.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli.h"

namespace arc {

struct Source
{
    std::string path;   // on disk
    std::string stored; // inside the archive
    struct stat st;
};

// Expands -dp, -ap, folders (with their contents), "dir/*" and wildcards.
// `skip` is the archive itself, which is never packed into itself.
std::vector<Source> collectSources(const Options &o, const struct stat *skip);

} // namespace arc
