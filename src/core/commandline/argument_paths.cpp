/*
 * Text helpers for command-line paths, which work on the '/'-separated, cleaned absolute paths
 * that absoluteArgumentPath gives.
 */
#include "core/commandline/argument_paths.h"

#include "core/platform/drives.h"
#include "core/util/path_utils.h"

#include <QDir>

namespace bc::commandline {

QString absoluteArgumentPath(const QString &path, const QString &currentFolder)
{
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(path));
}

QString folderWithSeparator(const QString &fullPath)
{
    const qsizetype slash = fullPath.lastIndexOf(u'/');
    return slash < 0 ? QString() : fullPath.left(slash + 1);
}

QString folderWithoutSeparator(const QString &fullPath)
{
    return folderPathText(folderWithSeparator(fullPath));
}

bool climbsOut(const QString &path)
{
    const QStringList parts = path.split(u'/');
    return parts.contains(QStringLiteral(".."));
}

bool isInsideFolder(const QString &path, const QString &folder)
{
    // Appending '/' to the root would give "//", which no cleaned path starts with.
    if (folder == u"/")
        return path.startsWith(u'/');
    // The added '/' keeps "/ab" from counting as inside "/a"; a folder is not inside itself.
    return path.startsWith(folder + u'/');
}

bool listNamesNeedFullPaths(const QString &baseFolder)
{
    return platform::isBareDriveRoot(baseFolder);
}

} // namespace bc::commandline
