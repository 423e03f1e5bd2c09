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

void MainWindow::openSelectedArchive()
{
    const QList<ViewRow *> rows = selectedRows();
    if (rows.size() > 1) {
        showNotice(strings().strlNeedXXX, 1500);
        return;
    }
    if (rows.isEmpty()) {
        showNotice(strings().strlNoSelArchive, 1000);
        return;
    }
    if (!m_fileSystemView || rows.first()->isFolder)
        return;
    openRowAsArchive(*rows.first());
}

void MainWindow::openRowAsArchive(const ViewRow &row)
{
    const QString name = row.name;
    m_currentFolder = folderPathText(ed->text());
    m_previousFileSystemView = m_fileSystemView;
    m_previousRoot = ed->text();
    m_archivePassword.clear();
    m_restoreSelectId = row.id;
    const QModelIndex top = grid->indexAt(QPoint(5, 5));
    m_restoreTopId = top.isValid() ? view.row(top.row())->id : -1;
    openArchive(m_currentFolder, name, true);
}

// By value: the names often belong to a grid row, and starting a listing clears the rows.
void MainWindow::openArchive(QString dir, QString archName, bool showComment)
{
    endOuterArchiveChain();
    listArchive(dir, archName, showComment, QString());
}

void MainWindow::listArchive(const QString &dir, const QString &archName, bool showComment,
                             const QString &password)
{
    const QString path = joinPath(folderPathText(dir), archName);
    forgetNamesEncoding();
    m_consoleArchive =
        engine::backendFor(engine::ArchiveOperation::List, archName) == engine::Backend::Console;
    m_showCommentAfterListing = showComment;
    startListJob(path, password);
    setWindowTitle(kProgramName + QStringLiteral(" - ") + archName);
    showModeMenus(m_fileSystemView);
}

bool MainWindow::isListing() const
{
    return m_listJob && m_listJob->isRunning();
}

void MainWindow::startListJob(const QString &archive, const QString &password)
{
    if (m_listJob) {
        // Given up: a half-read archive must not show. It may be inside one of its own
        // signals, so it goes once control is back in the event loop.
        m_listJob->disconnect(this);
        m_listJob->kill();
        m_listJob.release()->deleteLater();
    }
    m_archivePath = archive;
    dropCommentRead();
    memo->clear();
    updateCommentPanel();
    btnBackStep->setEnabled(false);
    m_listingFailed = false;
    if (m_consoleArchive)
        ed->clear();
    else
        sBarText->setText(archive);
    m_listJob = std::make_unique<engine::ListJob>(
        engine::ListRequest{archive, password, m_nameCodePage}, *m_context.questions);
    connect(m_listJob.get(), &engine::ListJob::namesEncodingFound, this,
            &MainWindow::onNamesEncodingFound);
    connect(m_listJob.get(), &engine::ListJob::attemptStarted, this,
            &MainWindow::onListAttemptStarted);
    connect(m_listJob.get(), &engine::ListJob::entriesFound, this, &MainWindow::onListEntries);
    connect(m_listJob.get(), &engine::ArchiveJob::finished, this, &MainWindow::onListFinished);
    m_listJob->start();
}

void MainWindow::onListAttemptStarted()
{
    archive.startListing(fileModifiedDate(m_archivePath));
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
    m_archivePassword = m_listJob->password();
    if (outcome != engine::JobOutcome::Succeeded)
        m_listingFailed = true;
    if (m_listingFailed && !m_returningTo && !m_outerArchives.empty()) {
        // An inner archive that did not open (or was left at its password): its listing
        // cleared the outer one's entries, so the outer archive is read again.
        returnToOuterArchive();
        return;
    }
    if (m_listingFailed && m_returningTo) {
        // The outer archive itself no longer opens: back to the folder on disk.
        m_returningTo.reset();
        m_previousFileSystemView = true;
        m_previousRoot = folderPathText(m_currentFolder);
    }
    if (m_listingFailed) {
        ed->setText(m_previousRoot);
        m_fileSystemView = m_previousFileSystemView;
        fillView(m_previousRoot, m_previousFileSystemView, m_restoreSelectId, m_restoreTopId);
    } else {
        m_previousFileSystemView = m_fileSystemView;
        m_previousRoot = ed->text();
        ed->clear();
        m_fileSystemView = false;
        if (const std::optional<OuterArchive> outer = std::exchange(m_returningTo, std::nullopt)) {
            ed->setText(outer->folder);
            fillView(outer->folder, false, -1, -1);
            focusRowNamed(outer->innerName);
            // Back at the outermost archive: a later failed listing goes back to disk.
            if (m_outerArchives.empty()) {
                m_previousFileSystemView = true;
                m_previousRoot = folderPathText(m_currentFolder);
            }
        } else {
            fillView(QString(), false, -1, -1);
        }
        // Only ".arc" archives have comments; the job knows which types do.
        if (m_showCommentAfterListing)
            readCommentForPanel(m_archivePath);
    }
    showModeMenus(m_fileSystemView);
    updateCaption();
    activateWindow();
}

void MainWindow::testCommand()
{
    if (!m_fileSystemView) {
        const QFileInfo archivePath(m_archivePath);
        m_test->testArchive(archivePath.absolutePath(), archivePath.fileName(), m_archivePassword);
        return;
    }
    const OwningList<ViewRow> files = selectedEntries(SelectionFilter::OnlyFiles, false);
    if (files.empty()) {
        showNotice(strings().strlNoSelArchive, 1000);
        return;
    }
    const QString name = files.front()->name;
    if (!isArchByExt(name)) {
        showErrorNotice(strings().strlFileNoArchive);
        return;
    }
    m_test->testArchive(ed->text(), name, QString());
}

} // namespace bc
