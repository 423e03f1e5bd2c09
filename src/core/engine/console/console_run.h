#pragma once

#include "core/engine/console/console_command.h"
#include "core/engine/console/console_run_sink.h"
#include "core/engine/console/error_line_catcher.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace bc::console {
class ConsoleProcess;
}

namespace bc::engine {

// One run of the console archiver inside a job. The job hands every output chunk to its
// parser (which reports through sink()), and hears what the parser found as signals.
// The archiver's last "ERROR:" line is kept for the message. All signals arrive on the
// thread that owns the run; ended() comes once per start, after the last output.
class ConsoleRun : public QObject, private console::ConsoleRunSink
{
    Q_OBJECT
public:
    using OutputParser = std::function<void(const QString &chunk)>;

    explicit ConsoleRun(QObject *parent = nullptr);
    ~ConsoleRun() override;

    // Where the job's parser reports; re-emitted as the signals below.
    console::ConsoleRunSink &sink() { return *this; }

    void start(const console::ConsoleCommand &command, OutputParser parser);
    // Ends the child; ended() still follows.
    void kill();
    bool isRunning() const { return m_running; }
    // The archiver's exit status after ended(); -1 when it was killed or never started.
    int exitCode() const { return m_exitCode; }
    const QString &lastErrorLine() const { return m_errors.lastError(); }

signals:
    void percentChanged(int percent);
    void fileChanged(const QString &text);
    void sizeChanged(const QString &text);
    void busy();
    void passwordRequested();
    void notArchive();
    void errorReported(bc::console::ArchiveError kind);
    void entryListed(const bc::console::ListEntry &entry);
    void ended();

private:
    void setProgress(int percent) override { emit percentChanged(percent); }
    void setFileLabel(const QString &text) override { emit fileChanged(text); }
    void setSizeLabel(const QString &text) override { emit sizeChanged(text); }
    void promptDetected() override { emit passwordRequested(); }
    void notArchiveDetected() override { emit notArchive(); }
    void errorLine(console::ArchiveError kind) override { emit errorReported(kind); }
    void busyStart() override { emit busy(); }
    void listEntry(const console::ListEntry &entry) override { emit entryListed(entry); }

    void onRunnerEnded();

    QPointer<console::ConsoleProcess> m_runner;
    console::ErrorLineCatcher m_errors;
    OutputParser m_parser;
    int m_exitCode = -1;
    bool m_running = false;
};

} // namespace bc::engine
