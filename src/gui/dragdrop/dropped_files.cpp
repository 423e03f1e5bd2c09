/*
 * Turns dropped paths into rows named relative to one base folder, keeping their order. The first
 * accepted path fixes the base folder; later paths in another folder, and invalid ones, go to the
 * skipped list instead.
 */
#include "gui/dragdrop/dropped_files.h"

#include "gui/dragdrop/drag_out_folder.h"

#include <QDir>
#include <QFileInfo>

namespace bc {

DroppedFiles droppedFilesFromPaths(const QStringList &paths)
{
    DroppedFiles result;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        // The isSymLink test keeps a link whose target is missing, which exists() alone would
        // reject.
        if (path.isEmpty() || !info.isAbsolute() || !isPlainName(name) ||
            !(info.exists() || info.isSymLink())) {
            result.skipped << path;
            continue;
        }
        const QString folder = QDir::cleanPath(info.absolutePath());
        if (result.rows.empty())
            result.baseFolder = folder;
        else if (folder != result.baseFolder) {
            result.skipped << path;
            continue;
        }
        auto row = std::make_unique<ViewRow>();
        row->name = name;
        // A link to a folder is listed as a file, not descended into as a folder.
        row->isFolder = info.isDir() && !info.isSymLink();
        result.rows.push_back(std::move(row));
    }
    return result;
}

} // namespace bc
