#pragma once

#include <QString>

namespace bc::commandline {

// `path` made absolute against `currentFolder` and cleaned ("a/../b" in "/x" is "/x/b").
QString absoluteArgumentPath(const QString &path, const QString &currentFolder);

// The folder of a full path with its trailing separator ("/a/b.7z" gives "/a/", "/b.7z"
// gives "/").
QString folderWithSeparator(const QString &fullPath);

// The folder of a full path without a trailing separator, except the root "/".
QString folderWithoutSeparator(const QString &fullPath);

// True when a path component is "..".
bool climbsOut(const QString &path);

// True when `path` lies inside `folder` (both cleaned and absolute); the root holds all.
bool isInsideFolder(const QString &path, const QString &folder);

// Whether the names in a list for `baseFolder` are written with their full path. Where
// the program's drive root is the base, relative names would be taken from the drive's
// current folder instead of its root; here "/" is that root.
bool listNamesNeedFullPaths(const QString &baseFolder);

} // namespace bc::commandline
