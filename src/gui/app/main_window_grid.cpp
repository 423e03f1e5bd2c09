// The file grid: sorting, keys, selection commands, opening and viewing entries.
#include "gui/app/main_window.h"

#include "core/browse/file_mask.h"
#include "core/browse/folder_tree.h"
#include "core/browse/name_fit.h"
#include "core/browse/selection.h"
#include "core/browse/sort_order.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/platform/shell_launcher.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/archive_types.h"
#include "core/util/path_utils.h"
#include "gui/browse/folder_tree_model.h"
#include "gui/browse/grid_model.h"
#include "gui/extract/extract_dialog.h"
#include "gui/prefs/settings_dialog.h"
#include "gui/shell/shell_start.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

namespace bc {

namespace {

// The folder above a file-system folder; the root stays the root.
QString parentFolder(const QString &folder)
{
    const QString trimmed = folderPathText(folder);
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    // "/home/a" gives "/home"; "/home" has its slash at index 0 and gives "/"; a text with no
    // slash also gives "/".
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

} // namespace

void MainWindow::setupGrid()
{
    // Header clicks sort through sortByColumn, which reorders the view itself.
    connect(grid->header(), &QHeaderView::sectionClicked, this, &MainWindow::sortByColumn);
    connect(grid->header(), &QHeaderView::sectionResized, this, [this](int section) {
        // Only the name column's width limits how names are fitted, so only its resizing refits
        // them.
        if (section == 0)
            gridModel->nameColumnResized();
    });
    connect(grid, &QAbstractItemView::doubleClicked, this, [this] { openCurrentRow(); });
    connect(grid, &QWidget::customContextMenuRequested, this, &MainWindow::showGridMenu);
    // m_selectionOrder keeps rows in the order they were selected; only column-0 indexes count, so
    // a row is listed once although all its cells change. selectedRows returns this order, so the
    // "first" row of a command is the one selected first.
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                for (const QModelIndex &i : deselected.indexes())
                    if (i.column() == 0)
                        m_selectionOrder.removeAll(i.row());
                for (const QModelIndex &i : selected.indexes())
                    if (i.column() == 0 && !m_selectionOrder.contains(i.row()))
                        m_selectionOrder.append(i.row());
            });
    // After a reset the row numbers no longer match, so the order is dropped.
    connect(gridModel, &QAbstractItemModel::modelReset, this, [this] { m_selectionOrder.clear(); });
    // Names wider than column 0 are shortened with the grid's font and availableNameWidth.
    gridModel->setNameFitter([this](const QString &name) {
        const QFontMetrics metrics(grid->font());
        return fitNameToColumn(name, availableNameWidth(), [&metrics](const QString &s) {
            return metrics.horizontalAdvance(s);
        });
    });
    // Keys and focus changes of these four widgets are handled in eventFilter.
    grid->installEventFilter(this);
    edMask->installEventFilter(this);
    vsg->installEventFilter(this);
    edRename->installEventFilter(this);

    connect(action("SelectAll"), &QAction::triggered, this, &MainWindow::selectAllRows);
    connect(action("SelectByMask"), &QAction::triggered, this, &MainWindow::showMaskPanel);
    connect(action("InvertSelection"), &QAction::triggered, this, &MainWindow::invertRowSelection);
    connect(action("DropSelection"), &QAction::triggered, this, &MainWindow::clearRowSelection);
    connect(action("OpenViewFile"), &QAction::triggered, this, &MainWindow::openFocusedFile);
    connect(action("OpenWith"), &QAction::triggered, this, &MainWindow::openFocusedFileWith);
    connect(action("ViewFileAsText"), &QAction::triggered, this,
            &MainWindow::viewFocusedFileAsText);
    connect(action("ReturnToFS"), &QAction::triggered, this, &MainWindow::returnToFileSystem);
    connect(action("OpenSingleArch"), &QAction::triggered, this, &MainWindow::openSelectedArchive);
    connect(action("TestArch"), &QAction::triggered, this, &MainWindow::testCommand);
    connect(action("ExtractArch"), &QAction::triggered, this, &MainWindow::extractCommand);
    connect(action("AddArch"), &QAction::triggered, this, &MainWindow::addCommand);
    connect(action("DeleteFileArch"), &QAction::triggered, this, &MainWindow::deleteCommand);
    connect(action("Rename"), &QAction::triggered, this, &MainWindow::renameCommand);
    connect(action("VScan"), &QAction::triggered, this, &MainWindow::startVirusScan);
    connect(action("Comment"), &QAction::triggered, this, &MainWindow::commentCommand);
    connect(action("ExtentionsManager"), &QAction::triggered, this,
            [this] { showAssociationManager(this); });
    connect(action("Settings"), &QAction::triggered, m_settings, &QDialog::exec);
    // Favorites, the update check, help, support and About are wired in connectFavoritesAndHelp.
    connectFavoritesAndHelp();

    connect(vt, &QAbstractItemView::clicked, this, &MainWindow::folderTreeClicked);
    connect(vt, &QTreeView::expanded, this, &MainWindow::folderTreeExpanded);
    connect(vsg, &QTreeView::expanded, this, &MainWindow::folderTreeExpanded);
    connect(vsg, &QTreeView::collapsed, this, [this] { sizeDropDownTree(); });
    connect(vsg, &QAbstractItemView::doubleClicked, this, &MainWindow::dropDownTreeActivated);
    connect(btnDropDown, &QToolButton::clicked, this, &MainWindow::toggleDropDownTree);
    connect(btnFolderChoice, &QToolButton::clicked, this, &MainWindow::chooseFolder);
    connect(btnBackStep, &QToolButton::clicked, this, &MainWindow::goBack);
    connect(cbHistory, &QComboBox::activated, this, &MainWindow::goToHistoryItem);
}

int MainWindow::availableNameWidth() const
{
    const QFontMetrics metrics(grid->font());
    constexpr int margin = 4;
    // With column 0 at 200, a 16-pixel icon and "... " 20 pixels wide: 200 - 8 - 16 - 20 - 16 =
    // 140 pixels for the name.
    return grid->columnWidth(0) - 2 * margin - grid->iconSize().width() -
           metrics.horizontalAdvance(QStringLiteral("... ")) - 4 * margin;
}

void MainWindow::sortByColumn(int column)
{
    // The new order depends on the clicked column and the current order.
    m_sortOrder = sortOrderForColumnClick(column, m_sortOrder);
    grid->header()->setSortIndicator(column, isDescending(m_sortOrder) ? Qt::DescendingOrder
                                                                       : Qt::AscendingOrder);
    // Re-sorting keeps the folder on screen in every mode; listing an archive again
    // would lose the place and ask for its password again.
    const QList<ViewRow *> keep = selectedRows();
    // The sort must reorder the same ViewRow objects: the kept pointers are found again by
    // identity afterwards.
    gridModel->reset([&] { view.sort(m_sortOrder); });
    QList<int> rows;
    // The rows that were selected get their new indexes and are selected again.
    for (int i = 0; i < view.rowCount(); ++i)
        if (keep.contains(view.row(i)))
            rows << i;
    setRowsSelected(rows, true);
}

QList<ViewRow *> MainWindow::selectedRows() const
{
    QList<ViewRow *> rows;
    const QItemSelectionModel *sel = grid->selectionModel();
    // A recorded row past the end of the view, or no longer selected, is skipped.
    for (int row : m_selectionOrder)
        if (row < view.rowCount() && sel->isRowSelected(row, QModelIndex()))
            rows << view.row(row);
    return rows;
}

OwningList<ViewRow> MainWindow::selectedEntries(SelectionFilter nCase,
                                                bool addPathToSelection) const
{
    // The current folder text and the view mode are passed along with the rows.
    return bc::selectedEntries(selectedRows(), nCase, addPathToSelection, ed->text(),
                               m_fileSystemView);
}

OwningList<ViewRow> MainWindow::copySelectedEntries() const
{
    return bc::copySelectedEntries(selectedRows());
}

void MainWindow::setRowsSelected(const QList<int> &rows, bool selected)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(gridModel->index(row, 0), gridModel->index(row, 3));
    grid->selectionModel()->select(selection, selected ? QItemSelectionModel::Select
                                                       : QItemSelectionModel::Deselect);
    // The current index moves to the last selected row without changing the selection, so keyboard
    // focus follows it.
    if (selected && !rows.isEmpty())
        grid->selectionModel()->setCurrentIndex(gridModel->index(rows.last(), 0),
                                                QItemSelectionModel::NoUpdate);
}

void MainWindow::selectAllRows()
{
    QList<int> rows;
    for (int i = 0; i < view.rowCount(); ++i)
        if (!isParentRowName(*view.row(i)))
            rows << i;
    // The old selection is cleared first, so the rows come back in grid order.
    grid->selectionModel()->clearSelection();
    setRowsSelected(rows, true);
}

void MainWindow::invertRowSelection()
{
    QList<int> on;
    QList<int> off;
    const QItemSelectionModel *sel = grid->selectionModel();
    for (int i = 0; i < view.rowCount(); ++i) {
        // The ".." row always ends up deselected.
        if (isParentRowName(*view.row(i)))
            off << i;
        else
            (sel->isRowSelected(i, QModelIndex()) ? off : on) << i;
    }
    // Deselecting comes first, so the new selection order lists only the rows selected by the
    // inversion.
    setRowsSelected(off, false);
    setRowsSelected(on, true);
}

void MainWindow::clearRowSelection()
{
    grid->selectionModel()->clearSelection();
}

void MainWindow::showMaskPanel()
{
    layoutFloatingPanels();
    pnlMask->show();
    pnlMask->raise();
    edMask->selectAll();
    edMask->setFocus();
}

void MainWindow::applyMask(const QString &mask)
{
    const FileMask fileMask(mask);
    QList<int> parentRows;
    QList<int> rows;
    const QItemSelectionModel *sel = grid->selectionModel();
    for (int i = 0; i < view.rowCount(); ++i) {
        const ViewRow &row = *view.row(i);
        if (isParentRowName(row))
            parentRows << i;
        else if (!row.isFolder && !sel->isRowSelected(i, QModelIndex()) &&
                 fileMask.matches(row.name))
            rows << i;
    }
    setRowsSelected(parentRows, false);
    setRowsSelected(rows, true);
}

bool MainWindow::gridKeyPress(QKeyEvent *event)
{
    // Shift is ignored, so Shift+Delete acts as Delete; ctrl and alt each count only without the
    // other.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::ShiftModifier;
    const bool ctrl = mods.testFlag(Qt::ControlModifier) && !mods.testFlag(Qt::AltModifier);
    const bool alt = mods.testFlag(Qt::AltModifier) && !mods.testFlag(Qt::ControlModifier);
    const bool keypad = mods.testFlag(Qt::KeypadModifier);
    // Each mapped key is consumed once its action has been triggered.
    auto run = [this](const char *name) {
        action(QLatin1String(name))->trigger();
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Backspace:
        goUpOneLevel();
        return true;
    case Qt::Key_Delete:
        return run("DeleteFileArch");
    case Qt::Key_Asterisk:
        // Only the keypad's *, + and - change the selection; on the main keyboard they fall
        // through.
        if (keypad)
            return run("InvertSelection");
        break;
    case Qt::Key_Plus:
        if (keypad)
            return run("SelectByMask");
        break;
    case Qt::Key_Minus:
        if (keypad)
            return run("DropSelection");
        break;
    case Qt::Key_F1:
        return run("HelpToSite");
    case Qt::Key_F2:
        // F2 is consumed even in the file-system view, where it does nothing.
        if (!m_fileSystemView)
            run("Rename");
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keypad's Enter arrives with the keypad flag and is the same key to the user.
        if (!(mods & ~Qt::KeypadModifier))
            openCurrentRow();
        return true;
    case Qt::Key_C:
        if (ctrl)
            return run("ExtractForCtrlV");
        break;
    case Qt::Key_A:
        if (ctrl)
            return run("SelectAll");
        if (alt)
            return run("AddArch");
        break;
    case Qt::Key_F:
        if (ctrl)
            return run("FavoritesAdd");
        break;
    case Qt::Key_T:
        if (alt)
            return run("TestArch");
        break;
    case Qt::Key_E:
        if (alt)
            return run("ExtractArch");
        break;
    case Qt::Key_M:
        if (alt)
            return run("Comment");
        break;
    default:
        break;
    }
    // No incremental search: typed characters go nowhere.
    return !event->text().isEmpty() && event->text().at(0).isPrint();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid && event->type() == QEvent::KeyPress)
        return gridKeyPress(static_cast<QKeyEvent *>(event));
    // In the mask field, Escape hides the panel, Enter applies the mask and then hides it, and
    // losing focus hides it without applying.
    if (watched == edMask) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                pnlMask->hide();
                grid->setFocus();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                applyMask(edMask->text());
                pnlMask->hide();
                grid->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            pnlMask->hide();
        }
    }
    // The rename field's events are all left to renameEditEvent.
    if (watched == edRename)
        return renameEditEvent(event);
    // The drop-down tree hides when it loses focus; Enter acts like a double-click on the current
    // item.
    if (watched == vsg) {
        if (event->type() == QEvent::FocusOut) {
            vsg->hide();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape) {
                vsg->hide();
                grid->setFocus();
                return true;
            }
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                dropDownTreeActivated(vsg->currentIndex());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::openCurrentRow()
{
    const QList<ViewRow *> rows = selectedRows();
    // Works only with exactly one row selected.
    if (rows.size() != 1)
        return;
    const ViewRow &row = *rows.first();
    const bool up = isParentRowName(row);
    const QString folder = folderPathText(ed->text());
    if (m_fileSystemView && row.isFolder) {
        // The history step is added before the folder changes, so going back returns to the folder
        // just left.
        addHistoryStep(m_currentFolder, true);
        ed->setText(up ? parentFolder(folder) : childFolderPath(folder, row.name));
        m_currentFolder = folderPathText(ed->text());
        fillView(ed->text(), true, -1, -1);
    } else if (m_fileSystemView) {
        m_currentFolder = folder;
        // The password is cleared so the archive about to open does not reuse the last one's.
        m_archivePassword.clear();
        if (opensAsNestedArchive(row.name))
            openRowAsArchive(row);
        else
            platform::shellLauncher().open(childFolderPath(m_currentFolder, row.name));
    } else if (row.isFolder) {
        const QString inArchive = ed->text();
        // At the archive's root, ".." goes back to the outer archive if this one was opened from
        // inside another, else to the file system.
        if (up && inArchive.isEmpty() && !m_outerArchives.empty()) {
            returnToOuterArchive();
            return;
        }
        if (up && inArchive.isEmpty()) {
            returnToFileSystem();
        } else {
            // Going down, "" and "docs" give "docs", and "docs" and "img" give "docs/img".
            ed->setText(up                    ? ArchiveModel::directoryPart(inArchive)
                        : inArchive.isEmpty() ? row.name
                                              : inArchive + u'/' + row.name);
        }
        // No archive listing is filled once the view has switched to the file system.
        if (!m_fileSystemView)
            fillView(ed->text(), false, -1, -1);
    } else if (opensAsNestedArchive(row.name)) {
        openEntryAsArchive(row);
    } else {
        openFocusedFile();
    }
}

void MainWindow::openEntryAsArchive(const ViewRow &row)
{
    // Taken out into the view folder, then opened like an archive on disk.
    const QString inner = fullNameInArchive(view.rowOfName(row.name));
    // The outer archive's state is taken before extraction but pushed only if the extraction
    // succeeds.
    OuterArchive outer{m_archivePath, folderPathText(ed->text()), m_archivePassword, row.name};
    if (!m_extract->extractForViewing(singleEntrySource(m_archivePath, inner, m_archivePassword),
                                      ExtractPurpose::OpenAsArchive))
        return;
    // The extracted entry is found by its path inside the archive, under the view folder.
    const QFileInfo file(joinPath(viewFolder(m_context.workingFolder), inner));
    m_outerArchives.push_back(std::move(outer));
    m_archivePassword.clear();
    listArchive(file.absolutePath(), file.fileName(), true, QString());
}

void MainWindow::returnToOuterArchive()
{
    // The popped record stays in m_returningTo, and the outer archive is listed again with the
    // password it was opened with.
    m_returningTo = std::move(m_outerArchives.back());
    m_outerArchives.pop_back();
    const QFileInfo file(m_returningTo->path);
    listArchive(file.absolutePath(), file.fileName(), false, m_returningTo->password);
}

void MainWindow::endOuterArchiveChain()
{
    m_outerArchives.clear();
    m_returningTo.reset();
}

bool MainWindow::refusesChangeToInnerArchive()
{
    // Changes are refused only while the open archive was opened from inside another; the notice
    // names both files.
    if (m_fileSystemView || m_outerArchives.empty())
        return false;
    showErrorNotice(tr("%1 was opened from inside %2: a change to it would not reach %2. "
                       "Extract it to change it.")
                        .arg(QFileInfo(m_archivePath).fileName(),
                             QFileInfo(m_outerArchives.back().path).fileName()));
    return true;
}

void MainWindow::openFocusedFile()
{
    const QList<ViewRow *> rows = selectedRows();
    if (rows.isEmpty())
        return;
    const ViewRow &row = *rows.first();
    // A folder is opened by navigation, and openCurrentRow does nothing unless exactly one row is
    // selected.
    if (row.isFolder) {
        openCurrentRow();
        return;
    }
    // A file on disk is handed to the shell for editing; an entry inside an archive is extracted
    // first to be viewed.
    if (m_fileSystemView)
        platform::shellLauncher().edit(childFolderPath(m_currentFolder, row.name));
    else
        extractSelectedForViewing(int(ExtractPurpose::View));
}

void MainWindow::openFocusedFileWith()
{
    const QList<ViewRow *> rows = selectedRows();
    if (rows.size() != 1)
        return;
    if (m_fileSystemView)
        platform::shellLauncher().openWithChooser(
            childFolderPath(m_currentFolder, rows.first()->name));
    else
        extractSelectedForViewing(int(ExtractPurpose::OpenWith));
}

void MainWindow::viewFocusedFileAsText()
{
    const QList<ViewRow *> rows = selectedRows();
    if (rows.size() != 1)
        return;
    if (m_fileSystemView)
        platform::shellLauncher().openInTextEditor(
            childFolderPath(m_currentFolder, rows.first()->name));
    else
        extractSelectedForViewing(int(ExtractPurpose::ViewAsText));
}

void MainWindow::showGridMenu(const QPoint &pos)
{
    const QList<ViewRow *> rows = selectedRows();
    // The view and open-with items are offered only for exactly one selected file.
    const bool oneFile = rows.size() == 1 && !rows.first()->isFolder;
    auto show = [this](const char *name, bool visible) {
        if (QAction *a = findChild<QAction *>(QLatin1String(name)))
            a->setVisible(visible);
    };
    // Opening a single archive belongs to the file-system view; going back to the file system,
    // delete and copy belong to the archive view.
    show("pmOpenSingleArch", m_fileSystemView);
    show("pmReturnToFS", !m_fileSystemView);
    show("pmSepDelete", !m_fileSystemView);
    for (const char *name : {"pmViewFile", "pmOpenWith", "pmViewFileAsText", "pmSepView"})
        show(name, oneFile);
    for (const char *name : {"pmCopy", "pmSepCopy"})
        show(name, !m_fileSystemView && rows.size() == 1);
    // The encoding submenu is rebuilt for each popup, so it follows the current archive and
    // listing.
    updateNamesEncodingMenu();
    // pos is in viewport coordinates, so it is mapped to the screen before the popup.
    pmGrid->popup(grid->viewport()->mapToGlobal(pos));
}

} // namespace bc
