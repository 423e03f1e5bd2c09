/*
 * File-system helpers for folders: a writability probe, hidden temporary folders, empty text
 * files, tree deletion and a merging folder move. MoveFolderTree checks the source and creates the
 * destination. It then moves the plain files through moveOneFile, whose mode decides what happens
 * when a name is already taken. After that it moves the subfolders, each in one step when its name
 * is free and otherwise by calling itself on that subfolder. Mode 0 instead hands every entry at
 * once to ShellMoveOrCopy. An optional error pointer receives a message on failure.
 */
#include "app/util/folder_ops.h"

#include "app/util/file_transfer.h"
#include "app/util/path_utils.h"
#include "app/util/shell_file_ops.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace bc {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Mode 1 replaces an existing file, mode 3 moves the file under the first free "base (n)ext" name,
// and any other mode leaves both files in place. Those other modes count as success.
bool moveOneFile(const QFileInfo &file, const QString &destination, int mode, QString *error)
{
    const QString target = JoinPath(destination, file.fileName());
    if (!transfer::entryExists(target))
        return transfer::moveFile(file.filePath(), target, false, error);
    switch (mode) {
    case 1:
        // Never delete a folder to make room for a file.
        if (transfer::isPlainDir(target)) {
            setError(error, QStringLiteral("A folder is in the way: %1").arg(target));
            return false;
        }
        // An atomic replace: the old file stays if the move fails.
        return transfer::moveFile(file.filePath(), target, true, error);
    case 3: {
        const QString name = file.fileName();
        const QString ext = FileExtension(name);
        const QString base = name.left(name.size() - ext.size());
        // n runs from 0 to 9999, so at most 10000 candidate names are tried before giving up.
        for (int n = 0; n <= 9999; ++n) {
            const QString candidate =
                JoinPath(destination, QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
            if (!transfer::entryExists(candidate))
                return transfer::moveFile(file.filePath(), candidate, false, error);
        }
        return true; // every name is taken: the file stays where it is
    }
    default:
        return true; // keep both as they are
    }
}

} // namespace

// Creates and removes a randomly named file; the result is whether the removal succeeded. If the
// open fails on a name that does not exist, the folder refuses writes. If all ten names are taken,
// the answer is false.
bool IsFolderWritable(const QString &folder)
{
    // A fresh name each try: an existing file of that name is never opened or deleted.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = JoinPath(
            folder, QStringLiteral("tmp%1.$t$").arg(QRandomGenerator::global()->bounded(1000000)));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return file.remove();
        }
        if (!transfer::entryExists(path))
            return false;
    }
    return false;
}

QString CreateHiddenTempFolder(const QString &baseFolder)
{
    // QTemporaryDir replaces the XXXXXX with a unique suffix, and the leading dot hides the
    // folder.
    QTemporaryDir dir(
        JoinPath(ExcludeTrailingBackslashes(baseFolder), QStringLiteral(".TmpDirXXXXXX")));
    if (!dir.isValid())
        return {};
    // Without this the folder would be deleted when dir goes out of scope; the caller owns it from
    // here.
    dir.setAutoRemove(false);
    return dir.path();
}

// Missing parent folders are created first, and an existing file is truncated to empty.
bool CreateEmptyTextFile(const QString &filePath, QString *error)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Cannot create folder %1").arg(folder));
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool DeleteFolderTree(const QString &folder)
{
    const QString path = ExcludeTrailingBackslashes(folder);
    // An empty path, or one that isPlainDir rejects, deletes nothing and returns false.
    if (path.isEmpty() || !transfer::isPlainDir(path))
        return false;
    return transfer::removeTree(path);
}

bool MoveFolderTree(ConflictResolver *owner, const QString &source, const QString &destination,
                    int mode, QString *error)
{
    if (!transfer::isPlainDir(source)) {
        setError(error, QStringLiteral("Not found: %1").arg(source));
        return false;
    }
    // Hidden and system entries are included, so nothing is left behind in the source.
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    if (!QDir().mkpath(destination)) {
        setError(error, QStringLiteral("Cannot create folder %1").arg(destination));
        return false;
    }
    // Moving a folder into itself or into one of its own subfolders is refused.
    if (transfer::isSameOrInside(destination, source)) {
        setError(error, QStringLiteral("Cannot move %1 into itself").arg(source));
        return false;
    }
    if (mode == 0) {
        QStringList paths;
        for (const QFileInfo &entry : entries)
            paths << entry.filePath();
        const int result = ShellMoveOrCopy(owner, paths, destination, false, true);
        if (result != kShellOpOk) {
            setError(error, result == kShellOpCancelled
                                ? QStringLiteral("Cancelled")
                                : QStringLiteral("Some items could not be moved"));
            return false;
        }
        return true;
    }
    // Files go before folders. The first failure stops the whole move, and what was already moved
    // stays moved.
    for (const QFileInfo &entry : entries) {
        if (transfer::isPlainDir(entry.filePath()))
            continue;
        if (!moveOneFile(entry, destination, mode, error))
            return false;
    }
    for (const QFileInfo &entry : entries) {
        if (!transfer::isPlainDir(entry.filePath()))
            continue;
        const QString target = JoinPath(destination, entry.fileName());
        // Nothing of that name yet: nothing below can meet a conflict, so the folder moves
        // in one step instead of file by file.
        if (!transfer::entryExists(target)) {
            if (!transfer::moveTree(entry.filePath(), target, error))
                return false;
            continue;
        }
        // The name already exists, so the same mode merges this subfolder into it file by file.
        if (!MoveFolderTree(owner, entry.filePath(), target, mode, error))
            return false;
    }
    return true;
}

} // namespace bc
