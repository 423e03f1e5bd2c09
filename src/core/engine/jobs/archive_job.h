#pragma once

#include "core/engine/console/pack_info.h"

#include <QObject>
#include <QString>

namespace bc::engine {

class Questions;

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
    const console::TPackInfo &summary() const { return m_summary; }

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
    console::TPackInfo &mutableSummary() { return m_summary; }

    // The operation's own start and stop. doKill() must make the workers stop soon; the
    // job still ends through finish().
    virtual void doStart() = 0;
    virtual void doKill() = 0;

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
    Questions &m_questions;
    console::TPackInfo m_summary;
    QString m_errorText;
    QString m_password;
    JobOutcome m_outcome = JobOutcome::Cancelled;
    bool m_running = false;
    bool m_killed = false;
};

} // namespace bc::engine
