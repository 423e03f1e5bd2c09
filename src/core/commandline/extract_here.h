#pragma once

#include "core/engine/jobs/archive_job.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace bc::engine {
class Questions;
}

namespace bc::commandline {

struct ExtractHereResult
{
    QString archive;
    QString folder; // the new folder holding the files; empty when none was kept
    engine::JobOutcome outcome = engine::JobOutcome::Cancelled;
};

// --extract-here without a window: every archive goes into a new folder beside it, named
// after it ("a.zip" -> "a", or "a (1)" when "a" exists: nothing that exists is merged
// into or overwritten). When everything in the archive sits in one folder, that folder's
// content is what the new folder holds, so the name is not doubled. The extraction is the
// extract job's, with its path safety; the only questions are the password and errors,
// through the caller's Questions.
class ExtractHere
{
public:
    // Runs a job to its end: the window shows it under its progress dialog (and may kill
    // it); the default waits in a local event loop.
    using JobRunner = std::function<void(engine::ArchiveJob &job, const QString &archive)>;

    explicit ExtractHere(engine::Questions &questions, JobRunner runJob = {});

    // Where the console archiver lives; empty: the program's own folder.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // Extracts the archives in order. A failed archive does not stop the others; a job
    // killed (the progress window's cancel) or cancel() stops the rest, which are reported
    // as cancelled.
    QList<ExtractHereResult> run(const QStringList &archives);
    ExtractHereResult extractOne(const QString &archive);

    // Kills the running job and starts no further archive.
    void cancel();

    // 0 when every archive was extracted, else 1 (2 when none was given).
    static int exitStatus(const QList<ExtractHereResult> &results);

private:
    void runJob(engine::ArchiveJob &job, const QString &archive);

    engine::Questions &m_questions;
    JobRunner m_runJob;
    QString m_programFolder;
    engine::ArchiveJob *m_current = nullptr;
    bool m_cancelled = false;
};

} // namespace bc::commandline
