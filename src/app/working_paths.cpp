/*
 * Works out the per-user temporary folder, the view folder below it and the folder shown at start,
 * and empties the view folder. Each view-folder function derives its path from a user temp path
 * passed in, so callers compute userTmpDir() once and pass it on.
 */
#include "app/working_paths.h"

#include "app/util/path_utils.h"
#include "platform/known_folders.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

QString userTmpDir()
{
    if (auto local = platform::shellFolderFromRegistry(QStringLiteral("Local AppData"))) {
        // Trailing backslashes are stripped first, so a shell folder value ending in one does not
        // leave it before "/Temp".
        return ExcludeTrailingBackslashes(*local) + QStringLiteral("/Temp");
    }
    return platform::systemTempPath();
}

QString viewFolder(const QString &userTmpDir)
{
    return ExcludeTrailingBackslashes(userTmpDir) + QStringLiteral("/Tmp_view");
}

void ensureViewFolder(const QString &userTmpDir)
{
    QDir().mkpath(viewFolder(userTmpDir));
}

QString startFolder()
{
    const QString desktop = platform::shellFolder(QStringLiteral("Desktop"));
    if (!desktop.isEmpty() && QFileInfo(desktop).isDir())
        return desktop;
    const QString home = QDir::homePath();
    return QFileInfo(home).isDir() ? home : QStringLiteral("/");
}

bool isOnlyRunningCopy(const QStringList &processNames, const QString &ownName)
{
    int copies = 0;
    for (const QString &name : processNames)
        if (name.compare(ownName, Qt::CaseInsensitive) == 0)
            ++copies;
    // Zero matches (this program not in the list) gives false, just as two or more copies do.
    return copies == 1;
}

void cleanViewFolder(const QString &userTmpDir)
{
    QDir view(viewFolder(userTmpDir));
    if (!view.exists())
        return;
    const auto filters = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    for (const QFileInfo &entry : view.entryInfoList(filters)) {
        // Links to folders go to QFile::remove, so only the link goes and the folder it points to
        // is left alone.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

} // namespace bc
