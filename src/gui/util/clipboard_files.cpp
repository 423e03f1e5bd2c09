/*
 * Wraps the paths in file-list MIME data and hands it to the application clipboard, doing nothing
 * when there is no clipboard.
 */
#include "gui/util/clipboard_files.h"

#include "core/util/file_list_mime.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace bc {

void copyFilesToClipboard(const QStringList &paths)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->setMimeData(fileListMimeData(paths)); // the clipboard takes ownership
}

} // namespace bc
