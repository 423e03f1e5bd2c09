/*
 * Prepares a hidden staging folder inside the extraction destination, reshapes what the engines
 * wrote there, merges it into the destination, and then removes the staging folder and any
 * destination folders the extraction itself created. prepareStagingFolder must come first: it
 * records in StagingFolder which folders it made, and discardStagingFolder relies on that record
 * to remove only those, and only while they are empty. finishGeneralExtraction runs the steps in a
 * fixed order and stops at the first failure: flattenFolder for "without path", then
 * liftInnerFolder for the selected archive folder, then moveFolderTree in the overwrite mode. It
 * always ends with discardStagingFolder.
 */
#include "core/engine/extract/staging_merge.h"

#include "core/util/conflict_resolver.h"
#include "core/util/file_transfer.h"
#include "core/util/folder_ops.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace bc {

namespace {

void setError(QString *error, const QString &text)
{
    // A null pointer means the caller does not want the text.
    if (error)
        *error = text;
}

// Names inside the archive may use either separator; only plain names are allowed so
// that nothing outside the staging folder is ever addressed.
bool splitInnerPath(const QString &innerPath, QStringList *parts)
{
    QString text = innerPath;
    // Backslashes become slashes, so "a\..\b" is checked like "a/../b". Empty parts from doubled,
    // leading or trailing separators are dropped, so "/docs//2024/" gives "docs" and "2024".
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList raw = text.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : raw) {
        // A single "." or ".." part refuses the whole path and leaves *parts untouched.
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    *parts = raw;
    return true;
}

// Removes empty folders below `folder`, deepest first; non-empty ones stay.
void removeEmptySubfolders(const QString &folder)
{
    const QFileInfoList subs =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &sub : subs) {
        // Entries that transfer::isPlainDir refuses are neither entered nor removed.
        if (!transfer::isPlainDir(sub.filePath()))
            continue;
        removeEmptySubfolders(sub.filePath());
        // Children go first, so a folder whose subfolders were all empty is empty itself by now.
        // rmdir fails, and nothing else happens, on a folder that still holds anything.
        QDir().rmdir(sub.filePath());
    }
}

bool isEmptyFolder(const QString &folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                QDir::System);
}

} // namespace

bool prepareStagingFolder(const QString &destination, StagingFolder *staging)
{
    // Cleaning the path and dropping trailing backslashes makes "/d/out/" and "/d/out" the same
    // destination.
    const QString dest = excludeTrailingBackslashes(QDir::cleanPath(destination));
    if (dest.isEmpty())
        return false;
    const bool existed = transfer::entryExists(dest);
    // A file already using the destination's name cannot become a folder, so nothing is created.
    if (existed && !transfer::isPlainDir(dest))
        return false;
    StagingFolder result;
    result.destination = dest;
    result.createdDestination = !existed;
    if (!existed) {
        // Walks up while the parent does not exist; the last missing folder reached becomes
        // createdTop. For "/d/x/y" with only "/d" present, top ends as "/d/x". The loop also ends
        // at the root, whose path() is itself.
        QString top = dest;
        for (QString up = QFileInfo(dest).path(); up != top && !transfer::entryExists(up);
             up = QFileInfo(up).path())
            top = up;
        result.createdTop = top;
        // mkpath may fail after making some of the folders; discarding removes the empty ones up
        // to createdTop.
        if (!QDir().mkpath(dest)) {
            discardStagingFolder(result);
            return false;
        }
    }
    // When the destination is not writable, result.path stays empty and is treated like a failed
    // creation below.
    if (isFolderWritable(dest))
        result.path = createHiddenTempFolder(dest);
    if (result.path.isEmpty()) {
        discardStagingFolder(result);
        return false;
    }
    *staging = result;
    return true;
}

void discardStagingFolder(const StagingFolder &staging)
{
    if (!staging.path.isEmpty())
        deleteFolderTree(staging.path);
    // A destination that existed before this extraction is never removed.
    if (!staging.createdDestination || staging.createdTop.isEmpty())
        return;
    // Only folders this extraction made, and only while nothing else is in them.
    QString folder = staging.destination;
    // Climbs from the destination, removing each folder while it is empty. It stops at the first
    // non-empty folder or failed rmdir. It also stops right after removing createdTop, so the
    // parent that already existed stays.
    while (transfer::isPlainDir(folder) && isEmptyFolder(folder) && QDir().rmdir(folder) &&
           folder != staging.createdTop)
        folder = QFileInfo(folder).path();
}

bool flattenFolder(const QString &folder, QString *error)
{
    QStringList files;
    // Only files inside subfolders are collected. Files already at the top level keep their names
    // and can push incoming files to numbered names.
    const QFileInfoList subs =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &sub : subs) {
        if (!transfer::isPlainDir(sub.filePath()))
            continue;
        QDirIterator it(sub.filePath(), QDir::Files | QDir::System | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorting by full path makes the numbering repeatable. For "a.txt" in both "x" and "y", the
    // one from "x" keeps "a.txt" and the one from "y" gets "a (1).txt".
    files.sort();
    bool ok = true;
    for (const QString &file : std::as_const(files)) {
        const QString name = QFileInfo(file).fileName();
        QString target = joinPath(folder, name);
        if (transfer::entryExists(target)) {
            // The number goes between the base name and whatever fileExtension returns.
            const QString ext = fileExtension(name);
            const QString base = name.left(name.size() - ext.size());
            target.clear();
            // Tries the numbers 1 to 10000 and takes the first name that is free.
            for (int n = 1; n <= 10000 && target.isEmpty(); ++n) {
                const QString candidate =
                    joinPath(folder, QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(ext));
                if (!transfer::entryExists(candidate))
                    target = candidate;
            }
        }
        // A file without a free name stays in its folder, which is then kept.
        if (target.isEmpty()) {
            setError(error, QStringLiteral("No free name for %1").arg(file));
            ok = false;
            continue;
        }
        // A failed move only marks the result; the remaining files are still moved.
        if (!transfer::moveFile(file, target, false, error))
            ok = false;
    }
    // Runs even after failures, so folders still holding an unmoved file remain.
    removeEmptySubfolders(folder);
    return ok;
}

bool liftInnerFolder(const QString &folder, const QString &innerPath, QString *error)
{
    QStringList parts;
    if (!splitInnerPath(innerPath, &parts)) {
        setError(error, QStringLiteral("Invalid folder inside the archive: %1").arg(innerPath));
        return false;
    }
    // A path with no names, such as "" or "/", needs no lift.
    if (parts.isEmpty())
        return true;
    const QString inner = joinPath(folder, parts.join(QLatin1Char('/')));
    if (!transfer::isPlainDir(inner))
        return true; // nothing was extracted below it
    // Park the inner folder under a fresh name first: one of its entries may carry the
    // name of the first path component, which is removed next.
    const QString parking = createHiddenTempFolder(folder);
    if (parking.isEmpty()) {
        setError(error, QStringLiteral("Cannot create a folder in %1").arg(folder));
        return false;
    }
    const QString parked = joinPath(parking, QStringLiteral("inner"));
    // When the rename fails, the parking folder is removed again so the staging folder holds
    // nothing extra.
    if (!QDir().rename(inner, parked)) {
        deleteFolderTree(parking);
        setError(error, QStringLiteral("Cannot move %1").arg(inner));
        return false;
    }
    const QString first = joinPath(folder, parts.first());
    // Removes the whole tree of the first component, "docs" for "docs/2024", including anything
    // extracted beside the inner folder.
    if (transfer::isPlainDir(first))
        deleteFolderTree(first);
    // Merged with Overwrite and no resolver: a parked entry replaces a same-named entry already at
    // the top of the folder.
    const bool moved =
        moveFolderTree(nullptr, parked, folder, int(OverwriteMode::Overwrite), error);
    // The parking folder goes whether or not the move succeeded, taking with it whatever was not
    // moved.
    deleteFolderTree(parking);
    return moved;
}

bool finishGeneralExtraction(const StagingFolder &staging, const FinishOptions &options,
                             bool stopped, QString *error)
{
    // Stopping counts as success here: the staging folder is discarded and no error is set.
    if (stopped) {
        discardStagingFolder(staging);
        return true;
    }
    bool ok = true;
    // Each later step runs only while ok holds, so the first failing step ends the reshaping and
    // its error text remains.
    if (options.pathMode == PathMode::WithoutPath)
        ok = flattenFolder(staging.path, error);
    if (ok)
        ok = liftInnerFolder(staging.path, options.innerFolder, error);
    if (ok) {
        // A null resolver in the options falls back to defaultConflictResolver().
        ConflictResolver *resolver =
            options.resolver ? options.resolver : defaultConflictResolver();
        ok = moveFolderTree(resolver, staging.path, staging.destination, int(options.overwrite),
                            error);
    }
    // What is left in the staging folder was skipped or refused; the archive still has it.
    discardStagingFolder(staging);
    return ok;
}

} // namespace bc
