// The Extract and Add commands and the view commands inside an archive.
#include "gui/app/main_window.h"

#include "core/browse/selection.h"
#include "core/engine/engine_table.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/engine/questions.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/add/add_dialog.h"
#include "gui/browse/grid_model.h"
#include "gui/extract/extract_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

namespace bc {

// In the file-system view the destination is the folder being shown. Inside an archive,
// openArchiveSource builds the source from the selection, and the destination is the folder that
// holds the open archive. After a file-system extraction the view is filled again, so the new
// files show.
void MainWindow::extractCommand()
{
    OwningList<ViewRow> selection = selectedEntries(SelectionFilter::FilesAndFolders, true);
    ExtractSource source;
    QString folder;
    if (m_fileSystemView) {
        if (selection.empty()) {
            showNotice(strings().strlNoSelArchive, 1000);
            return;
        }
        // The first selected entry is the archive; all of it is extracted.
        source.archive = selection.front()->name;
        folder = folderPathText(m_currentFolder); // "/" stays "/"
    } else {
        // No value means openArchiveSource has already shown its error, so nothing more is said
        // here.
        std::optional<ExtractSource> fromArchive = openArchiveSource(std::move(selection));
        if (!fromArchive)
            return;
        source = std::move(*fromArchive);
        folder = QFileInfo(m_archivePath).absolutePath();
    }
    m_extract->askAndExtract(std::move(source), folder);
    if (m_fileSystemView)
        refreshFileSystemView();
}

// Builds the source for the open archive. A non-empty selection is also written to a list file in
// the view folder, whose name is made unique from "1.lst". An empty selection writes no list and
// leaves namesArgument empty. The selection itself is always kept in source.selection.
std::optional<ExtractSource> MainWindow::openArchiveSource(OwningList<ViewRow> selection)
{
    ExtractSource source;
    source.archive = m_archivePath;
    if (!selection.empty()) {
        // listFile stays empty when the view folder can neither be found nor made, and the check
        // below then treats it like a failed write.
        const QString tmp = viewFolder(m_context.workingFolder);
        const QString listFile = ensureViewFolder(m_context.workingFolder)
                                     ? makeUniqueTempName(QStringLiteral("1.lst"), tmp)
                                     : QString();
        if (!listFile.isEmpty())
            source.namesArgument = makeListFile(selection, QString(), listFile);
        // Without its list the console archiver would take the whole archive.
        if (source.namesArgument.isEmpty() &&
            engine::backendFor(engine::ArchiveOperation::Extract, m_archivePath) ==
                engine::Backend::Console) {
            m_context.questions->showError(
                tr("Cannot write the list of selected files into %1.").arg(tmp));
            return std::nullopt;
        }
    }
    source.selection = std::move(selection);
    source.fromOpenArchive = true;
    // innerFolder comes from the address text, trimmed and put through folderPathText, not from
    // the selection.
    source.innerFolder = folderPathText(currentFolderText().trimmed());
    source.password = m_archivePassword;
    return source;
}

// Only the first selected row is used, and nothing happens when it is a folder. Its row number is
// looked up by name, because fullNameInArchive takes a row. kind is cast straight to
// ExtractPurpose.
void MainWindow::extractSelectedForViewing(int kind)
{
    const QList<ViewRow *> rows = selectedRows();
    if (rows.isEmpty() || rows.first()->isFolder)
        return;
    const int row = view.rowOfName(rows.first()->name);
    m_extract->extractForViewing(
        singleEntrySource(m_archivePath, fullNameInArchive(row), m_archivePassword),
        ExtractPurpose(kind));
}

void MainWindow::refreshFileSystemView()
{
    // Rows are found again by name: a new file changes the order of the ids.
    const QList<ViewRow *> rows = selectedRows();
    const QString selected = rows.isEmpty() ? QString() : rows.first()->name;
    // The index under a point just inside the grid's top-left corner is taken as the top visible
    // row, so the scroll position can be restored after the refill.
    const QModelIndex topIndex = grid->indexAt(QPoint(5, 5));
    const QString top = topIndex.isValid() ? view.row(topIndex.row())->name : QString();
    fillView(m_currentFolder, true);
    // A name that is gone after the refill gives -1, and then neither the selection nor the scroll
    // position is restored.
    const int selectRow = selected.isEmpty() ? -1 : view.rowOfName(selected);
    const int topRow = top.isEmpty() ? -1 : view.rowOfName(top);
    if (selectRow >= 0)
        grid->setCurrentIndex(gridModel->index(selectRow, 0));
    if (topRow >= 0)
        grid->scrollTo(gridModel->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

// Adding works only from the file-system view. Trailing backslashes are removed from the current
// folder before it goes to the dialog. The view is refilled only when the dialog is accepted,
// because a cancelled dialog changes no files.
void MainWindow::addCommand()
{
    if (!m_fileSystemView)
        return;
    OwningList<ViewRow> selection = selectedEntries(SelectionFilter::FilesAndFolders, false);
    if (selection.empty()) {
        showNotice(strings().strlNoSelArchive, 1000);
        return;
    }
    if (m_add->askForNewArchive(excludeTrailingBackslashes(m_currentFolder),
                                std::move(selection)) == QDialog::Accepted)
        refreshFileSystemView();
}

} // namespace bc
