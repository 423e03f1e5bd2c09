#pragma once

#include "core/engine/engine_table.h"
#include "core/engine/jobs/archive_job.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace bc::engine {

enum class CommentAction
{
    Read,
    Write,
};

// The archive comment to read, or to write.
struct CommentRequest
{
    QString archive;
    CommentAction action = CommentAction::Read;
    // Write: the new comment, and whether it differs from what was shown (edited or
    // loaded from a file). An unchanged comment is not written.
    QString text;
    bool changed = false;
    QString password;   // empty: none known yet
    QString workFolder; // the private working folder; empty: privateUserTmpDir()
    // Where the console archiver lives; empty: the program's own folder.
    QString programFolder;
};

// Reads or writes an archive's comment through a comment file in the private working
// folder (UTF-8). Only the engine the table gives for comments has them (".arc"): for any
// other archive the job ends Cancelled and runs nothing. An encrypted archive answers a
// read with the strings table's message that its comments are not supported; a write
// that wants a password asks for it and runs again.
class CommentJob final : public ArchiveJob
{
    Q_OBJECT
public:
    CommentJob(CommentRequest request, Questions &questions, QObject *parent = nullptr);
    ~CommentJob() override;

    // No value: the archive's type has no comments.
    std::optional<Backend> backend() const { return m_backend; }
    // After a read that succeeded: the comment (empty when the archive has none), at most
    // its first MiB.
    const QString &comment() const { return m_comment; }

protected:
    void doStart() override;
    void attemptCompleted(BackendRun &run) override;

private:
    QString commentFile() const;

    const CommentRequest m_request;
    const std::optional<Backend> m_backend;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_comment;
};

// The text of a comment file: at most its first MiB (a comment is text for a window, not
// a way to fill the memory), decoded as UTF-8. No value when the file cannot be read.
std::optional<QString> readCommentFile(const QString &path);

} // namespace bc::engine
