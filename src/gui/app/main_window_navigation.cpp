// Moving between file-system folders: the folder trees, the back history, going up
// and leaving an archive.
#include "gui/app/main_window.h"

#include "core/util/path_utils.h"

#include "core/browse/folder_tree_builder.h"
#include "core/platform/known_folders.h"
#include "core/settings/strings.h"
#include "gui/browse/folder_tree_model.h"
#include "gui/browse/grid_model.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace bc {

namespace {

// This matches the fixed width given to cbHistory in buildLayout.
constexpr int kHistoryClosedWidth = 26;

// Captions for the top nodes of both folder trees, taken from the current strings.
FolderTreeTexts treeTexts()
{
    return {strings().strlFavorites, strings().strlComputer, strings().strlDesktop};
}

} // namespace

// Rebuilds the side folder tree from the favorites, the logical drives and the desktop folder. The
// options follow the window's current settings.
void MainWindow::initFolderTree()
{
    const FolderFillOptions options{m_dropDownListShown, m_systemFolder};
    vtModel->rebuild([&](FolderNode &root) {
        bc::initFolderTree(root, treeTexts(), favorites::treeFolders(m_favorites),
                           platform::logicalDrives(), platform::desktopFolder(), options);
    });
}

void MainWindow::folderTreeExpanded(const QModelIndex &index)
{
    // This slot serves both trees, so the model is taken from the index. The const_cast is needed
    // only because an index hands out a const model.
    auto *model = qobject_cast<FolderTreeModel *>(const_cast<QAbstractItemModel *>(index.model()));
    if (!model)
        return;
    model->expandNode(index, FolderFillOptions{m_dropDownListShown, m_systemFolder});
    // Expanding a node changes how many rows are visible, so the open drop-down tree is resized.
    if (model == vsgModel)
        sizeDropDownTree();
}

void MainWindow::navigateTo(const QString &folder)
{
    // The folder being left is pushed onto the history before anything changes, so goBack can
    // return to it.
    addHistoryStep(m_currentFolder, true);
    ed->setText(folder);
    m_currentFolder = folderPathText(folder);
    m_fileSystemView = true;
    fillView(ed->text(), true, -1, -1);
}

void MainWindow::folderTreeClicked(const QModelIndex &index)
{
    const FolderNode *node = vtModel->nodeAt(index);
    // Clicks on nodes that can't be entered, and any click while an archive is shown, are ignored.
    if (!node || !node->data.Navigable || !m_fileSystemView)
        return;
    navigateTo(node->data.Path);
}

void MainWindow::toggleDropDownTree()
{
    // A second call closes the open tree and gives focus back to the grid.
    if (vsg->isVisible()) {
        vsg->hide();
        grid->setFocus();
        return;
    }
    const FolderFillOptions options{m_dropDownListShown, m_systemFolder};
    const QString target = ed->text().trimmed();
    vsgModel->rebuild([&](FolderNode &root) {
        fillDropDownFrame(root, treeTexts(), platform::logicalDrives(), platform::desktopFolder(),
                          options);
    });
    // Expanding a node refills its children's children, so nothing below it survives an
    // expansion: the walk holds indexes of expanded nodes and paths, never nodes.
    const QModelIndex computer = vsgModel->index(0, 0);
    vsg->expand(computer);
    // When no drive holds the target, the result is negative and only the "computer" node stays
    // expanded.
    const int driveRow = driveRowHolding(*vsgModel->nodeAt(computer), target);
    QPersistentModelIndex reached;
    if (driveRow >= 0) {
        QPersistentModelIndex node = vsgModel->index(driveRow, 0, computer);
        const QString mount = vsgModel->nodeAt(node)->data.Path;
        reached = node;
        // Each step fills and expands the current node, then moves to the child with the next
        // path. When that child is missing the walk stops, and reached keeps the deepest node
        // found.
        for (const QString &running : chainBelow(mount, target)) {
            const QString next = vsgModel->fillChainStep(node, running, options);
            vsg->expand(node);
            node = vsgModel->childWithPath(node, next);
            if (!node.isValid())
                break;
            reached = node;
        }
    }
    if (reached.isValid())
        vsg->setCurrentIndex(reached);
    // The tree is a child of central, so the bottom-left corner of ed is mapped into central's
    // coordinates.
    const QPoint under = ed->mapTo(centralWidget(), QPoint(0, ed->height()));
    vsg->move(under);
    // The tree spans the path field and the drop-down button together.
    vsg->setFixedWidth(ed->width() + btnDropDown->width());
    sizeDropDownTree();
    vsg->show();
    vsg->raise();
    vsg->setFocus();
}

void MainWindow::sizeDropDownTree()
{
    constexpr int nodeHeight = 18;
    int rows = 0;
    // indexBelow skips the children of collapsed nodes, so only visible rows are counted.
    for (QModelIndex i = vsg->model()->index(0, 0); i.isValid(); i = vsg->indexBelow(i))
        ++rows;
    const int content = rows * nodeHeight;
    // For example, 30 rows give 540 pixels. With a grid 400 pixels high, min(540, 200) + 4 + 2 =
    // 206.
    vsg->setFixedHeight(std::min(content, grid->height() / 2) + nodeHeight / 4 + 2);
}

void MainWindow::dropDownTreeActivated(const QModelIndex &index)
{
    // An invalid index, such as one from a key press, falls back to the tree's current row.
    const FolderNode *node = vsgModel->nodeAt(index.isValid() ? index : vsg->currentIndex());
    if (node && node->data.Navigable) {
        // A history step is added only when leaving a disk folder.
        if (m_fileSystemView)
            addHistoryStep(m_currentFolder, true);
        ed->setText(node->data.Path);
        m_currentFolder = folderPathText(node->data.Path);
        m_fileSystemView = true;
        fillView(ed->text(), true, -1, -1);
    }
    // The tree closes whether or not a folder was chosen.
    vsg->hide();
    grid->setFocus();
}

void MainWindow::chooseFolder()
{
    // Choosing a folder only applies to the disk view.
    if (!m_fileSystemView)
        return;
    // A title cannot show a line break: the prompt goes into the dialog's own label.
    QFileDialog dialog(btnFolderChoice, strings().strlSelFolder, ed->text().trimmed());
    dialog.setObjectName(QStringLiteral("folderChooser"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::LookIn, strings().strlSelFolder + u':');
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    addHistoryStep(m_currentFolder, m_fileSystemView);
    m_currentFolder = folder;
    ed->setText(folder);
    fillView(ed->text(), m_fileSystemView, -1, -1);
}

QString MainWindow::textOfMiddleRow() const
{
    // Takes the row at the middle of the viewport, 5 pixels in from the left, and returns its
    // first column's text. When no row is there, for example in an empty listing, it returns "-".
    const QModelIndex middle = grid->indexAt(QPoint(5, grid->viewport()->height() / 2));
    return middle.isValid() ? middle.sibling(middle.row(), 0).data().toString()
                            : QStringLiteral("-");
}

void MainWindow::scrollRowToMiddle(const QString &text)
{
    // The first row whose name matches is scrolled to the centre; without a match nothing moves.
    for (int row = 0; row < gridModel->rowCount(); ++row) {
        const QModelIndex index = gridModel->index(row, 0);
        if (index.data().toString() == text) {
            grid->scrollTo(index, QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void MainWindow::addHistoryStep(const QString &folder, bool fileSystemView)
{
    // Each step records the view mode, the folder, and the name in the middle of the grid, so that
    // goBack can scroll back to about the same place.
    history.push(HistoryStep{fileSystemView, folder, textOfMiddleRow()});
    updateHistoryControls();
}

void MainWindow::updateHistoryControls()
{
    btnBackStep->setEnabled(!history.isEmpty());
    cbHistory->setEnabled(!history.isEmpty());
    fillHistoryList();
}

void MainWindow::goBack()
{
    // Going back only works from the disk view, but the history controls are refreshed in every
    // case.
    if (!history.isEmpty() && m_fileSystemView) {
        const HistoryStep step = history.pop();
        m_fileSystemView = step.fileSystemView;
        ed->setText(step.folder);
        m_currentFolder = folderPathText(step.folder);
        fillView(step.folder, step.fileSystemView, -1, -1);
        if (step.fileName != QLatin1String("-"))
            scrollRowToMiddle(step.fileName);
    }
    updateHistoryControls();
}

void MainWindow::fillHistoryList()
{
    // The blocker keeps clearing and refilling the list from sending any change signals.
    const QSignalBlocker block(cbHistory);
    cbHistory->clear();
    cbHistory->addItems(history.folders());
    // With no current item, the closed box shows no folder.
    cbHistory->setCurrentIndex(-1);
    historyDroppedDown();
}

// The closed drop-down stays a narrow button; its open list is as wide as the
// longest folder in it.
void MainWindow::historyDroppedDown()
{
    int width = kHistoryClosedWidth;
    const QFontMetrics metrics(cbHistory->font());
    for (const QString &folder : history.folders())
        width = std::max(width, metrics.horizontalAdvance(folder) + 2 * 4 + 8);
    cbHistory->view()->setMinimumWidth(width);
}

void MainWindow::goToHistoryItem(int index)
{
    // An index out of range only returns focus to the grid.
    if (index >= 0 && index < history.count()) {
        const HistoryStep step = history.takeFrom(index);
        ed->setText(step.folder);
        m_currentFolder = folderPathText(step.folder);
        m_fileSystemView = step.fileSystemView;
        fillView(step.folder, step.fileSystemView, -1, -1);
        updateHistoryControls();
    }
    grid->setFocus();
}

void MainWindow::goUpOneLevel()
{
    // When there is no parent row, as at the top of a listing, nothing happens.
    const int up = view.rowOfName(kParentRowName);
    if (up < 0)
        return;
    grid->selectionModel()->clearSelection();
    // The parent row is selected and opened through the same path as a row opened by the user.
    setRowsSelected({up}, true);
    openCurrentRow();
}

// Leaves the archive view for the folder the archive was opened from. It clears the password and
// the comment, and restores the row selection and scroll position saved in openRowAsArchive.
void MainWindow::returnToFileSystem()
{
    if (m_fileSystemView)
        return;
    m_fileSystemView = true;
    m_consoleArchive = true;
    m_archivePassword.clear();
    showModeMenus(true);
    btnBackStep->setEnabled(true);
    dropCommentRead();
    updateCommentPanel();
    updateCaption();
    ed->setText(folderPathText(m_currentFolder));
    fillView(ed->text(), true, m_restoreSelectId, m_restoreTopId);
}

QString MainWindow::fullNameInArchive(int row) const
{
    const QString folder = folderPathText(ed->text().trimmed());
    const QString name = view.row(row)->name;
    // With folder "a/b" and name "c.txt" the result is "a/b/c.txt"; at the archive's root it is
    // just "c.txt".
    return folder.isEmpty() ? name : folder + u'/' + name;
}

QString MainWindow::currentFolderText() const
{
    // The raw path text, which is not trimmed; callers such as deleteFromArchive trim it
    // themselves.
    return ed->text();
}

} // namespace bc
