// Changing what the window shows: the Delete and Rename commands in both views.
#include "gui/app/main_window.h"

#include "core/browse/disk_changes.h"
#include "core/engine/jobs/delete_job.h"
#include "core/engine/jobs/rename_job.h"
#include "core/engine/questions.h"
#include "core/settings/strings.h"
#include "core/util/path_utils.h"
#include "gui/browse/grid_model.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

namespace bc {

// Asks for confirmation, then deletes the selected rows: on disk when the window shows a folder,
// from the archive otherwise. An inner archive is refused first.
void MainWindow::deleteCommand()
{
    if (refusesChangeToInnerArchive())
        return;
    QList<ViewRow *> rows = selectedRows();
    // ".." is the link to the parent folder, not an entry, so it is never deleted.
    rows.removeIf([](ViewRow *row) { return row->name == QLatin1String(".."); });
    if (rows.isEmpty()) {
        showNotice(strings().strlNoSelArchive, 800);
        return;
    }
    QString question = strings().strLDelSel;
    // The row count fills the "%d" in the question; for three rows it becomes "3".
    question.replace(QLatin1String("%d"), QString::number(rows.size()));
    if (!m_context.questions->askYesNo(strings().strLAccept, question))
        return;
    if (m_fileSystemView)
        deleteFromDisk(rows);
    else
        deleteFromArchive(rows);
}

void MainWindow::deleteFromDisk(const QList<ViewRow *> &rows)
{
    QStringList names;
    for (ViewRow *row : rows)
        names << row->name;
    // The trash keeps them: the user can take them back.
    const QStringList stayed =
        moveEntriesToTrash(excludeTrailingBackslashes(m_currentFolder), names);
    // Any names that could not be moved are listed in one notice. The view is refreshed in both
    // cases, so it shows what actually moved.
    if (!stayed.isEmpty())
        showErrorNotice(tr("Not moved to the trash: %1").arg(stayed.join(QLatin1String(", "))));
    refreshFileSystemView();
}

void MainWindow::deleteFromArchive(const QList<ViewRow *> &rows)
{
    const QString folder = folderPathText(currentFolderText().trimmed());
    engine::DeleteRequest request;
    request.archive = m_archivePath;
    request.folder = folder;
    request.password = m_archivePassword;
    request.nameCodePage = m_nameCodePage;
    QStringList files;
    QStringList folders;
    for (ViewRow *row : rows) {
        request.names << (row->isFolder ? row->name + QStringLiteral("/*") : row->name);
        (row->isFolder ? folders : files) << ArchiveModel::childPath(folder, row->name);
    }
    // The job runs to completion inside exec(), and the busy indicator covers exactly that time.
    engine::DeleteJob job(std::move(request), *m_context.questions);
    setBusyIndicatorVisible(true);
    job.exec();
    setBusyIndicatorVisible(false);
    // The password is kept even after a failure, so a password typed during this job serves the
    // next operation.
    m_archivePassword = job.password();
    // A delete that did not complete left the archive as it was; so stays the listing.
    if (job.outcome() != engine::JobOutcome::Succeeded)
        return;
    // On success, the model is updated in place rather than the archive being listed again. The
    // stored date is taken from the file the delete just rewrote.
    archive.removeEntries(files, folders);
    archive.setArchiveDate(fileModifiedDate(m_archivePath));
    fillView(currentFolderText(), false, -1, -1);
}

// Opens an inline editor over the current row's name cell. Folders can't be renamed, and a row
// scrolled out of sight is refused.
void MainWindow::renameCommand()
{
    if (refusesChangeToInnerArchive())
        return;
    const QModelIndex current = grid->currentIndex();
    const ViewRow *row = current.isValid() ? view.row(current.row()) : nullptr;
    if (!row) {
        showNotice(strings().strlNoSelArchive, 1000);
        return;
    }
    if (row->isFolder) {
        showNotice(strings().strlNoRenameFolder, 1000);
        return;
    }
    const QRect rect = grid->visualRect(current.siblingAtColumn(0));
    if (!rect.isValid() || !grid->viewport()->rect().intersects(rect)) {
        showNotice(strings().strlNoSelArchive, 1000);
        return;
    }
    // The old name is kept so that applyRename still has it when Enter is pressed.
    m_renamingName = row->name;
    edRename->setText(row->name);
    // The editor is as wide as the name plus eight spaces, which leaves room to type a longer
    // name.
    const int width = grid->fontMetrics().horizontalAdvance(row->name + QString(8, u' '));
    edRename->setGeometry(rect.left(), rect.top(), width, rect.height());
    edRename->show();
    edRename->setFocus();
    edRename->selectAll();
}

// Handles events for the rename editor. Escape cancels, Return or Enter applies, and losing focus
// hides the editor without renaming. Returning true consumes the key.
bool MainWindow::renameEditEvent(QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        edRename->hide();
        // Returning false lets the editor handle its own focus-out as well.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        edRename->hide();
        grid->setFocus();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The text is read before the editor is hidden. Hiding moves focus away, which sends
        // another FocusOut that only hides the editor again.
        const QString newName = edRename->text();
        edRename->hide();
        grid->setFocus();
        applyRename(m_renamingName, newName);
        return true;
    }
    return false;
}

void MainWindow::applyRename(const QString &oldName, const QString &newName)
{
    if (m_fileSystemView)
        renameOnDisk(oldName, newName);
    else
        renameInArchive(oldName, newName);
}

void MainWindow::renameOnDisk(const QString &oldName, const QString &newName)
{
    QString error;
    // renameEntryOnDisk calls this when the new name is already taken; a "no" gives the Declined
    // result.
    const auto askReplace = [this](const QString &existing) {
        return m_context.questions->askYesNo(strings().strLAccept,
                                             tr("%1 already exists. Replace it?").arg(existing));
    };
    const DiskRenameResult result = renameEntryOnDisk(excludeTrailingBackslashes(m_currentFolder),
                                                      oldName, newName, askReplace, &error);
    // Renamed refreshes the view and selects the new name. SourceMissing only refreshes, because
    // the listing was out of date. Unchanged and Declined do nothing.
    switch (result) {
    case DiskRenameResult::Renamed:
        refreshFileSystemView();
        focusRowNamed(newName);
        return;
    case DiskRenameResult::InvalidName:
        showErrorNotice(tr("The name %1 cannot be used.").arg(newName));
        return;
    case DiskRenameResult::TargetExists:
        showErrorNotice(tr("%1 already exists.").arg(newName));
        return;
    case DiskRenameResult::Failed:
        showErrorNotice(error);
        return;
    case DiskRenameResult::SourceMissing:
        refreshFileSystemView();
        return;
    case DiskRenameResult::Unchanged:
    case DiskRenameResult::Declined:
        return;
    }
}

void MainWindow::renameInArchive(const QString &oldName, const QString &newName)
{
    const QString folder = folderPathText(currentFolderText().trimmed());
    engine::RenameRequest request;
    request.archive = m_archivePath;
    request.folder = folder;
    request.oldName = oldName;
    request.newName = newName;
    request.password = m_archivePassword;
    request.workFolder = m_context.workingFolder;
    request.nameCodePage = m_nameCodePage;
    engine::RenameJob job(std::move(request), *m_context.questions);
    // When the job reports that the name would not change, nothing runs.
    if (!job.changesName())
        return;
    // Two entries of one path could not both be extracted.
    if (archive.holdsName(folder, newName)) {
        showErrorNotice(tr("%1 already exists.").arg(newName));
        return;
    }
    setBusyIndicatorVisible(true);
    job.exec();
    setBusyIndicatorVisible(false);
    m_archivePassword = job.password();
    if (job.outcome() != engine::JobOutcome::Succeeded)
        return;
    // As in deleteFromArchive, the model is updated in place and the stored date is taken again
    // from the archive file.
    archive.renameFile(ArchiveModel::childPath(folder, oldName), newName);
    archive.setArchiveDate(fileModifiedDate(m_archivePath));
    fillView(currentFolderText(), false, -1, -1);
    focusRowNamed(newName);
}

void MainWindow::focusRowNamed(const QString &name)
{
    // rowOfName gives a negative row when no row has that name, and the current row is then left
    // as it was.
    const int row = view.rowOfName(name);
    if (row >= 0)
        grid->setCurrentIndex(gridModel->index(row, 0));
}

} // namespace bc
