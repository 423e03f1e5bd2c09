/*
 * Rewrites a selection so that each folder entry becomes the files below it, while file entries
 * are copied unchanged. An existing folder is walked recursively, hidden files included. Its files
 * are sorted by relative path, so the order does not depend on the filesystem. A folder with no
 * files anywhere below it contributes no entries.
 */
#include "core/engine/sevenzip/workers/add_plan.h"
#include "core/engine/sevenzip/workers/library_add_thread.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace bc {

OwningList<ViewRow> expandFoldersToFiles(const OwningList<ViewRow> &selection,
                                         const QString &folder)
{
    OwningList<ViewRow> files;
    for (const auto &entry : selection) {
        if (!entry)
            continue;
        const QString name = normalizedEntryName(entry->name);
        const QString diskPath = diskEntryPath(folder, entry->name);
        // A folder that is gone stays as it is, so the add reports it instead of
        // silently adding nothing.
        if (!entry->isFolder || !QFileInfo(diskPath).isDir()) {
            files.push_back(std::make_unique<ViewRow>(*entry));
            continue;
        }
        QStringList below;
        QDirIterator it(diskPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            // mid drops the folder path and its separator: "/src/docs" with "/src/docs/a/b.txt"
            // gives "a/b.txt".
            below << it.filePath().mid(diskPath.size() + 1);
        }
        std::sort(below.begin(), below.end());
        for (const QString &relative : std::as_const(below)) {
            auto file = std::make_unique<ViewRow>();
            // The normalized folder name is the prefix, so a selected "docs\\" still yields
            // "docs/a/b.txt".
            file->name = name + QLatin1Char('/') + relative;
            files.push_back(std::move(file));
        }
    }
    return files;
}

} // namespace bc
