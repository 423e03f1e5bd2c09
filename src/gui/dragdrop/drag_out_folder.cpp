/*
 * Builds what a drag out of the grid offers before anything is extracted: a threshold test for
 * starting the drag, a new private folder to drag from, and empty placeholder files and folders
 * inside it whose paths go to the drop target. entryPlaceholders checks the inner folder first,
 * then creates placeholders entry by entry and stops at the first bad name or failed creation,
 * leaving the ones made before it on disk.
 */
#include "gui/dragdrop/drag_out_folder.h"

#include "core/util/folder_ops.h"
#include "core/util/path_utils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace bc {

bool crossesDragThreshold(QPoint pressPos, QPoint pos)
{
    // Either axis alone is enough: a press at (10,10) and a pointer at (14,15) give dx 4 and dy 5,
    // and 5 >= 5 starts the drag.
    return qAbs(pos.x() - pressPos.x()) >= kDragThreshold ||
           qAbs(pos.y() - pressPos.y()) >= kDragThreshold;
}

QString createDragFolder(const QString &workingFolder)
{
    // An empty working folder, or one that cannot be created, gives an empty result.
    if (workingFolder.isEmpty() || !QDir().mkpath(workingFolder))
        return {};
    QDir base(workingFolder);
    // mkdir fails on an existing name, so a folder someone else made is never reused.
    for (int attempt = 0; attempt < 100; ++attempt) {
        // bounded(100000) yields 0 to 99999, and up to 100 names are tried before giving up.
        const QString name =
            QStringLiteral("Tmp$") + QString::number(QRandomGenerator::global()->bounded(100000));
        // The folder is made readable, writable and enterable by its owner only.
        if (base.mkdir(name,
                       QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
            return base.filePath(name);
    }
    return {};
}

bool isPlainName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

DragPlaceholders archivePlaceholder(const QString &dragFolder, const QString &archivePath)
{
    // completeBaseName drops only the last suffix, so "a.tar.gz" becomes "a.tar".
    const QString item = QFileInfo(archivePath).completeBaseName();
    DragPlaceholders result;
    result.folder = dragFolder;
    const QString path = QDir(dragFolder).filePath(isPlainName(item) ? item : QStringLiteral("_"));
    // When the folder cannot be made, the result keeps the drag folder but has no paths.
    if (QDir().mkpath(path))
        result.paths << path;
    return result;
}

bool entryPlaceholders(const QString &dragFolder, const QString &innerFolder,
                       const OwningList<ViewRow> &entries, DragPlaceholders *out)
{
    *out = {};
    QString folder = dragFolder;
    const QString inner = excludeTrailingBackslashes(innerFolder.trimmed());
    if (!inner.isEmpty()) {
        // Empty segments are skipped, so "a//b" passes, but any ".." or "." segment refuses the
        // whole drag before anything is created.
        for (const QString &segment : inner.split(u'/', Qt::SkipEmptyParts))
            if (!isPlainName(segment))
                return false;
        folder = QDir(dragFolder).filePath(inner);
    }
    if (!QDir().mkpath(folder))
        return false;
    out->folder = folder;
    for (const auto &entry : entries) {
        QString name = entry->name;
        if (name.endsWith(QLatin1String("/*")))
            name.chop(2); // a folder as the selection names it
        name = name.section(u'/', -1);
        if (!isPlainName(name))
            return false;
        const QString path = QDir(folder).filePath(name);
        const bool made = entry->isFolder ? QDir().mkpath(path) : createEmptyTextFile(path);
        if (!made)
            return false;
        out->paths << path;
    }
    // An empty entry list creates nothing and counts as a refusal.
    return !out->paths.isEmpty();
}

} // namespace bc
