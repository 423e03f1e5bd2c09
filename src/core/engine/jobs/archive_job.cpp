#include "core/engine/jobs/archive_job.h"

#include "core/engine/questions.h"

#include <QEventLoop>

namespace bc::engine {

ArchiveJob::ArchiveJob(Questions &questions, QObject *parent)
    : QObject(parent), m_questions(questions)
{}

ArchiveJob::~ArchiveJob() = default;

void ArchiveJob::start()
{
    if (m_running)
        return;
    m_running = true;
    m_killed = false;
    m_errorText.clear();
    m_summary = console::TPackInfo();
    doStart();
}

void ArchiveJob::kill()
{
    if (!m_running || m_killed)
        return;
    m_killed = true;
    doKill();
}

void ArchiveJob::retryWithPassword(const QString &archive)
{
    if (!m_running)
        return;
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
    m_summary = console::TPackInfo();
    discardAttempt();
    doStart();
}

JobOutcome ArchiveJob::exec()
{
    QEventLoop loop;
    connect(this, &ArchiveJob::finished, &loop, &QEventLoop::quit);
    start();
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
    m_outcome = m_killed ? JobOutcome::Cancelled : outcome;
    m_errorText = m_outcome == JobOutcome::Failed ? errorText : QString();
    if (m_outcome == JobOutcome::Failed && !shown && !m_errorText.isEmpty())
        m_questions.showError(m_errorText);
    emit finished(m_outcome);
}

} // namespace bc::engine
