// The console runner against real child processes: small scripts and, when built, arc.
#include "core/engine/console/command_line_split.h"
#include "core/engine/console/exec_thread.h"
#include "core/engine/console/line_splitter.h"

#include <QtTest>

#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

using namespace bc::console;

namespace {

// Everything one run reports, in the order it happened.
struct RunLog
{
    std::mutex mutex;
    QStringList chunks;
    // Keeps the interleaving of both notifications so a test can check that the end comes after
    // the last chunk, as fullChunkDeliveredWhole does.
    QStringList events; // "chunk" / "end"
    int ends = 0;
    // Each of these flags is only ever set to true, on a notification that arrived on the wrong
    // thread, so one stray call is enough to fail the check.
    bool outputOffMainThread = false;
    bool endOnMainThread = false;
    // Restarted by the end notification, so elapsed() later tells how long after the end the
    // runner went on before waitForEnd returned.
    QElapsedTimer sinceEnd;

    // The returned callback captures this, so the log must outlive the runner; each test declares
    // the log before the runner, so the runner is destroyed first.
    ConsoleProcess::OutputCallback output()
    {
        return [this](const QString &text) {
            std::lock_guard lock(mutex);
            // qApp->thread() is the thread that created the application object, the one running
            // the test slots.
            if (QThread::currentThread() != qApp->thread())
                outputOffMainThread = true;
            chunks.append(text);
            events.append("chunk");
        };
    }
    ConsoleProcess::EndCallback end()
    {
        return [this] {
            std::lock_guard lock(mutex);
            if (QThread::currentThread() == qApp->thread())
                endOnMainThread = true;
            ++ends;
            events.append("end");
            sinceEnd.start();
        };
    }
};

// True while the process exists and is not a zombie.
bool isAlive(qint64 pid)
{
    // Reads the kernel's status line for the pid; once the process has been reaped the file no
    // longer exists and the open fails.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name sits in parentheses and may itself hold blanks or ')', so the last ')' is
    // searched for; the state letter follows ") ". Example: in "123 (sh) S 1", close is 7 and
    // index 9 holds 'S'.
    const qsizetype close = text.lastIndexOf(')');
    // A zombie ('Z') or dead ('X') entry counts as gone, just like a missing file.
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' &&
           text.at(close + 2) != 'X';
}

bool waitUntilGone(qint64 pid)
{
    // Polls up to 200 times with 10 ms pauses, about two seconds, because a group kill or a reap
    // lands some time after the call that caused it.
    for (int i = 0; i < 200 && isAlive(pid); ++i)
        QThread::msleep(10);
    return !isAlive(pid);
}

} // namespace

// Each private slot is one test; QtTest calls init() before every one, so each test writes its
// scripts into a new temporary directory.
class TestConsoleExecThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fullChunkDeliveredWhole();
    void lineSplitOverTwoChunks();
    void characterSplitOverTwoChunks();
    void zeroByteEndsItsChunk();
    void killBeforeAnyOutput();
    void killFromOutputEndsWholeGroup();
    void cannotStart_data();
    void cannotStart();
    void childThatKeepsRunningIsEndedAfterTheWait();
    void childThatEndsDuringTheWaitIsNotWaitedFor();
    void defaultWaitIsTenSeconds();
    void failingOutputCallbackEndsTheRun();
    void destroyingARunningRunner();
    void freeOnTerminate();
    void endCallbackMayCallTheOwnerWhileItWaits();
    void runsTheArchiver();
    void childReadsNothingFromOurInput();
    void secretArrivesOnItsDescriptorOnly_data();
    void secretArrivesOnItsDescriptorOnly();
    void secretTooLargeIsNotStarted();
    void exitStatusOfTheChild_data();
    void exitStatusOfTheChild();

private:
    QString script(const QString &name, const QString &body);
    QString payload(const QString &name, const QByteArray &bytes);
    QString command(const QString &program, const QStringList &arguments = {});

    // Replaced in init(), which deletes the previous directory and its scripts.
    std::unique_ptr<QTemporaryDir> dir;
};

void TestConsoleExecThread::init()
{
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
}

// Writes body as a /bin/sh script readable, writable and executable by the owner only, and returns
// its path, or an empty string if the file cannot be created.
QString TestConsoleExecThread::script(const QString &name, const QString &body)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The trailing newline ends the last command line of the body.
    file.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Writes the bytes unchanged and without an execute bit; cannotStart uses this to get a file that
// exists but cannot be run.
QString TestConsoleExecThread::payload(const QString &name, const QByteArray &bytes)
{
    const QString path = dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(bytes);
    return path;
}

// Joins program and arguments into the single command line the runner takes, quoting each piece so
// that temporary paths with blanks survive the split.
QString TestConsoleExecThread::command(const QString &program, const QStringList &arguments)
{
    QString line = quoteArgument(program);
    for (const QString &argument : arguments)
        line += ' ' + quoteArgument(argument);
    return line;
}

void TestConsoleExecThread::fullChunkDeliveredWhole()
{
    // One write of 1500 bytes: the first read takes at most 1024 of them.
    const QString data = payload("out.txt", QByteArray(1500, 'a'));
    const QString cat = script("cat.sh", "exec cat \"$1\"");
    RunLog log;
    // The last argument false keeps the runner owned by this frame; freeOnTerminate passes true
    // instead.
    ConsoleProcess runner(command(cat, {data}), log.output(), log.end(), false);
    QVERIFY(runner.childStarted());
    QVERIFY(runner.waitForEnd(10000));
    // 1500 bytes with reads of at most 1024 give a chunk of 1024 and one of 1500 − 1024 = 476,
    // each delivered whole.
    QCOMPARE(log.chunks, (QStringList{QString(1024, 'a'), QString(476, 'a')}));
    QCOMPARE(log.events, (QStringList{"chunk", "chunk", "end"}));
    // Output is expected on the application thread, inside waitForEnd, and the end notification on
    // another thread.
    QVERIFY(!log.outputOffMainThread);
    QVERIFY(!log.endOnMainThread);
}

void TestConsoleExecThread::lineSplitOverTwoChunks()
{
    // The script writes the rest of the line only once the first part was delivered.
    const QString go = dir->filePath("go");
    // The script loops until the flag file exists, and the output callback creates it, so the
    // second printf can only follow delivery of the first chunk.
    const QString writer = script("split.sh", "printf 'Tested 1 fi'\n"
                                              "while [ ! -e \"$1\" ]; do sleep 0.02; done\n"
                                              "printf 'le, 5 bytes\\r\\nrest'");
    RunLog log;
    bool released = false;
    ConsoleProcess runner(
        command(writer, {go}),
        [&](const QString &text) {
            log.output()(text);
            QFile flag(go);
            // open() with WriteOnly creates the flag file; the || keeps released true on any later
            // chunk.
            released = flag.open(QIODevice::WriteOnly) || released;
        },
        log.end(), false);
    QVERIFY(runner.waitForEnd(10000));
    QVERIFY(released);
    QCOMPARE(log.chunks, (QStringList{"Tested 1 fi", "le, 5 bytes\r\nrest"}));
    // Feeding both chunks through a LineSplitter rejoins "Tested 1 fi" and "le, 5 bytes\r\n" into
    // one line; "rest" has no line end and is never taken.
    LineSplitter lines;
    QStringList taken;
    for (const QString &chunk : log.chunks) {
        lines.append(chunk);
        taken += lines.takeLines();
    }
    QCOMPARE(taken, QStringList{"Tested 1 file, 5 bytes"});
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::characterSplitOverTwoChunks()
{
    // The 1024th byte is the first half of a two-byte character.
    const QString data =
        payload("utf8.txt", QByteArray(1023, 'a') + QString::fromUtf8("Жb €").toUtf8());
    const QString cat = script("cat.sh", "exec cat \"$1\"");
    RunLog log;
    ConsoleProcess runner(command(cat, {data}), log.output(), log.end(), false);
    QVERIFY(runner.waitForEnd(10000));
    // The first read of 1024 bytes ends inside the two-byte character, so the expected split shows
    // its first byte held back and decoded with the next chunk instead of the first one.
    QCOMPARE(log.chunks, (QStringList{QString(1023, 'a'), QString::fromUtf8("Жb €")}));
}

void TestConsoleExecThread::zeroByteEndsItsChunk()
{
    // 9 bytes: the zero at index 3 cuts the read; only "abc" is delivered, and "def\r\n" behind it
    // is not.
    const QString data = payload("zero.txt", QByteArray("abc\0def\r\n", 9));
    const QString cat = script("cat.sh", "exec cat \"$1\"");
    RunLog log;
    ConsoleProcess runner(command(cat, {data}), log.output(), log.end(), false);
    QVERIFY(runner.waitForEnd(10000));
    QCOMPARE(log.chunks, QStringList{"abc"});
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::killBeforeAnyOutput()
{
    const QString late = script("late.sh", "sleep 20; echo late");
    RunLog log;
    QElapsedTimer timer;
    timer.start();
    ConsoleProcess runner(command(late), log.output(), log.end(), false);
    // Kills right after the start; the 20 s sleep must not hold up the end, which the 10 s bound
    // checks.
    runner.kill();
    QVERIFY(runner.waitForEnd(10000));
    QVERIFY(timer.elapsed() < 10000);
    QVERIFY(log.chunks.isEmpty());
    QCOMPARE(log.ends, 1);
    runner.kill(); // after the end: nothing happens
}

void TestConsoleExecThread::killFromOutputEndsWholeGroup()
{
    // The grandchild keeps the pipe open: only a kill of the whole group ends the output.
    const QString pidFile = dir->filePath("grandchild.pid");
    const QString parent =
        script("group.sh", "sleep 30 &\necho $! > \"$1\"\necho started\nwait\necho never");
    RunLog log;
    // Set only after construction; the lambda reads it when output arrives, which the test expects
    // inside waitForEnd, after the assignment.
    ConsoleProcess *self = nullptr;
    ConsoleProcess runner(
        command(parent, {pidFile}),
        [&](const QString &text) {
            log.output()(text);
            self->kill();
        },
        log.end(), false);
    self = &runner;
    QVERIFY(runner.waitForEnd(10000));
    QCOMPARE(log.chunks, QStringList{"started\n"});
    QCOMPARE(log.ends, 1);
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    // The script wrote the background sleep's pid into the file; it must disappear too, since it
    // holds the output pipe open.
    const qint64 grandchild = pid.readAll().trimmed().toLongLong();
    QVERIFY(grandchild > 0);
    QVERIFY(waitUntilGone(grandchild));
    // processId() is still readable after the end, and that process must be gone.
    QVERIFY(!isAlive(runner.processId()));
}

void TestConsoleExecThread::cannotStart_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("missing program") << R"("/nonexistent/brindlecap/arc" l "/tmp/a.arc")";
    // A null string marks the row whose file can only be written once init() has made the
    // directory.
    QTest::newRow("not executable") << QString(); // filled in the test
    QTest::newRow("empty command line") << "   ";
}

void TestConsoleExecThread::cannotStart()
{
    QFETCH(QString, commandLine);
    // isNull() separates this row from "   ", which is empty of words but not null.
    if (commandLine.isNull())
        commandLine = command(payload("plain.txt", "echo hi\n"));
    RunLog log;
    ConsoleProcess runner(commandLine, log.output(), log.end(), false);
    // Even without a child, the end notification comes exactly once and waitForEnd returns true.
    QVERIFY(!runner.childStarted());
    QVERIFY(runner.waitForEnd(5000));
    QVERIFY(log.chunks.isEmpty());
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::childThatKeepsRunningIsEndedAfterTheWait()
{
    const QString pidFile = dir->filePath("sleeper.pid");
    const QString quiet = script(
        "quiet.sh", "sleep 30 >/dev/null 2>&1 &\necho $! > \"$1\"\necho bye\nexec >&- 2>&-\nwait");
    RunLog log;
    // The sixth argument sets the wait after the end notification to 400 ms instead of the
    // default.
    ConsoleProcess runner(command(quiet, {pidFile}), log.output(), log.end(), false, 400);
    QCOMPARE(runner.childWaitMs(), 400);
    QVERIFY(runner.waitForEnd(15000));
    qint64 waited = 0;
    {
        std::lock_guard lock(log.mutex);
        waited = log.sinceEnd.elapsed();
    }
    QCOMPARE(log.chunks, QStringList{"bye\n"});
    QCOMPARE(log.ends, 1);
    // The child had its full wait after the end notification before it was ended.
    QVERIFY2(waited >= 350, qPrintable(QString::number(waited)));
    QVERIFY(!isAlive(runner.processId()));
    QFile pid(pidFile);
    QVERIFY(pid.open(QIODevice::ReadOnly));
    // The background sleep, started as a child of the script, must also be ended.
    QVERIFY(waitUntilGone(pid.readAll().trimmed().toLongLong()));
}

void TestConsoleExecThread::childThatEndsDuringTheWaitIsNotWaitedFor()
{
    const QString brief = script("brief.sh", "exec >&- 2>&-\nsleep 0.2");
    RunLog log;
    ConsoleProcess runner(command(brief), log.output(), log.end(), false);
    QCOMPARE(runner.childWaitMs(), ConsoleProcess::kDefaultChildWaitMs);
    QVERIFY(runner.waitForEnd(7000)); // well before the 10 s wait would run out
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::defaultWaitIsTenSeconds()
{
    // Empty callbacks are accepted; the run still ends within the bound.
    ConsoleProcess runner(command("/bin/true"), {}, {}, false);
    QCOMPARE(runner.childWaitMs(), 10000);
    QVERIFY(runner.waitForEnd(10000));
}

void TestConsoleExecThread::failingOutputCallbackEndsTheRun()
{
    const QString talker = script("talker.sh", "echo one\nsleep 30\necho two");
    // Registered before the runner exists because the warning is printed as soon as the callback
    // throws.
    QTest::ignoreMessage(QtWarningMsg, "console runner: the output notification failed");
    RunLog log;
    ConsoleProcess runner(
        command(talker),
        [&](const QString &text) {
            log.output()(text);
            throw std::runtime_error("handler failed");
        },
        log.end(), false);
    QVERIFY(runner.waitForEnd(10000));
    QCOMPARE(log.chunks, QStringList{"one\n"});
    // After the throwing callback, no end notification follows, and the child, which would
    // otherwise sleep 30 s, is gone.
    QCOMPARE(log.ends, 0);
    QVERIFY(!isAlive(runner.processId()));
}

void TestConsoleExecThread::destroyingARunningRunner()
{
    const QString sleeper = script("sleeper.sh", "echo hi\nsleep 30");
    RunLog log;
    qint64 pid = 0;
    QElapsedTimer timer;
    timer.start();
    {
        ConsoleProcess runner(command(sleeper), log.output(), log.end(), false);
        // Read inside the scope because the runner no longer exists below it.
        pid = runner.processId();
        QVERIFY(pid > 0);
    }
    // The destructor returns well before the 30 s sleep would, sends no end notification and
    // leaves no child behind.
    QVERIFY(timer.elapsed() < 10000);
    QCOMPARE(log.ends, 0);
    QVERIFY(!isAlive(pid));
}

void TestConsoleExecThread::freeOnTerminate()
{
    RunLog log;
    QPointer<ConsoleProcess> runner =
        new ConsoleProcess(command(script("hi.sh", "echo hi")), log.output(), log.end(), true);
    QTRY_VERIFY_WITH_TIMEOUT(runner.isNull(), 10000);
    QCOMPARE(log.chunks, QStringList{"hi\n"});
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::endCallbackMayCallTheOwnerWhileItWaits()
{
    // An end notification that makes a blocking call to the owner's thread while the owner
    // waits there, as the test operation's does.
    QObject owner;
    bool ownerCalled = false;
    ConsoleProcess runner(
        command(script("hi.sh", "echo hi")), {},
        [&] {
            // The end callback blocks until the owner's thread runs the lambda; that thread is
            // inside waitForEnd, so the test passes only if waitForEnd services queued calls
            // rather than deadlocking.
            QMetaObject::invokeMethod(
                &owner, [&] { ownerCalled = true; }, Qt::BlockingQueuedConnection);
        },
        false);
    QVERIFY(runner.waitForEnd(10000));
    QVERIFY(ownerCalled);
}

void TestConsoleExecThread::runsTheArchiver()
{
    // BC_ARC names the built archiver; without it the test is skipped.
    const QString arc = qEnvironmentVariable("BC_ARC");
    if (arc.isEmpty())
        QSKIP("arc is not built in this tree");
    RunLog log;
    ConsoleProcess runner(command(arc, {"--version"}), log.output(), log.end(), false);
    QVERIFY(runner.childStarted());
    QVERIFY(runner.waitForEnd(10000));
    // Only checks that some non-blank text came back, not its wording.
    QVERIFY(!log.chunks.join(QString()).trimmed().isEmpty());
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::childReadsNothingFromOurInput()
{
    // Our own input holds an answer; the child must not see it (a terminal would make a
    // question of the archiver wait for typing).
    int answer[2];
    QCOMPARE(::pipe(answer), 0);
    // The write end is closed after the 6 bytes, so a reader of our input gets "typed" and then
    // end of file.
    QCOMPARE(::write(answer[1], "typed\n", 6), ssize_t(6));
    ::close(answer[1]);
    const int savedInput = ::dup(STDIN_FILENO);
    QVERIFY(savedInput >= 0);
    QVERIFY(::dup2(answer[0], STDIN_FILENO) >= 0);
    ::close(answer[0]);
    const QString ask = script("ask.sh", "read answer; echo \"[$answer]\"");
    RunLog log;
    ConsoleProcess runner(command(ask, {}), log.output(), log.end(), false);
    // The result is kept and stdin restored before any check, because a failing QVERIFY returns at
    // once and would leave the pipe as our input for later tests.
    const bool ended = runner.waitForEnd(10000);
    ::dup2(savedInput, STDIN_FILENO);
    ::close(savedInput);
    QVERIFY(ended);
    // "[]" shows the child's read got nothing, so "typed" never reached it.
    QCOMPARE(log.chunks.join(QString()).trimmed(), QStringLiteral("[]"));
}

void TestConsoleExecThread::secretArrivesOnItsDescriptorOnly_data()
{
    QTest::addColumn<QString>("secret");
    QTest::newRow("a password") << QStringLiteral("TopSecret9");
    QTest::newRow("blanks, quotes, non-ASCII") << QStringLiteral("two \"words\" \u00e9\u4e2d");
    // An empty secret means no descriptor 3 is expected in the child.
    QTest::newRow("no secret") << QString();
}

void TestConsoleExecThread::secretArrivesOnItsDescriptorOnly()
{
    QFETCH(QString, secret);
    // A descriptor of ours without close-on-exec must not reach the child either.
    const int stray = ::open("/dev/null", O_RDONLY);
    QVERIFY(stray >= 0);
    QVERIFY(::dup2(stray, 50) == 50);
    ::close(stray);
    // The script prints the secret read from descriptor 3 in angle brackets, " leaked" if
    // descriptor 50 exists, then each argument after a blank.
    const QString show =
        script("show.sh", "if [ -e /proc/self/fd/3 ]; then printf '<%s>' \"$(cat <&3)\"; fi\n"
                          "[ -e /proc/self/fd/50 ] && printf ' leaked'\n"
                          "printf ' %s' \"$@\"");
    RunLog log;
    ConsoleProcess runner(ConsoleCommand{command(show, {"visible"}), secret}, log.output(),
                          log.end(), false);
    QVERIFY(runner.childStarted());
    const bool ended = runner.waitForEnd(10000);
    ::close(50);
    QVERIFY(ended);
    // Example: "TopSecret9" expects "<TopSecret9> visible"; with no secret only " visible", the
    // leading blank coming from printf ' %s'.
    const QString expected =
        (secret.isEmpty() ? QString() : QLatin1Char('<') + secret + QLatin1Char('>')) +
        QStringLiteral(" visible");
    QCOMPARE(log.chunks.join(QString()), expected);
}

void TestConsoleExecThread::secretTooLargeIsNotStarted()
{
    // The whole secret must be in the pipe before the child starts.
    RunLog log;
    // A secret of 70000 characters is expected to keep the child from starting, while the end
    // notification still comes once.
    ConsoleProcess runner(ConsoleCommand{command(script("t.sh", "true")), QString(70000, 'x')},
                          log.output(), log.end(), false);
    QVERIFY(!runner.childStarted());
    QVERIFY(runner.waitForEnd(5000));
    QCOMPARE(log.ends, 1);
}

void TestConsoleExecThread::exitStatusOfTheChild_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << "echo done" << 0;
    QTest::newRow("error status") << "echo failing; exit 2" << 2;
    // kill -9 $$ ends the shell itself by a signal, which exitCode() is expected to report as -1.
    QTest::newRow("killed by a signal") << "echo dying; kill -9 $$" << -1;
}

void TestConsoleExecThread::exitStatusOfTheChild()
{
    QFETCH(QString, body);
    QFETCH(int, expected);
    const QString child = script("child.sh", body);
    RunLog log;
    ConsoleProcess runner(command(child, {}), log.output(), log.end(), false);
    QVERIFY(runner.waitForEnd(10000));
    QCOMPARE(runner.exitCode(), expected);
}

// The application object created here provides the qApp thread that RunLog compares against.
QTEST_GUILESS_MAIN(TestConsoleExecThread)
#include "test_console_exec_thread.moc"
