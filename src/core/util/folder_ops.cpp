/*
 * Carries out folder-level jobs on top of the transfer helpers: probing whether a folder accepts
 * new files, making a hidden scratch folder that outlives the call, creating an empty file with
 * its parent folders, deleting a real folder tree, and moving one folder's contents into another
 * through pathsafety::mergeTree. Failures come back as false or an empty path, and setError writes
 * the reason through the optional error pointer.
 */
#include "core/util/folder_ops.h"

#include "core/engine/pathsafety/safe_merge.h"
#include "core/util/conflict_resolver.h"
#include "core/util/file_transfer.h"
#include "core/util/path_utils.h"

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

} // namespace

bool isFolderWritable(const QString &folder)
{
    // A fresh name each try: an existing file of that name is never opened or deleted.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString path = joinPath(
            folder, QStringLiteral("tmp%1.$t$").arg(QRandomGenerator::global()->bounded(1000000)));
        QFile file(path);
        // NewOnly refuses a name that already exists, so a random clash with an existing file
        // never opens or truncates it; the probe only counts if the file can also be deleted
        // again.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return file.remove();
        }
        // Open failed on a name that does not exist, so the folder itself refused the write; only
        // a clash with an existing name earns another try, at most 10 in all.
        if (!transfer::entryExists(path))
            return false;
    }
    return false;
}

QString createHiddenTempFolder(const QString &baseFolder)
{
    QTemporaryDir dir(
        joinPath(excludeTrailingBackslashes(baseFolder), QStringLiteral(".TmpDirXXXXXX")));
    if (!dir.isValid())
        return {};
    // Without this, the QTemporaryDir destructor would delete the folder as the function returns.
    dir.setAutoRemove(false);
    return dir.path();
}

bool createEmptyTextFile(const QString &filePath, QString *error)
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

bool deleteFolderTree(const QString &folder)
{
    const QString path = excludeTrailingBackslashes(folder);
    // An empty path, from "" or "/", is refused, so the root is never removed; isPlainDir also
    // refuses a link to a folder.
    if (path.isEmpty() || !transfer::isPlainDir(path))
        return false;
    return transfer::removeTree(path);
}

bool moveFolderTree(ConflictResolver *owner, const QString &source, const QString &destination,
                    int mode, QString *error)
{
    if (!transfer::isPlainDir(source)) {
        setError(error, QStringLiteral("Not found: %1").arg(source));
        return false;
    }
    const QFileInfoList entries = QDir(source).entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    if (!QDir().mkpath(destination)) {
        setError(error, QStringLiteral("Cannot create folder %1").arg(destination));
        return false;
    }
    if (transfer::isSameOrInside(destination, source)) {
        setError(error, QStringLiteral("Cannot move %1 into itself").arg(source));
        return false;
    }
    // The mode is clamped into 0..3, but the resolver is passed only for exactly 0, so a negative
    // mode becomes MergeMode 0 with no resolver.
    const pathsafety::MergeResult result =
        pathsafety::mergeTree(source, destination, pathsafety::MergeMode(qBound(0, mode, 3)),
                              mode == 0 ? (owner ? owner : defaultConflictResolver()) : nullptr);
    // A cancellation reports "Cancelled" in place of any error text the merge recorded.
    if (result.cancelled)
        setError(error, QStringLiteral("Cancelled"));
    else if (!result.ok)
        setError(error, result.error);
    return result.ok;
}

} // namespace bc
