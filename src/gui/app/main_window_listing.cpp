// Opening an archive: the main window starts a list job and stores what it finds.
#include "gui/app/main_window.h"

#include "core/engine/engine_table.h"
#include "core/engine/jobs/list_job.h"
#include "core/settings/strings.h"
#include "core/settings/working_paths.h"
#include "core/util/archive_types.h"
#include "core/util/path_utils.h"
#include "core/util/temp_names.h"
#include "gui/browse/grid_model.h"
#include "gui/integrity/test_dialog.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace bc {

void MainWindow::OpenSingleArchExecute()
{
    const QList<PFilesFlat> rows = selectedRows();
    if (rows.size() > 1) {
        SayInCenter(strings().strlNeedXXX, 1500);
        return;
    }
    if (rows.isEmpty()) {
        SayInCenter(strings().strlNoSelArchive, 1000);
        return;
    }
    if (!fMode || rows.first()->isFolder)
        return;
    openRowAsArchive(*rows.first());
}

void MainWindow::openRowAsArchive(const TFilesFlat &row)
{
    const QString name = row.Name;
    fDirectory = FolderPathText(ed->text());
    OldFS = fMode;
    OldRoot = ed->text();
    fPassword.clear();
    fArchID = row.id;
    const QModelIndex top = grid->indexAt(QPoint(5, 5));
    fTopNodeID = top.isValid() ? view.row(top.row())->id : -1;
    OpenAnyArch(fDirectory, name, true);
}

// By value: the names often belong to a grid row, and starting a listing clears the rows.
void MainWindow::OpenAnyArch(QString dir, QString archName, bool)
{
    const QString path = JoinPath(FolderPathText(dir), archName);
    // Comments of .arc archives are read once the comment commands exist.
    fArc = engine::backendFor(engine::ArchiveOperation::List, archName) == engine::Backend::Console;
    startListJob(path);
    setWindowTitle(kProgramName + QStringLiteral(" - ") + archName);
    ShowModeMenus(fMode);
}

bool MainWindow::isListing() const
{
    return m_listJob && m_listJob->isRunning();
}

void MainWindow::startListJob(const QString &archive)
{
    if (m_listJob) {
        // Given up: a half-read archive must not show. It may be inside one of its own
        // signals, so it goes once control is back in the event loop.
        m_listJob->disconnect(this);
        m_listJob->kill();
        m_listJob.release()->deleteLater();
    }
    fArcname = archive;
    memo->clear();
    fMemoCommentFile =
        MakeUniqueTempName(QStringLiteral("1.txt"), viewFolder(m_context.workingFolder));
    btnBackStep->setEnabled(false);
    fError = false;
    if (fArc)
        ed->clear();
    else
        sBarText->setText(archive);
    m_listJob = std::make_unique<engine::ListJob>(engine::ListRequest{archive, QString()},
                                                  *m_context.questions);
    connect(m_listJob.get(), &engine::ListJob::attemptStarted, this,
            &MainWindow::onListAttemptStarted);
    connect(m_listJob.get(), &engine::ListJob::entriesFound, this, &MainWindow::onListEntries);
    connect(m_listJob.get(), &engine::ArchiveJob::finished, this, &MainWindow::onListFinished);
    m_listJob->start();
}

void MainWindow::onListAttemptStarted()
{
    archive.startListing(FileModifiedDate(fArcname));
    // Entries of the old view point into the model just cleared.
    gridModel->reset([this] { view.clear(); });
}

void MainWindow::onListEntries(const ListEntryBatch &batch)
{
    for (const console::ListEntry &entry : batch)
        addListEntry(archive, entry);
}

void MainWindow::onListFinished(engine::JobOutcome outcome)
{
    // The password the archive opened with serves the next operation on it.
    fPassword = m_listJob->password();
    if (outcome != engine::JobOutcome::Succeeded)
        fError = true;
    if (fError) {
        ed->setText(OldRoot);
        fMode = OldFS;
        FillView(OldRoot, OldFS, fArchID, fTopNodeID);
    } else {
        OldFS = fMode;
        OldRoot = ed->text();
        ed->clear();
        fMode = false;
        FillView(QString(), false, -1, -1);
    }
    ShowModeMenus(fMode);
    updateCaption();
    activateWindow();
}

void MainWindow::TestArchExecute()
{
    if (!fMode) {
        const QFileInfo archivePath(fArcname);
        m_test->testArchive(archivePath.absolutePath(), archivePath.fileName(), fPassword);
        return;
    }
    const OwningList<TFilesFlat> files = GetSelectedFileList(TSelectCase::OnlyFiles, false);
    if (files.empty()) {
        SayInCenter(strings().strlNoSelArchive, 1000);
        return;
    }
    const QString name = files.front()->Name;
    if (!IsArchByExt(name)) {
        SayErrorInCenter(strings().strlFileNoArchive);
        return;
    }
    m_test->testArchive(ed->text(), name, QString());
}

} // namespace bc
