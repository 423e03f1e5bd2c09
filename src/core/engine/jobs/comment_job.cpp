/*
 * Reads or writes an archive's comment by running the comment backend against a UTF-8 file in a
 * temporary folder under the private working folder. doStart makes that folder and, for a write,
 * fills the file before the attempt runs. attemptCompleted reads the file back after a read. The
 * folder is made again on each start, including a password retry, and released when the job
 * finishes, whatever the outcome.
 */
#include "core/engine/jobs/comment_job.h"

#include "core/engine/archive_backend.h"
#include "core/settings/working_paths.h"

#include <QFile>

namespace bc::engine {

CommentJob::CommentJob(CommentRequest request, Questions &questions, QObject *parent)
    : ArchiveJob(questions, parent), m_request(std::move(request)),
      m_backend(backendFor(ArchiveOperation::Comment, m_request.archive))
{
    setPassword(m_request.password);
    // The comment file goes with the end, whatever it is.
    connect(this, &ArchiveJob::finished, this, [this] { m_work.reset(); });
}

CommentJob::~CommentJob()
{
    dropAttempts();
}

QString CommentJob::commentFile() const
{
    // Valid only while m_work is set, which is between a start and the job's end.
    return m_work->filePath(QStringLiteral("comment.txt"));
}

void CommentJob::doStart()
{
    m_comment.clear();
    const bool writes = m_request.action == CommentAction::Write;
    // An unchanged write on a type with comments ends Succeeded; any read or write on a type
    // without them ends Cancelled.
    if (!m_backend || (writes && !m_request.changed)) {
        // No comments for this type, or nothing new to write: nothing runs.
        finish(writes && m_backend ? JobOutcome::Succeeded : JobOutcome::Cancelled);
        return;
    }
    // The comment may be private: it passes through a folder only this user can enter.
    const QString base =
        m_request.workFolder.isEmpty() ? privateUserTmpDir() : m_request.workFolder;
    // The folder of an earlier attempt, such as before a password retry, is released before a new
    // one is made.
    m_work.reset();
    if (ensureViewFolder(base))
        m_work =
            std::make_unique<QTemporaryDir>(viewFolder(base) + QStringLiteral("/comment-XXXXXX"));
    // Failing to prepare the view folder, or to create the temporary folder, ends the job Failed.
    if (!m_work || !m_work->isValid()) {
        finish(JobOutcome::Failed, tr("Cannot open file %1").arg(viewFolder(base)));
        return;
    }
    if (writes) {
        QFile file(commentFile());
        // The text is written as UTF-8, the encoding readCommentFile decodes.
        if (!file.open(QIODevice::WriteOnly) || file.write(m_request.text.toUtf8()) < 0 ||
            !file.flush()) {
            finish(JobOutcome::Failed, tr("Cannot open file %1").arg(commentFile()));
            return;
        }
    }
    const CommentOrder order{m_request.archive, commentFile(), password(), m_request.programFolder};
    std::unique_ptr<ArchiveBackend> backend = makeBackend(*m_backend);
    // The read and the write take the same order, with the comment file as the comment's target or
    // source.
    runAttempt(writes ? backend->writeComment(order) : backend->readComment(order),
               m_request.archive);
}

void CommentJob::attemptCompleted(BackendRun &)
{
    // No file: the archive has no comment.
    if (m_request.action == CommentAction::Read)
        m_comment = readCommentFile(commentFile()).value_or(QString());
    // The folder is released at once; the reset in the finished handler then finds nothing left.
    m_work.reset();
    finish(JobOutcome::Succeeded);
}

std::optional<QString> readCommentFile(const QString &path)
{
    // 1 << 20 is 1048576 bytes. A longer file is cut there, and fromUtf8 replaces a sequence cut
    // at the end.
    constexpr qint64 kMaxCommentBytes = 1 << 20;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.read(kMaxCommentBytes));
}

} // namespace bc::engine
