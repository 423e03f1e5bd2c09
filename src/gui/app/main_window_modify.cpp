// Changing what the window shows: the Delete command in both views.
#include "gui/app/main_window.h"

#include "core/browse/disk_changes.h"
#include "core/engine/jobs/delete_job.h"
#include "core/engine/questions.h"
#include "core/settings/strings.h"
#include "core/util/path_utils.h"

#include <QLineEdit>

namespace bc {

void MainWindow::DeleteFileArchExecute()
{
    QList<PFilesFlat> rows = selectedRows();
    rows.removeIf([](PFilesFlat row) { return row->Name == QLatin1String(".."); });
    if (rows.isEmpty()) {
        SayInCenter(strings().strlNoSelArchive, 800);
        return;
    }
    QString question = strings().strLDelSel;
    question.replace(QLatin1String("%d"), QString::number(rows.size()));
    if (!m_context.questions->askYesNo(strings().strLAccept, question))
        return;
    if (fMode)
        deleteFromDisk(rows);
    else
        deleteFromArchive(rows);
}

void MainWindow::deleteFromDisk(const QList<PFilesFlat> &rows)
{
    QStringList names;
    for (PFilesFlat row : rows)
        names << row->Name;
    // The trash keeps them: the user can take them back.
    const QStringList stayed = moveEntriesToTrash(ExcludeTrailingBackslashes(fDirectory), names);
    if (!stayed.isEmpty())
        SayErrorInCenter(tr("Not moved to the trash: %1").arg(stayed.join(QLatin1String(", "))));
    refreshFileSystemView();
}

void MainWindow::deleteFromArchive(const QList<PFilesFlat> &rows)
{
    const QString folder = FolderPathText(currentFolderText().trimmed());
    engine::DeleteRequest request;
    request.archive = fArcname;
    request.folder = folder;
    request.password = fPassword;
    QStringList files;
    QStringList folders;
    for (PFilesFlat row : rows) {
        request.names << (row->isFolder ? row->Name + QStringLiteral("/*") : row->Name);
        (row->isFolder ? folders : files) << ArchiveModel::childPath(folder, row->Name);
    }
    engine::DeleteJob job(std::move(request), *m_context.questions);
    RoundTimerVisible(true);
    job.exec();
    RoundTimerVisible(false);
    fPassword = job.password();
    // A delete that did not complete left the archive as it was; so stays the listing.
    if (job.outcome() != engine::JobOutcome::Succeeded)
        return;
    archive.removeEntries(files, folders);
    archive.setArchiveDate(FileModifiedDate(fArcname));
    FillView(currentFolderText(), false, -1, -1);
}

} // namespace bc
