/*
 * Runs an archive operation as attempts, each a BackendRun whose signals are relayed to the job
 * and whose end onAttemptEnded turns into completion, a password retry, failure or cancellation.
 * start() resets the per-run state and calls the derived doStart(), which either calls
 * runAttempt() or finishes at once. finish() is the single exit: it sets the outcome, shows a
 * failure's text through Questions unless it was already shown, and emits finished. The kill flag
 * makes any later result Cancelled, except when m_killTooLate records that the killed run had
 * already replaced the archive.
 */
#include "core/engine/jobs/archive_job.h"

#include "core/engine/backend_run.h"
#include "core/engine/questions.h"

#include <QEventLoop>

namespace bc::engine {

ArchiveJob::ArchiveJob(Questions &questions, QObject *parent)
    : QObject(parent), m_questions(questions)
{}

ArchiveJob::~ArchiveJob()
{
    dropAttempts();
}

void ArchiveJob::start()
{
    // A start while running is ignored.
    if (m_running)
        return;
    m_running = true;
    m_killed = false;
    m_killTooLate = false;
    m_errorText.clear();
    m_summary = console::OperationSummary();
    doStart();
}

void ArchiveJob::kill()
{
    // Only the first kill of a run reaches doKill.
    if (!m_running || m_killed)
        return;
    m_killed = true;
    doKill();
}

void ArchiveJob::retryWithPassword(const QString &archive)
{
    if (!m_running)
        return;
    // A kill that came before the question ends the job without asking.
    if (m_killed) {
        finish(JobOutcome::Cancelled);
        return;
    }
    const std::optional<QString> answer = m_questions.askPassword(archive);
    // A cancel pressed while the question was open ends the job as well.
    if (!answer || m_killed) {
        finish(JobOutcome::Cancelled);
        return;
    }
    m_password = *answer;
    // The summary and what the last attempt wrote are cleared, so the next attempt starts like a
    // first one; m_killed stays as it is.
    m_summary = console::OperationSummary();
    discardAttempt();
    doStart();
}

void ArchiveJob::doKill()
{
    if (m_attempt)
        m_attempt->stop();
}

void ArchiveJob::runAttempt(std::unique_ptr<BackendRun> run, const QString &archive)
{
    // The previous attempt is kept in m_retired rather than destroyed, since this may run inside
    // its ended(). The attempt retired before it is disconnected and freed by the assignment.
    if (m_retired)
        m_retired->disconnect(this);
    m_retired = std::move(m_attempt);
    m_attempt = std::move(run);
    m_attemptArchive = archive;
    BackendRun *current = m_attempt.get();
    connect(current, &BackendRun::progressChanged, this, &ArchiveJob::progressChanged);
    connect(current, &BackendRun::fileChanged, this, &ArchiveJob::fileChanged);
    connect(current, &BackendRun::sizeChanged, this, &ArchiveJob::sizeChanged);
    connect(current, &BackendRun::busy, this, &ArchiveJob::busy);
    connect(current, &BackendRun::notice, this,
            [this](const QString &text) { m_questions.showNotice(text); });
    connect(current, &BackendRun::warning, this,
            [this](const QString &text) { m_questions.showError(text); });
    connect(current, &BackendRun::ended, this, &ArchiveJob::onAttemptEnded);
    // Every signal is connected before the run starts, so those it emits from start() reach the
    // job.
    current->start();
}

void ArchiveJob::attemptCompleted(BackendRun &)
{
    finish(JobOutcome::Succeeded);
}

void ArchiveJob::dropAttempts()
{
    // Both attempts are disconnected before they stop, so nothing they emit while winding down
    // reaches the job.
    for (std::unique_ptr<BackendRun> *run : {&m_attempt, &m_retired}) {
        if (!*run)
            continue;
        (*run)->disconnect(this);
        (*run)->stop();
        run->reset(); // waits for its workers
    }
}

void ArchiveJob::onAttemptEnded()
{
    BackendRun *run = m_attempt.get();
    // Ends of any other run, such as a retired attempt, are ignored.
    if (!run || sender() != run)
        return;
    // A prompt or a failure still in the output of a killed run asks and says nothing.
    if (m_killed) {
        // Example: a kill that arrives after an add run has completed writing the archive sets
        // m_killTooLate. The switch then reaches attemptCompleted, and finish keeps Succeeded.
        const bool replaced =
            run->result() == BackendRun::Result::Completed && run->writesArchive();
        if (!replaced) {
            finish(JobOutcome::Cancelled);
            return;
        }
        // Saying "cancelled" would hide that the archive has changed.
        m_killTooLate = true;
    }
    switch (run->result()) {
    case BackendRun::Result::PasswordNeeded:
        retryWithPassword(m_attemptArchive);
        return;
    case BackendRun::Result::Failed:
        switch (run->failureDisplay()) {
        case FailureDisplay::Box:
            finish(JobOutcome::Failed, run->failureText());
            return;
        case FailureDisplay::Notice:
            m_questions.showNotice(run->failureText());
            finish(JobOutcome::Failed, run->failureText(), true);
            return;
        case FailureDisplay::Told:
            finish(JobOutcome::Failed, run->failureText(), true);
            return;
        }
        return;
    case BackendRun::Result::Incomplete:
        // Only a stop ends an engine without a result.
        finish(JobOutcome::Cancelled);
        return;
    case BackendRun::Result::Completed:
        attemptCompleted(*run);
        return;
    }
}

JobOutcome ArchiveJob::exec()
{
    QEventLoop loop;
    connect(this, &ArchiveJob::finished, &loop, &QEventLoop::quit);
    start();
    // start() may finish synchronously, as CommentJob does with nothing to run. finished has then
    // been emitted already and no loop is entered.
    if (m_running)
        loop.exec();
    return m_outcome;
}

void ArchiveJob::finish(JobOutcome outcome, const QString &errorText, bool shown)
{
    if (!m_running)
        return;
    m_running = false;
    // What a killed run reports on its way down is the kill's doing, not a failure.
    m_outcome = m_killed && !m_killTooLate ? JobOutcome::Cancelled : outcome;
    // Only a failure keeps its text; Succeeded and Cancelled clear it.
    m_errorText = m_outcome == JobOutcome::Failed ? errorText : QString();
    if (m_outcome == JobOutcome::Failed && !shown && !m_errorText.isEmpty())
        m_questions.showError(m_errorText);
    emit finished(m_outcome);
}

} // namespace bc::engine
