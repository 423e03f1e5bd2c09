#include "core/engine/console/console_run.h"

#include "core/engine/console/exec_thread.h"

namespace bc::engine {

ConsoleRun::ConsoleRun(QObject *parent) : QObject(parent) {}

ConsoleRun::~ConsoleRun()
{
    // Destroying a running runner kills the child without calling back.
    delete m_runner.data();
}

void ConsoleRun::start(const console::ConsoleCommand &command, OutputParser parser)
{
    delete m_runner.data();
    m_parser = std::move(parser);
    m_errors.reset();
    m_exitCode = -1;
    m_running = true;
    QPointer<ConsoleRun> self(this);
    m_runner = new console::ConsoleProcess(
        command,
        [this](const QString &chunk) {
            // The error line first: a parser that reports it finds it kept already.
            m_errors.handleChunk(chunk);
            if (m_parser)
                m_parser(chunk);
        },
        // On the reading thread: only a queued call back home.
        [self] {
            if (self)
                QMetaObject::invokeMethod(self.data(), &ConsoleRun::onRunnerEnded,
                                          Qt::QueuedConnection);
        },
        false);
}

void ConsoleRun::kill()
{
    if (m_runner)
        m_runner->kill();
}

void ConsoleRun::onRunnerEnded()
{
    if (!m_running || !m_runner)
        return;
    // The end callback runs after the last output; the child is reaped shortly after.
    m_runner->waitForEnd();
    m_exitCode = m_runner->exitCode();
    m_runner->deleteLater();
    m_runner = nullptr;
    m_running = false;
    emit ended();
}

} // namespace bc::engine
