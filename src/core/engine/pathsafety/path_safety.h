#pragma once

#include <QString>
#include <optional>

// Rules that keep archive entries inside the folder they are extracted to.
// Every engine's extraction passes entry names and link targets through here.
namespace bc::pathsafety {

class DirHandle;

// The entry's path made relative and clean: leading separators and drive
// letters are dropped, "." and empty components vanish, "\" counts as a
// separator. Names with "..", NUL or nothing left are refused (nullopt).
std::optional<QString> safeRelativePath(const QString &entryPath);

// True when candidate is root itself or lies below it. Both are compared as
// absolute, cleaned paths; symbolic links are not followed here.
bool isInside(const QString &root, const QString &candidate);

// As isInside, but the deepest existing ancestor of candidate is resolved
// through symbolic links first (and root too), so a link planted earlier
// cannot lead a later write out of root.
bool isInsideResolved(const QString &root, const QString &candidate);

// True when a symbolic link at root/linkPath (a safe relative path) pointing
// to target would stay inside root: the target must be relative and resolve
// below root through the links that already exist there (linkStaysInside).
bool isSafeLinkTarget(const QString &root, const QString &linkPath, const QString &target);
// The same below a folder held open.
bool isSafeLinkTarget(const DirHandle &root, const QString &linkPath, const QString &target);

} // namespace bc::pathsafety
