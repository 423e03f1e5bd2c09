// The Extract and Add commands and the view commands inside an archive.
#include "gui/app/main_window.h"

#include "core/browse/selection.h"
#include "core/engine/engine_table.h"
#include "core/engine/extract/extract_kinds.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/add/add_dialog.h"
#include "gui/app/app_forms.h"
#include "gui/app/user_prompts.h"
#include "gui/browse/grid_model.h"
#include "gui/extract/extract_dialog.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeView>

namespace bc {

namespace {
// "Standard" in the add dialog's encryption list.
constexpr int kStandardEncryptionIndex = 2;
} // namespace

void MainWindow::ExtractArchExecute()
{
    OwningList<TFilesFlat> selection = GetSelectedFileList(TSelectCase::FilesAndFolders, true);
    ExtractDialog *dialog = forms().frmExtract;
    if (fMode) {
        if (selection.empty()) {
            SayInCenter(strings().strlNoSelArchive, 1000);
            return;
        }
        // The first selected entry is the archive; all of it is extracted.
        dialog->fArchName = selection.front()->Name;
        dialog->fDir = FolderPathText(fDirectory); // "/" stays "/
        dialog->fFilesForArch.clear();
        dialog->SelList.clear();
        dialog->fPwd.clear();
    } else {
        dialog->fArchName = fArcname;
        dialog->fDir = QFileInfo(fArcname).absolutePath();
        dialog->fFilesForArch.clear();
        if (!selection.empty()) {
            const QString listFile =
                ensureViewFolder(fUserTmpDir)
                    ? MakeUniqueTempName(QStringLiteral("1.lst"), viewFolder(fUserTmpDir))
                    : QString();
            if (!listFile.isEmpty())
                dialog->fFilesForArch = MakeListFile(selection, QString(), listFile);
            // Without its list the console archiver would extract the whole archive.
            if (dialog->fFilesForArch.isEmpty() &&
                engine::backendFor(engine::ArchiveOperation::Extract, fArcname) ==
                    engine::Backend::Console) {
                userPrompts().showError(this, tr("Cannot write the list of selected files into %1.")
                                                  .arg(viewFolder(fUserTmpDir)));
                return;
            }
        }
        dialog->SelList = std::move(selection);
        dialog->fPwd = fPassword;
    }
    dialog->edArchName->setEnabled(true);
    dialog->btnBrowse->setEnabled(true);
    dialog->exec();
    if (fMode)
        refreshFileSystemView();
}

void MainWindow::extractSelectedForViewing(int kind)
{
    const QList<PFilesFlat> rows = selectedRows();
    if (rows.isEmpty() || rows.first()->isFolder)
        return;
    const int row = view.rowOfName(rows.first()->Name);
    forms().frmExtract->ExtractSingleFile(fArcname, FullNameinArch(row), QString(),
                                          TExtractType(kind), fPassword);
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
    AddDialog *dialog = forms().frmAdd;
    dialog->fNewArch = true;
    dialog->fDir = ExcludeTrailingBackslashes(fDirectory);
    dialog->SelList = std::move(selection);
    dialog->fInternalDir.clear();
    dialog->fFilesForArch.clear();
    dialog->ProposeArchName();
    dialog->cbEncryption->setCurrentIndex(kStandardEncryptionIndex);
    dialog->edPassword->clear();
    dialog->edPassword2->clear();
    if (dialog->exec() == QDialog::Accepted)
        refreshFileSystemView();
}

} // namespace bc
