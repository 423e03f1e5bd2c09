/*
 * Holds the lifecycle every engine attempt shares: start() clears the previous outcome and calls
 * doStart(), the stopping reasons call stopWorkers(), and end() emits ended() once until the next
 * start().
 */
#include "core/engine/backend_run.h"

namespace bc::engine {

BackendRun::BackendRun(QObject *parent) : QObject(parent) {}

BackendRun::~BackendRun() = default;

void BackendRun::start()
{
    // Ignored while running, so doStart() cannot run twice before end().
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    m_result = Result::Incomplete;
    m_failureText.clear();
    m_summary.reset();
    doStart();
}

void BackendRun::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    stopWorkers();
}

void BackendRun::needPassword()
{
    if (!m_running || m_stopping || m_result != Result::Incomplete)
        return;
    m_result = Result::PasswordNeeded;
    m_stopping = true;
    emit passwordNeeded();
    stopWorkers();
}

void BackendRun::fail(const QString &text, FailureDisplay display)
{
    // A completed run may still fail in its last step (a file it could not put back).
    const bool completed = m_result == Result::Completed;
    // Passes only for a running run that is either still Incomplete and not stopping, or
    // Completed; a password, an earlier failure or a plain stop() keeps its place.
    if (!m_running || (m_stopping && !completed) || (m_result != Result::Incomplete && !completed))
        return;
    m_result = Result::Failed;
    m_failureText = text;
    m_display = display;
    m_stopping = true;
    emit failed(text, display);
    stopWorkers();
}

void BackendRun::complete()
{
    if (m_running && m_result == Result::Incomplete)
        m_result = Result::Completed;
}

void BackendRun::end()
{
    if (!m_running)
        return;
    m_running = false;
    emit ended();
}

} // namespace bc::engine
