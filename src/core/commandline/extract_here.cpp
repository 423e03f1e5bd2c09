/*
 * Extracts each archive into a new folder beside it, without a window. A list job first reads the
 * entries and the password, makeNewFolder makes the folder, and an extract job then fills it.
 * runJob carries both jobs through the optional runner and turns a kill into m_cancelled. That
 * flag is shared with cancel() and stops every later job. ExtractHereQuestions wraps the caller's
 * Questions for both jobs, so a generic error is shown only when the jobs themselves showed none.
 */
#include "core/commandline/extract_here.h"

#include "core/commandline/command_line_texts.h"
#include "core/commandline/extract_here_plan.h"
#include "core/commandline/start_request.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/jobs/list_job.h"
#include "core/engine/questions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace bc::commandline {

using engine::JobOutcome;

namespace {

// Passes the caller's questions on, except that a conflict is never asked (the folder is
// new, so one can only come from the archive itself: the later entry gets a new name), and
// notes whether an error reached the user.
class ExtractHereQuestions final : public engine::Questions
{
public:
    explicit ExtractHereQuestions(engine::Questions &user) : m_user(user) {}

    bool errorShown = false;

    std::optional<QString> askPassword(const QString &archive) override
    {
        return m_user.askPassword(archive);
    }
    ConflictAnswer askConflict(const QString &, const QString &) override
    {
        return {ConflictChoice::Rename, true};
    }
    bool askYesNo(const QString &caption, const QString &text) override
    {
        return m_user.askYesNo(caption, text);
    }
    void showError(const QString &text) override
    {
        // Set before passing the error on; extractOne reads it to avoid a second, generic message
        // about the same archive.
        errorShown = true;
        m_user.showError(text);
    }
    void showNotice(const QString &text) override { m_user.showNotice(text); }

private:
    engine::Questions &m_user;
};

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ExtractHere::ExtractHere(engine::Questions &questions, JobRunner runJob)
    : m_questions(questions), m_runJob(std::move(runJob))
{}

void ExtractHere::runJob(engine::ArchiveJob &job, const QString &archive)
{
    if (m_cancelled)
        return; // never started: its outcome stays Cancelled
    bool ended = false;
    // Connected before the runner is called, so a job that finishes inside the runner is seen and
    // exec() is skipped.
    const QMetaObject::Connection watch =
        QObject::connect(&job, &engine::ArchiveJob::finished, [&ended] { ended = true; });
    m_current = &job;
    if (m_runJob)
        m_runJob(job, archive);
    // Waits for a job the runner left running, or runs one it never started.
    if (!ended)
        job.exec();
    QObject::disconnect(watch);
    // A kill, whether from cancel() or the runner's own progress window, stops every later
    // archive.
    if (job.wasKilled())
        m_cancelled = true;
    m_current = nullptr;
}

ExtractHereResult ExtractHere::extractOne(const QString &archive)
{
    ExtractHereResult result;
    result.archive = archive;
    // After a cancel the result keeps its default outcome, Cancelled, with no folder.
    if (m_cancelled)
        return result;
    ExtractHereQuestions questions(m_questions);
    // Returns a copy of the result marked Failed, after the message has gone through the wrapper,
    // so errorShown is set.
    auto fail = [&](const QString &text) {
        questions.showError(text);
        result.outcome = JobOutcome::Failed;
        return result;
    };
    if (!QFileInfo(archive).isFile())
        return fail(CommandLine::tr("The archive %1 does not exist.").arg(shown(archive)));

    engine::ListRequest listRequest;
    listRequest.archive = archive;
    engine::ListJob list(listRequest, questions);
    ListEntryBatch entries;
    // The list job may try more than once; clearing on each attempt keeps entries from an earlier
    // attempt out of the batch.
    QObject::connect(&list, &engine::ListJob::attemptStarted, [&entries] { entries.clear(); });
    QObject::connect(&list, &engine::ListJob::entriesFound,
                     [&entries](const ListEntryBatch &batch) { entries += batch; });
    runJob(list, archive);
    if (list.outcome() != JobOutcome::Succeeded) {
        result.outcome = list.outcome();
        // A cancelled listing shows nothing; a failed one shows the generic message only when the
        // job reported no error itself.
        if (result.outcome == JobOutcome::Failed && !questions.errorShown)
            questions.showError(
                CommandLine::tr("%1 is not an archive that can be read.").arg(shown(archive)));
        return result;
    }

    QString error;
    const QString folder =
        makeNewFolder(QFileInfo(archive).absolutePath(), folderNameFor(archive), &error);
    if (folder.isEmpty())
        return fail(error);

    engine::ExtractRequest request;
    request.archive = archive;
    request.password = list.password();
    request.destination = folder;
    // The destination was just made empty, so merging into it meets only what this extraction
    // writes.
    request.merge = true;
    request.pathMode = PathMode::FullPath;
    request.overwrite = OverwriteMode::Rename;
    // With entries "a/x" and "a/y" this is "a", so the new folder "a" holds x and y instead of a
    // second "a".
    request.innerFolder = singleTopFolder(entries);
    request.programFolder = m_programFolder;
    engine::ExtractJob extract(request, questions);
    runJob(extract, archive);
    result.outcome = extract.outcome();
    if (result.outcome == JobOutcome::Succeeded) {
        result.folder = folder;
    } else {
        // The job leaves the destination as it found it: the empty folder made here.
        if (::rmdir(QFile::encodeName(folder).constData()) != 0)
            result.folder = folder;
        if (result.outcome == JobOutcome::Failed && !questions.errorShown)
            questions.showError(CommandLine::tr("%1 could not be extracted.").arg(shown(archive)));
    }
    return result;
}

QList<ExtractHereResult> ExtractHere::run(const QStringList &archives)
{
    QList<ExtractHereResult> results;
    // A failure does not stop the loop; after a cancel, each remaining archive returns at once as
    // Cancelled.
    for (const QString &archive : archives)
        results << extractOne(archive);
    return results;
}

void ExtractHere::cancel()
{
    m_cancelled = true;
    // m_current is set only while runJob runs a job, so the kill reaches that job, and the flag
    // stops the ones after it.
    if (m_current)
        m_current->kill();
}

int ExtractHere::exitStatus(const QList<ExtractHereResult> &results)
{
    // No archives is a usage error; any archive that did not succeed, a cancelled one included,
    // makes the run fail.
    if (results.isEmpty())
        return kExitUsage;
    for (const ExtractHereResult &result : results)
        if (result.outcome != JobOutcome::Succeeded)
            return kExitFailure;
    return kExitSuccess;
}

} // namespace bc::commandline
