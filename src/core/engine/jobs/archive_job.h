#pragma once

#include "core/engine/console/pack_info.h"
#include "core/engine/names_encoding.h"

#include <QObject>
#include <QString>
#include <memory>

namespace bc::engine {

class Questions;
class BackendRun;

// How a job ended.
enum class JobOutcome
{
    Succeeded,
    Failed,    // the message says why; it has been shown through Questions already
    Cancelled, // killed, or the user declined a question; archive and destination unchanged
};

// One archive operation (list, test, extract, add, ...) run off the window thread. The
// window creates it with what it needs, connects to the signals, calls start() and only
// listens; questions go through the Questions given at construction. Lifecycle:
//
//   start() -> [progressChanged/fileChanged/sizeChanged/busy]* -> finished(outcome)
//
// kill() may come at any time; finished(Cancelled) follows once no worker writes any
// more. finished is emitted exactly once per start, on the thread that owns the job.
// A derived job's destructor kills what still runs and waits for its workers.
//
// A job runs its engine work as attempts (runAttempt): a BackendRun from the backend the
// engine table names. How an attempt ended decides the rest, the same for every job:
// killed -> Cancelled, a password wanted -> retryWithPassword, a failure -> Failed with
// its text shown as the engine shows it, given up -> Cancelled, done -> attemptCompleted.
class ArchiveJob : public QObject
{
    Q_OBJECT
public:
    explicit ArchiveJob(Questions &questions, QObject *parent = nullptr);
    ~ArchiveJob() override;

    // The password known before the first attempt (empty: none).
    void setPassword(const QString &password) { m_password = password; }
    // The password of the last attempt: what the window keeps for the next operation.
    const QString &password() const { return m_password; }

    void start();
    void kill();
    // Starts the job and waits in a local event loop until it has finished.
    JobOutcome exec();

    bool isRunning() const { return m_running; }
    bool wasKilled() const { return m_killed; }
    JobOutcome outcome() const { return m_outcome; }
    // Why it failed, as shown to the user.
    QString errorText() const { return m_errorText; }
    // What the information window shows after a test or an extraction.
    const console::OperationSummary &summary() const { return m_summary; }

signals:
    // Work done of total (both in the engine's own units; total 0: unknown).
    void progressChanged(qint64 done, qint64 total);
    // The progress window's file line and size line.
    void fileChanged(const QString &text);
    void sizeChanged(const QString &text);
    // The work runs but its amount is not known yet.
    void busy();
    void finished(bc::engine::JobOutcome outcome);

protected:
    Questions &questions() const { return m_questions; }
    console::OperationSummary &mutableSummary() { return m_summary; }

    // The operation's own start and stop. doKill() must make the workers stop soon; the
    // job still ends through finish(). By default it stops the running attempt.
    virtual void doStart() = 0;
    virtual void doKill();

    // Starts `run` as the job's attempt: its progress reaches the job's signals, its end
    // the shared ending above. `archive` names the archive in a password question.
    void runAttempt(std::unique_ptr<BackendRun> run, const QString &archive);
    BackendRun *attempt() const { return m_attempt.get(); }
    // The attempt did its work: the job's own completion. By default it succeeds.
    virtual void attemptCompleted(BackendRun &run);
    // Stops the attempts and waits for their workers; for a destructor that removes what
    // they write into. No signal of them reaches the job afterwards.
    void dropAttempts();

    // The attempt that runs stopped because the archive wants a password (or the given
    // one was wrong), and its workers have ended. Asks the user for it: with an answer
    // the job calls discardAttempt() and doStart() again, without one it ends cancelled.
    // The one "password given, run again" loop of every operation.
    void retryWithPassword(const QString &archive);
    // Removes what a stopped attempt wrote (its staging folder) before the next one.
    virtual void discardAttempt() {}

    // Ends the job; later calls are ignored. A failure's text is shown through
    // Questions::showError unless `shown` says the job showed it already.
    void finish(JobOutcome outcome, const QString &errorText = {}, bool shown = false);

private:
    void onAttemptEnded();

    Questions &m_questions;
    std::unique_ptr<BackendRun> m_attempt;
    // The attempt before: a retry starts inside its ended(), so it is kept until the next.
    std::unique_ptr<BackendRun> m_retired;
    QString m_attemptArchive;
    console::OperationSummary m_summary;
    QString m_errorText;
    QString m_password;
    JobOutcome m_outcome = JobOutcome::Cancelled;
    bool m_running = false;
    bool m_killed = false;
    // The kill came after the attempt had replaced the archive: the job did its work.
    bool m_killTooLate = false;
};

} // namespace bc::engine
