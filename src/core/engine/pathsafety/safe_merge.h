#pragma once

// Merging a folder tree (an extraction's staging folder) into a destination so that
// nothing is written outside it: every entry is moved relative to folder descriptors
// without following links, and the links of the tree are placed last, each only when its
// target, resolved through everything already in the destination, stays inside.

#include <QString>

namespace bc {
class ConflictResolver;
}

namespace bc::pathsafety {

// What happens when an entry meets one of the same name.
enum class MergeMode
{
    Ask = 0,       // the resolver decides per conflict ("name (2).ext" on rename)
    Overwrite = 1, // files and links are replaced; a link where a folder goes is replaced by it
    Skip = 2,      // what is there stays; the entry stays in the source
    Rename = 3,    // the entry takes "name (0).ext", "name (1).ext", ... the first free one
};

struct MergeResult
{
    bool ok = true;
    bool cancelled = false;
    QString error; // the first failure or refusal
};

// Moves the contents of `source` into `destination` (both existing real folders; the
// destination must not lie inside the source). A folder that meets nothing moves with one
// rename; one that meets a real folder is merged into it. A failure is remembered and the
// rest still moved; a cancel at a question stops at once.
MergeResult mergeTree(const QString &source, const QString &destination, MergeMode mode,
                      ConflictResolver *resolver);

} // namespace bc::pathsafety
