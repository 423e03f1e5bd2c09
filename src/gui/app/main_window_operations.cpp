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

void MainWindow::ExtractArchExecute()
{
    OwningList<TFilesFlat> selection = GetSelectedFileList(TSelectCase::FilesAndFolders, true);
    ExtractSource source;
    QString folder;
    if (fMode) {
        if (selection.empty()) {
            SayInCenter(strings().strlNoSelArchive, 1000);
            return;
        }
        // The first selected entry is the archive; all of it is extracted.
        source.archive = selection.front()->Name;
        folder = FolderPathText(fDirectory); // "/" stays "/"
    } else {
        source.archive = fArcname;
        folder = QFileInfo(fArcname).absolutePath();
        if (!selection.empty()) {
            const QString tmp = viewFolder(m_context.workingFolder);
            const QString listFile = ensureViewFolder(m_context.workingFolder)
                                         ? MakeUniqueTempName(QStringLiteral("1.lst"), tmp)
                                         : QString();
            if (!listFile.isEmpty())
                source.namesArgument = MakeListFile(selection, QString(), listFile);
            // Without its list the console archiver would extract the whole archive.
            if (source.namesArgument.isEmpty() &&
                engine::backendFor(engine::ArchiveOperation::Extract, fArcname) ==
                    engine::Backend::Console) {
                m_context.questions->showError(
                    tr("Cannot write the list of selected files into %1.").arg(tmp));
                return;
            }
        }
        source.selection = std::move(selection);
        source.fromOpenArchive = true;
        source.innerFolder = FolderPathText(currentFolderText().trimmed());
        source.password = fPassword;
    }
    m_extract->askAndExtract(std::move(source), folder);
    if (fMode)
        refreshFileSystemView();
}

void MainWindow::extractSelectedForViewing(int kind)
{
    const QList<PFilesFlat> rows = selectedRows();
    if (rows.isEmpty() || rows.first()->isFolder)
        return;
    const int row = view.rowOfName(rows.first()->Name);
    m_extract->extractForViewing(singleEntrySource(fArcname, FullNameinArch(row), fPassword),
                                 TExtractType(kind));
}

void MainWindow::refreshFileSystemView()
{
    // Rows are found again by name: a new file changes the order of the ids.
    const QList<PFilesFlat> rows = selectedRows();
    const QString selected = rows.isEmpty() ? QString() : rows.first()->Name;
    const QModelIndex topIndex = grid->indexAt(QPoint(5, 5));
    const QString top = topIndex.isValid() ? view.row(topIndex.row())->Name : QString();
    FillView(fDirectory, true);
    const int selectRow = selected.isEmpty() ? -1 : view.rowOfName(selected);
    const int topRow = top.isEmpty() ? -1 : view.rowOfName(top);
    if (selectRow >= 0)
        grid->setCurrentIndex(gridModel->index(selectRow, 0));
    if (topRow >= 0)
        grid->scrollTo(gridModel->index(topRow, 0), QAbstractItemView::PositionAtTop);
}

void MainWindow::AddArchExecute()
{
    if (!fMode)
        return;
    OwningList<TFilesFlat> selection = GetSelectedFileList(TSelectCase::FilesAndFolders, false);
    if (selection.empty()) {
        SayInCenter(strings().strlNoSelArchive, 1000);
        return;
    }
    if (m_add->askForNewArchive(ExcludeTrailingBackslashes(fDirectory), std::move(selection)) ==
        QDialog::Accepted)
        refreshFileSystemView();
}

} // namespace bc
