#include "gui/dragdrop/drag_drop_handler.h"

#include "core/browse/archive_kinds.h"
#include "core/browse/folder_tree.h"
#include "core/browse/selection.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/archive_types.h"
#include "core/util/file_list_mime.h"
#include "core/util/folder_ops.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"
#include "gui/browse/folder_tree_model.h"
#include "gui/dragdrop/deferred_file_mime_data.h"
#include "gui/dragdrop/drag_out_folder.h"
#include "gui/dragdrop/dropped_files.h"
#include "gui/extract/extract_dialog.h"
#include "gui/util/clipboard_files.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

namespace bc {

// One drag out of the grid, from the threshold crossing to the end of the drag.
struct DragDropHandler::DragSession
{
    QString root; // the "Tmp$<n>" folder, deleted when the drag ends
    DragPlaceholders placeholders;
    bool archiveDrag = false; // a whole archive of the file-system view
    QString archive;
    OwningList<ViewRow> entries; // paths inside the archive, folders with "/*"
    DeferredFileMimeData *mime = nullptr;
    bool cancelled = false;
};

namespace {

// Sees every event of the application while a drag runs, for Escape and the right button.
class DragCancelFilter : public QObject
{
public:
    DragCancelFilter(QObject *parent, std::function<bool(QEvent *)> onEvent)
        : QObject(parent), m_onEvent(std::move(onEvent))
    {}

protected:
    bool eventFilter(QObject *, QEvent *event) override { return m_onEvent(event); }

private:
    std::function<bool(QEvent *)> m_onEvent;
};

bool allExist(const QStringList &paths)
{
    for (const QString &path : paths)
        if (!QFileInfo::exists(path))
            return false;
    return !paths.isEmpty();
}

// A list file of the entries in the view folder, as the console archiver takes it; empty
// when it cannot be written.
QString entriesListArgument(const QString &workingFolder, const OwningList<ViewRow> &entries)
{
    if (!ensureViewFolder(workingFolder))
        return {};
    const QString listFile = makeUniqueTempName(QStringLiteral("1.lst"), viewFolder(workingFolder));
    return listFile.isEmpty() ? QString() : makeListFile(entries, QString(), listFile);
}

} // namespace

DragDropHandler::DragDropHandler(MainWindow &window) : QObject(&window), w(window)
{
    setObjectName(QStringLiteral("dragDropHandler"));
    w.grid->setDragEnabled(false); // the drag is this handler's, not the view's
    m_gridViewport = w.grid->viewport();
    m_treeViewport = w.vt->viewport();
    m_gridViewport->installEventFilter(this);
    m_treeViewport->setAcceptDrops(true);
    m_treeViewport->installEventFilter(this);
    w.setAcceptDrops(true);
    w.installEventFilter(this);
    m_cancelFilter =
        new DragCancelFilter(this, [this](QEvent *event) { return m_drag && cancelEvent(event); });
}

DragDropHandler::~DragDropHandler() = default;

bool DragDropHandler::eventFilter(QObject *watched, QEvent *event)
{
    // Compared, never followed: while the window goes, its children go before this.
    if (watched == m_gridViewport) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            return gridMouseEvent(static_cast<QMouseEvent *>(event));
        default:
            return false;
        }
    }
    if (watched == m_treeViewport)
        return treeDragEvent(event);
    if (watched == &w)
        return windowDragEvent(event);
    return false;
}

// ---- Drag out of the grid ----

bool DragDropHandler::gridMouseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        m_pressed = event->button() == Qt::LeftButton;
        m_pressPos = pos;
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_pressed = false;
        return false;
    }
    if (!m_pressed || m_drag || !(event->buttons() & Qt::LeftButton) ||
        !crossesDragThreshold(m_pressPos, pos))
        return false;
    m_pressed = false;
    startDragOut();
    return true;
}

void DragDropHandler::startDragOut()
{
    const bool fsMode = w.m_fileSystemView;
    const QList<ViewRow *> rows = w.selectedRows();
    QString archive;
    if (fsMode && rows.size() == 1 && !rows.first()->isFolder) {
        const QString path = joinPath(folderPathText(w.ed->text()), rows.first()->name);
        if (isArchByExt(path) && QFileInfo(path).isFile())
            archive = path;
    }
    const OwningList<ViewRow> copied = w.copySelectedEntries();
    if ((fsMode && archive.isEmpty()) || copied.empty())
        return;

    auto session = std::make_shared<DragSession>();
    session->root = createDragFolder(w.m_context.workingFolder);
    if (session->root.isEmpty()) {
        w.showNotice(tr("Cannot make a temporary folder in %1.").arg(w.m_context.workingFolder),
                     1500);
        return;
    }
    session->archiveDrag = !archive.isEmpty();
    bool ready = false;
    if (session->archiveDrag) {
        session->archive = archive;
        session->placeholders = archivePlaceholder(session->root, archive);
        ready = !session->placeholders.paths.isEmpty();
    } else {
        session->archive = w.m_archivePath;
        session->entries = w.selectedEntries(SelectionFilter::FilesAndFolders, true);
        ready =
            entryPlaceholders(session->root, w.currentFolderText(), copied, &session->placeholders);
    }
    if (!ready) {
        deleteFolderTree(session->root);
        return;
    }

    // The list is asked for while the drag runs or, from another program, just after it.
    auto *mime = new DeferredFileMimeData(session->placeholders.paths,
                                          [this, session] { return extractForDrag(*session); });
    session->mime = mime;
    QDrag *drag = new QDrag(w.grid->viewport());
    drag->setMimeData(mime);
    const QIcon icon = QFileIconProvider().icon(QFileInfo(session->placeholders.paths.first()));
    const QPixmap image = icon.pixmap(32, 32);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    // Qt keeps the drag until the target is done with it; then the folder goes with
    // whatever the target did not take.
    connect(drag, &QObject::destroyed, [root = session->root] { deleteFolderTree(root); });

    m_drag = session;
    // Installed once the drag's own loop runs, so it sees Escape and the right button
    // before the loop does.
    QTimer::singleShot(0, this, [this] {
        if (m_drag)
            qApp->installEventFilter(m_cancelFilter);
    });
    Qt::DropAction action = Qt::IgnoreAction;
    if (runDrag) {
        action = runDrag(*drag);
        drag->deleteLater();
    } else {
        action = drag->exec(Qt::MoveAction, Qt::MoveAction); // Qt deletes the drag
    }
    qApp->removeEventFilter(m_cancelFilter);
    if (action == Qt::IgnoreAction)
        session->mime->cancel(); // released where nothing is taken: nothing is extracted
    m_drag.reset();
}

bool DragDropHandler::cancelEvent(QEvent *event)
{
    bool cancel = false;
    bool swallow = false;
    if (event->type() == QEvent::ContextMenu)
        return true; // the right button ends the drag; it opens no menu
    if (event->type() == QEvent::KeyPress)
        cancel = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape;
    else if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        cancel = swallow = (mouse->buttons() | mouse->button()) & Qt::RightButton;
    }
    if (!cancel || m_drag->cancelled)
        return swallow;
    m_drag->cancelled = true;
    m_drag->mime->cancel();
    // The drag's own loop ends on Escape; the right button gets it to end the same way.
    if (swallow)
        QCoreApplication::postEvent(
            &w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    return swallow;
}

bool DragDropHandler::extractForDrag(DragSession &s)
{
    if (s.cancelled)
        return false;
    ExtractSource source;
    source.archive = s.archive;
    QString destination = s.root;
    if (s.archiveDrag) {
        destination = s.placeholders.paths.first();
    } else {
        source.password = w.m_archivePassword;
        source.namesArgument = entriesListArgument(w.m_context.workingFolder, s.entries);
        if (source.namesArgument.isEmpty())
            return false; // without its list the console archiver would take everything
        source.selection = copyOwningList(s.entries);
        source.fromOpenArchive = true;
        // The real files take the placeholders' places.
        for (const QString &path : s.placeholders.paths) {
            if (QFileInfo(path).isDir())
                deleteFolderTree(path);
            else
                QFile::remove(path);
        }
    }
    const bool ok =
        w.m_extract->extractInto(std::move(source), destination, ExtractPurpose::DragDrop);
    return ok && allExist(s.placeholders.paths);
}

// ---- Copy ----

void DragDropHandler::copySelection()
{
    if (w.m_fileSystemView)
        return;
    OwningList<ViewRow> entries = w.selectedEntries(SelectionFilter::FilesAndFolders, true);
    if (entries.empty())
        return;
    const QString working = w.m_context.workingFolder;
    if (!ensureViewFolder(working)) {
        w.showNotice(tr("Cannot make a temporary folder in %1.").arg(viewFolder(working)), 1500);
        return;
    }
    // Every Copy has a folder of its own: what an earlier Copy put on the clipboard stays
    // as it was, and a failed extraction removes only this folder.
    const QString folder = createDragFolder(viewFolder(working));
    if (folder.isEmpty()) {
        w.showNotice(tr("Cannot make a temporary folder in %1.").arg(viewFolder(working)), 1500);
        return;
    }
    QStringList paths;
    for (const auto &entry : entries) {
        QString name = entry->name;
        if (name.endsWith(QLatin1String("/*")))
            name.chop(2);
        for (const QString &segment : name.split(u'/'))
            if (!isPlainName(segment)) {
                deleteFolderTree(folder);
                return;
            }
        paths << folder + u'/' + name;
    }
    ExtractSource source;
    source.archive = w.m_archivePath;
    source.password = w.m_archivePassword;
    source.namesArgument = entriesListArgument(working, entries);
    source.selection = std::move(entries);
    source.fromOpenArchive = true;
    if (source.namesArgument.isEmpty() ||
        !w.m_extract->extractInto(std::move(source), folder, ExtractPurpose::Paste) ||
        !allExist(paths)) {
        deleteFolderTree(folder);
        return;
    }
    copyFilesToClipboard(paths);
}

// ---- Drops on the window ----

bool DragDropHandler::windowDragEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    // The window takes nothing while its own drag runs.
    const QStringList paths = m_drag ? QStringList() : fileListFromMimeData(drop->mimeData());
    if (paths.isEmpty()) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (type == QEvent::Drop)
        // After the source has heard the drop ended: the add dialog is modal.
        QTimer::singleShot(
            0, this, [this, paths, pos = drop->position().toPoint()] { dropOnWindow(paths, pos); });
    return true;
}

bool DragDropHandler::inTopBand(QPoint pos) const
{
    int bottom = 0;
    if (QMenuBar *menu = w.menuBar(); menu && menu->isVisible())
        bottom = qMax(bottom, menu->geometry().bottom());
    if (w.stlbr && w.stlbr->isVisible())
        bottom = qMax(bottom, w.stlbr->geometry().bottom());
    return pos.y() >= 0 && pos.y() <= bottom;
}

void DragDropHandler::dropOnWindow(const QStringList &paths, QPoint pos)
{
    DroppedFiles dropped = droppedFilesFromPaths(paths);
    if (dropped.rows.empty())
        return;
    if (inTopBand(pos)) {
        w.m_currentFolder = dropped.baseFolder;
        w.m_previousFileSystemView = w.m_fileSystemView;
        w.m_previousRoot = w.ed->text();
        w.m_archivePassword.clear();
        w.openArchive(dropped.baseFolder, dropped.rows.front()->name, false);
        return;
    }
    AddDialog &add = *w.m_add;
    if (!w.m_fileSystemView && isUpdatableArchiveExt(w.m_archivePath, false)) {
        if (w.refusesChangeToInnerArchive())
            return;
        const QFileInfo archive(w.m_archivePath);
        add.sourceRows = std::move(dropped.rows);
        add.sourceFolder = dropped.baseFolder;
        add.listFileArgument.clear();
        add.presetAddIntoArchive(w.m_archivePath,
                                 excludeTrailingBackslashes(w.currentFolderText().trimmed()),
                                 w.m_archivePassword);
        if (add.exec() == QDialog::Accepted)
            w.openArchive(archive.absolutePath(), archive.fileName(), false);
        return;
    }
    const QString prefix = w.m_fileSystemView ? excludeTrailingBackslashes(w.m_currentFolder)
                                              : QFileInfo(w.m_archivePath).absolutePath();
    add.archiveNamePrefix = prefix + u'/';
    if (add.askForNewArchive(dropped.baseFolder, std::move(dropped.rows)) == QDialog::Accepted &&
        w.m_fileSystemView)
        w.refreshFileSystemView();
}

// ---- Drops on the folder tree ----

FolderNode *DragDropHandler::dropTargetNode(QPoint pos) const
{
    const QModelIndex index = w.vt->indexAt(pos);
    FolderNode *node = index.isValid() ? w.vtModel->nodeAt(index) : nullptr;
    if (!node || node == &w.vtModel->root() || !node->data.DropTarget)
        return nullptr;
    return node;
}

bool DragDropHandler::treeDragEvent(QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const bool ownDrag = m_drag && drop->mimeData() == m_drag->mime;
    if (!ownDrag && fileListFromMimeData(drop->mimeData()).isEmpty()) {
        drop->ignore();
        return true;
    }
    const QPoint pos = drop->position().toPoint();
    FolderNode *node = dropTargetNode(pos);
    if (type == QEvent::DragEnter) {
        // Entering anywhere; each folder says yes or no as the pointer moves over it.
        drop->acceptProposedAction();
        return true;
    }
    if (type == QEvent::DragMove) {
        if (node)
            drop->acceptProposedAction();
        else
            drop->ignore();
        return true;
    }
    if (!node) {
        const QModelIndex index = w.vt->indexAt(pos);
        if (index.isValid() && w.vtModel->nodeAt(index) != &w.vtModel->root())
            w.showNotice(strings().strlReadOnlyFolder, 1500);
        drop->ignore();
        return true;
    }
    dropOnTree(drop, node);
    return true;
}

void DragDropHandler::dropOnTree(QDropEvent *event, FolderNode *node)
{
    const QString folder = node->data.Path;
    if (m_drag && event->mimeData() == m_drag->mime) {
        // The program's own entries: extracted now, then moved without following links.
        if (!m_drag->mime->prepare()) {
            event->ignore();
            return;
        }
        event->setDropAction(Qt::MoveAction);
        event->accept();
        QString error;
        if (!moveFolderTree(nullptr, m_drag->placeholders.folder, folder, 0, &error))
            w.showErrorNotice(error);
        w.navigateTo(folder);
        return;
    }
    DroppedFiles dropped = droppedFilesFromPaths(fileListFromMimeData(event->mimeData()));
    if (dropped.rows.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QTimer::singleShot(0, this,
                       [this, folder, base = dropped.baseFolder,
                        rows = std::make_shared<OwningList<ViewRow>>(std::move(dropped.rows))] {
                           w.m_add->archiveNamePrefix = excludeTrailingBackslashes(folder) + u'/';
                           w.m_add->askForNewArchive(base, std::move(*rows));
                           w.navigateTo(folder);
                       });
}

} // namespace bc
