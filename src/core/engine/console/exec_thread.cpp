#include "core/engine/console/exec_thread.h"

#include "core/engine/console/command_line_split.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace bc::console {

namespace {

using namespace std::chrono_literals;

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The child gets a clean signal state: nothing blocked, and the signals a GUI may ignore
// (a broken pipe above all) back at their defaults.
bool prepareAttributes(posix_spawnattr_t &attributes)
{
    if (posix_spawnattr_init(&attributes) != 0)
        return false;
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, signal);
    // Its own process group, so that kill() reaches everything the child starts.
    const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    return posix_spawnattr_setflags(&attributes, flags) == 0 &&
           posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
           posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
           posix_spawnattr_setsigdefault(&attributes, &defaults) == 0;
}

// Everything above the child's own descriptors is closed in the child, whatever a library of
// ours may have opened without close-on-exec.
bool closeTheRest(posix_spawn_file_actions_t &actions, int from)
{
#if defined(__GLIBC__) && __GLIBC_PREREQ(2, 34)
    return posix_spawn_file_actions_addclosefrom_np(&actions, from) == 0;
#else
    Q_UNUSED(actions);
    Q_UNUSED(from);
    return true;
#endif
}

// The secret waits in a pipe whose read end the child inherits; the whole secret is in the
// pipe and the write end closed before the child starts, so the child reads to end of file
// and nothing of ours can block on it.
struct SecretPipe
{
    int readEnd = -1;

    SecretPipe() = default;
    SecretPipe(const SecretPipe &) = delete;
    SecretPipe &operator=(const SecretPipe &) = delete;
    ~SecretPipe() { closeFd(readEnd); }

    bool fill(const QString &secret)
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        // Kept clear of the descriptors the child's actions write (0 to kSecretDescriptor),
        // so no earlier action replaces it.
        readEnd = ::fcntl(ends[0], F_DUPFD_CLOEXEC, kSecretDescriptor + 1);
        ::close(ends[0]);
        QByteArray bytes = secret.toUtf8();
        bool written = readEnd >= 0;
        for (qsizetype at = 0; written && at < bytes.size();) {
            const ssize_t count =
                ::write(ends[1], bytes.constData() + at, size_t(bytes.size() - at));
            if (count < 0 && errno == EINTR)
                continue;
            written = count > 0;
            at += count > 0 ? count : 0;
        }
        std::fill(bytes.begin(), bytes.end(), '\0');
        ::close(ends[1]);
        if (!written)
            closeFd(readEnd);
        if (readEnd >= 0) {
            // The child's copy blocks like any ordinary input.
            const int flags = ::fcntl(readEnd, F_GETFL);
            ::fcntl(readEnd, F_SETFL, flags & ~O_NONBLOCK);
        }
        return readEnd >= 0;
    }
};

} // namespace

ConsoleProcess::ConsoleProcess(const ConsoleCommand &command, OutputCallback callback,
                               EndCallback endcall, bool freeOnTerminate, int childWaitMs,
                               QObject *parent)
    : QThread(parent), outputCallback(std::move(callback)), endCallback(std::move(endcall)),
      waitMs(qMax(0, childWaitMs))
{
    if (freeOnTerminate)
        connect(this, &QThread::finished, this, &QObject::deleteLater);
    startChild(command);
    start();
}

ConsoleProcess::ConsoleProcess(const QString &commandline, OutputCallback callback,
                               EndCallback endcall, bool freeOnTerminate, int childWaitMs,
                               QObject *parent)
    : ConsoleProcess(ConsoleCommand{commandline, {}}, std::move(callback), std::move(endcall),
                     freeOnTerminate, childWaitMs, parent)
{}

ConsoleProcess::~ConsoleProcess()
{
    {
        std::lock_guard lock(deliveryMutex);
        closing = true;
    }
    deliveryChanged.notify_all();
    kill();
    wait();
}

void ConsoleProcess::startChild(const ConsoleCommand &command)
{
    const QStringList arguments = splitCommandLine(command.line);
    if (arguments.isEmpty() || arguments.front().isEmpty())
        return;
    SecretPipe secret;
    if (!command.secret.isEmpty() && !secret.fill(command.secret))
        return;

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) == 0) {
        wakeRead = wake[0];
        wakeWrite = wake[1];
    }
    // Close-on-exec everywhere: only the child's own standard streams are inherited.
    int output[2];
    if (::pipe2(output, O_CLOEXEC) != 0)
        return;

    std::vector<QByteArray> encoded;
    encoded.reserve(size_t(arguments.size()));
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int result = posix_spawn_file_actions_init(&actions);
    if (result == 0) {
        // No terminal of ours reaches the child: a question it asks ends at end of input
        // instead of waiting for an answer nobody can type.
        if (posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) !=
                0 ||
            posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO) != 0 ||
            posix_spawn_file_actions_adddup2(&actions, output[1], STDERR_FILENO) != 0 ||
            (secret.readEnd >= 0 &&
             posix_spawn_file_actions_adddup2(&actions, secret.readEnd, kSecretDescriptor) != 0) ||
            !closeTheRest(actions,
                          secret.readEnd >= 0 ? kSecretDescriptor + 1 : STDERR_FILENO + 1) ||
            !prepareAttributes(attributes)) {
            result = -1;
        } else {
            pid_t pid = -1;
            result = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
            if (result == 0)
                childPid = pid;
            posix_spawnattr_destroy(&attributes);
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    // The pipe reports end of file once the child and everything it started have closed
    // their copies; ours must not keep it open.
    ::close(output[1]);
    if (childPid > 0)
        readFd = output[0];
    else
        ::close(output[0]);
}

void ConsoleProcess::run()
{
    bool callbackFailed = false;
    if (readFd >= 0) {
        char buffer[kChunkBytes];
        while (!killed.load()) {
            pollfd fds[2] = {{readFd, POLLIN, 0}, {wakeRead, POLLIN, 0}};
            const int ready = ::poll(fds, wakeRead >= 0 ? 2 : 1, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (wakeRead >= 0 && fds[1].revents != 0)
                break;
            const ssize_t count = ::read(readFd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            const QString text = decoder.decode(buffer, count);
            if (!text.isEmpty())
                deliver(text);
            std::lock_guard lock(deliveryMutex);
            if (closing || failed) {
                callbackFailed = failed;
                break;
            }
        }
        if (!killed.load() && !callbackFailed) {
            const QString tail = decoder.finish();
            if (!tail.isEmpty())
                deliver(tail);
        }
    }

    bool suppressed = false;
    {
        std::lock_guard lock(deliveryMutex);
        suppressed = closing || failed;
    }
    if (!suppressed && endCallback) {
        try {
            endCallback();
        } catch (...) {
            qWarning("console runner: the end notification failed");
        }
    }

    waitForChildOrTimeout();
    endChild();
    {
        std::lock_guard lock(deliveryMutex);
        runEnded = true;
    }
    deliveryChanged.notify_all();
}

void ConsoleProcess::deliver(const QString &text)
{
    {
        std::lock_guard lock(deliveryMutex);
        if (closing || failed)
            return;
        pending = text;
    }
    deliveryChanged.notify_all();
    QMetaObject::invokeMethod(
        this, [this] { servePending(); }, Qt::QueuedConnection);
    std::unique_lock lock(deliveryMutex);
    deliveryChanged.wait(lock, [this] { return !pending || closing; });
}

void ConsoleProcess::servePending()
{
    QString text;
    {
        std::lock_guard lock(deliveryMutex);
        if (!pending || serving || closing)
            return;
        text = *pending;
        serving = true;
    }
    bool ok = true;
    try {
        if (outputCallback)
            outputCallback(text);
    } catch (...) {
        // Nothing may escape into the event loop: the run ends as if killed, without an
        // end notification, as a failed delivery always has.
        qWarning("console runner: the output notification failed");
        ok = false;
    }
    {
        std::lock_guard lock(deliveryMutex);
        pending.reset();
        serving = false;
        if (!ok)
            failed = true;
    }
    deliveryChanged.notify_all();
    if (!ok)
        kill();
}

void ConsoleProcess::waitForChildOrTimeout()
{
    if (childPid <= 0)
        return;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        siginfo_t info{};
        // WNOWAIT leaves the child a zombie: its id (and its group's) cannot be reused
        // before endChild() reaps it.
        const int result = ::waitid(P_PID, id_t(childPid), &info, WEXITED | WNOHANG | WNOWAIT);
        if (result == 0 && info.si_pid == childPid)
            return;
        if (result < 0 && errno != EINTR)
            return;
        if (deadline.hasExpired())
            return;
        std::unique_lock lock(deliveryMutex);
        const auto slice = std::min<std::chrono::milliseconds>(
            10ms, std::chrono::milliseconds(deadline.remainingTime()));
        if (deliveryChanged.wait_for(lock, slice, [this] { return closing; }))
            return;
    }
}

void ConsoleProcess::endChild()
{
    std::lock_guard lock(processMutex);
    if (childPid > 0 && !childReaped) {
        // A child that has ended is a zombie by now: the kill does not touch it and its own
        // status is what waitpid reports.
        ::kill(-childPid, SIGKILL);
        ::kill(childPid, SIGKILL);
        int status = 0;
        pid_t reaped = -1;
        while ((reaped = ::waitpid(childPid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (reaped == childPid && WIFEXITED(status))
            exitStatus.store(WEXITSTATUS(status));
        childReaped = true;
    }
    closeFd(readFd);
    closeFd(wakeRead);
    closeFd(wakeWrite);
}

void ConsoleProcess::kill()
{
    killed.store(true);
    std::lock_guard lock(processMutex);
    if (childPid > 0 && !childReaped) {
        ::kill(-childPid, SIGKILL);
        ::kill(childPid, SIGKILL);
    }
    if (wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    }
}

bool ConsoleProcess::waitForEnd(int timeoutMs)
{
    const QDeadlineTimer deadline =
        timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    if (QThread::currentThread() != thread())
        return wait(deadline);

    for (;;) {
        servePending();
        {
            std::lock_guard lock(deliveryMutex);
            if (runEnded)
                break;
        }
        // End notifications may call back into this thread with blocking calls.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        std::unique_lock lock(deliveryMutex);
        if (runEnded)
            break;
        if (deadline.hasExpired())
            return false;
        deliveryChanged.wait_for(lock, 5ms, [this] { return runEnded || (pending && !serving); });
    }
    return wait(deadline);
}

} // namespace bc::console
