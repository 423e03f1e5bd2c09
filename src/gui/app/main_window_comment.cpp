// The Comment command and the comment panel under the grid.
#include "gui/app/main_window.h"

#include "core/engine/jobs/comment_job.h"
#include "core/settings/strings.h"
#include "core/util/archive_types.h"
#include "core/util/path_utils.h"
#include "gui/comment/comment_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace bc {

void MainWindow::commentCommand()
{
    QString target;
    if (m_fileSystemView) {
        const QList<ViewRow *> rows = selectedRows();
        if (rows.size() != 1) {
            showNotice(strings().strlNoSelArchive, 1000);
            return;
        }
        if (!rows.first()->isFolder && isArchByExt(rows.first()->name))
            target = joinPath(folderPathText(ed->text()), rows.first()->name);
    } else {
        if (refusesChangeToInnerArchive())
            return;
        target = m_archivePath;
    }
    if (target.isEmpty()) {
        showNotice(strings().strlSelNoArchive, 1000);
        return;
    }
    m_archivePassword.clear();

    engine::CommentRequest request;
    request.archive = target;
    request.workFolder = m_context.workingFolder;
    engine::CommentJob job(std::move(request), *m_context.questions);
    setBusyIndicatorVisible(true);
    const engine::JobOutcome outcome = job.exec();
    setBusyIndicatorVisible(false);
    // Cancelled: this type has no comments; Failed: the job has told the user why.
    if (outcome != engine::JobOutcome::Succeeded)
        return;
    QString password = m_archivePassword;
    const QString comment = m_commentDialog->editComment(target, job.comment(), password);
    if (!m_fileSystemView && target == m_archivePath)
        m_archivePassword = password;
    showComment(comment);
}

void MainWindow::readCommentForPanel(const QString &archive)
{
    dropCommentRead();
    engine::CommentRequest request;
    request.archive = archive;
    request.workFolder = m_context.workingFolder;
    // The user asked to open the archive, not for its comment: an encrypted archive,
    // which has none to show, only leaves the panel hidden.
    m_commentRead = std::make_unique<engine::CommentJob>(std::move(request), m_quietQuestions);
    connect(m_commentRead.get(), &engine::ArchiveJob::finished, this,
            [this, archive](engine::JobOutcome outcome) {
                if (outcome == engine::JobOutcome::Succeeded && !m_fileSystemView &&
                    archive == m_archivePath)
                    showComment(m_commentRead->comment());
            });
    m_commentRead->start();
}

void MainWindow::dropCommentRead()
{
    if (!m_commentRead)
        return;
    m_commentRead->disconnect(this);
    m_commentRead->kill();
    // It may be inside one of its own signals.
    m_commentRead.release()->deleteLater();
}

void MainWindow::showComment(const QString &comment)
{
    memo->setPlainText(comment);
    updateCommentPanel();
}

void MainWindow::updateCommentPanel()
{
    const bool shown = options().showComment && !m_fileSystemView && !memo->document()->isEmpty();
    pnlCommentCaption->setVisible(shown);
    memo->setVisible(shown);
}

} // namespace bc
