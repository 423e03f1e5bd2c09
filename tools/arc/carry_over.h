// Moving kept entries from an old archive into the new one.
#pragma once

#include <functional>
#include <vector>

#include "archive.h"

namespace arc {

// Copies the data of `kept` (entries of `src`, in order) into `writer` and
// points them at their new place. A run whose entries all stay is copied
// block for block; a run that lost entries is decoded and packed again at
// `level`, so no removed file's data stays behind. `dataKeys` is called
// once, when encrypted data has to be packed again.
void carryOver(const ArchiveReader &src, std::vector<Entry> &kept, ArchiveWriter &writer,
               ThreadPool &pool, const Level &level, const std::function<const Keys *()> &dataKeys);

} // namespace arc
