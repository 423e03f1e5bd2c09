#pragma once

#include "core/engine/console/console_command.h"
#include "core/engine/console/utf8_chunk_decoder.h"

#include <QString>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>

namespace bc::console {

// Runs one command line of the console archiver as a child process and hands everything
// the child writes to standard output and standard error to its owner:
// - the child runs in its own process group with one pipe for both streams and
//   /dev/null as standard input, so a question it asks never waits for an answer;
// - chunks of at most 1024 bytes, decoded as UTF-8, go to the output callback on the
//   thread that created the runner, one at a time and in order; the reading thread waits
//   until the callback returns;
// - when the output ends (end of file, or kill()) the end callback runs once on the reading
//   thread, after the last output callback has returned;
// - the child then has `childWaitMs` to end before its whole group is killed;
// - a command's secret (its password) reaches the child only through a pipe inherited as
//   kSecretDescriptor, written and closed before the child starts; the child inherits no
//   other descriptor of ours;
// - a command line that cannot be started gives no output and one end callback at once.
// The owner must not destroy the runner inside one of its callbacks (use deleteLater or
// freeOnTerminate). Destroying a running runner kills the child without an end callback.
class ConsoleProcess final : public QThread
{
    Q_OBJECT
public:
    using OutputCallback = std::function<void(const QString &msg)>;
    using EndCallback = std::function<void()>;

    static constexpr int kDefaultChildWaitMs = 10000;
    static constexpr qsizetype kChunkBytes = 1024;

    // Starts the child and the reading thread at once. With freeOnTerminate the runner
    // deletes itself (deleteLater on its owner's thread) when it has ended; keep a
    // QPointer to it then.
    ConsoleProcess(const ConsoleCommand &command, OutputCallback callback, EndCallback endcall,
                   bool freeOnTerminate, int childWaitMs = kDefaultChildWaitMs,
                   QObject *parent = nullptr);
    // A line without a secret.
    ConsoleProcess(const QString &commandline, OutputCallback callback, EndCallback endcall,
                   bool freeOnTerminate, int childWaitMs = kDefaultChildWaitMs,
                   QObject *parent = nullptr);
    ~ConsoleProcess() override;

    // Ends the child and its group; the output ends and the end callback still runs.
    // Any thread, any time, also after the child has ended.
    void kill();

    // Waits until the runner has ended, up to timeoutMs (-1: no limit). On the owner's
    // thread it keeps delivering the runner's output and other pending events meanwhile,
    // so waiting there cannot deadlock. False on timeout.
    bool waitForEnd(int timeoutMs = -1);

    bool childStarted() const { return childPid > 0; }
    // The child's exit status once the runner has ended (see waitForEnd); -1 while it runs,
    // and when it was killed, died of a signal or never started.
    int exitCode() const { return exitStatus.load(); }
    pid_t processId() const { return childPid; }
    int childWaitMs() const { return waitMs; }

protected:
    void run() override;

private:
    void startChild(const ConsoleCommand &command);
    void deliver(const QString &text);
    void servePending();
    void waitForChildOrTimeout();
    void endChild();

    OutputCallback outputCallback;
    EndCallback endCallback;
    const int waitMs;
    Utf8ChunkDecoder decoder;

    int readFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    pid_t childPid = -1;

    std::mutex processMutex; // guards childReaped against kill() from other threads
    bool childReaped = false;
    std::atomic<bool> killed{false};
    std::atomic<int> exitStatus{-1};

    std::mutex deliveryMutex;
    std::condition_variable deliveryChanged;
    std::optional<QString> pending;
    bool serving = false;
    bool failed = false; // an output callback threw
    bool closing = false;
    bool runEnded = false;
};

} // namespace bc::console
