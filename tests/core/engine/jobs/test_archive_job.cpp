// The life cycle every job shares: the one password retry, kill, and how failures end;
// and one console archiver run as a job drives it.
#include "common/scripted_questions.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/console_run.h"
#include "core/engine/console/list_output.h"
#include "core/engine/jobs/archive_job.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace bc;
using namespace bc::engine;

// Lets JobOutcome be a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(bc::engine::JobOutcome)

namespace {

// Wants the password "right"; each attempt ends on the next turn of the event loop, as
// a worker thread's report would arrive.
class PasswordJob : public ArchiveJob
{
public:
    using ArchiveJob::ArchiveJob;

    // While true, each attempt whose password is not exactly "right" asks for a retry.
    bool needsPassword = true;
    QString failure; // non-empty: the attempt fails with it
    // The kill reports Failed instead of Cancelled; the tests expect the job to end Cancelled all
    // the same.
    bool failOnKill = false;
    // Counts doStart calls, one per attempt.
    int attempts = 0;
    // Counts discardAttempt calls, one per retried attempt.
    int discarded = 0;

protected:
    void doStart() override
    {
        ++attempts;
        QTimer::singleShot(0, this, [this] {
            // Skipped once the job has stopped or was killed, so after a kill only doKill's finish
            // can end the job.
            if (isRunning() && !wasKilled())
                endAttempt();
        });
    }
    void doKill() override
    {
        // A killed worker often reports a failure on its way down.
        QTimer::singleShot(0, this, [this] {
            // The "broken pipe" text is what a dying worker would report;
            // killEndsCancelledWithoutMessage expects no error text after the kill.
            finish(failOnKill ? JobOutcome::Failed : JobOutcome::Cancelled, "broken pipe");
        });
    }
    void discardAttempt() override { ++discarded; }

private:
    void endAttempt()
    {
        if (needsPassword && password() != QLatin1String("right"))
            retryWithPassword(QStringLiteral("/tmp/a.7z"));
        else if (!failure.isEmpty())
            finish(JobOutcome::Failed, failure);
        else
            finish(JobOutcome::Succeeded);
    }
};

} // namespace

class TestArchiveJob : public QObject
{
    Q_OBJECT
private slots:
    void passwordRetry_data();
    void passwordRetry();
    void failureIsShownOnce();
    void killEndsCancelledWithoutMessage();
    void killWhileAskingEndsCancelled();
    void consoleRunListsAndEnds();
    void consoleRunKilled();
};

void TestArchiveJob::passwordRetry_data()
{
    // An empty value means no password is known before start.
    QTest::addColumn<QString>("known");       // the password given before start
    QTest::addColumn<QStringList>("answers"); // "<cancel>" cancels
    QTest::addColumn<JobOutcome>("outcome");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QString>("password"); // what the window keeps

    const QStringList none;
    QTest::newRow("known password, nothing asked")
        << "right" << none << JobOutcome::Succeeded << 0 << "right";
    QTest::newRow("asked once") << "" << QStringList{"right"} << JobOutcome::Succeeded << 1
                                << "right";
    QTest::newRow("wrong known password, then asked")
        << "wrong" << QStringList{"right"} << JobOutcome::Succeeded << 1 << "right";
    QTest::newRow("wrong answer asks again")
        << "" << QStringList{"wrong", " right", "right"} << JobOutcome::Succeeded << 3 << "right";
    QTest::newRow("cancel") << "" << QStringList{"<cancel>"} << JobOutcome::Cancelled << 1 << "";
    // The window keeps the last answer given, "wrong", because the cancel gives none.
    QTest::newRow("cancel after a wrong one")
        << "" << QStringList{"wrong", "<cancel>"} << JobOutcome::Cancelled << 2 << "wrong";
}

void TestArchiveJob::passwordRetry()
{
    QFETCH(QString, known);
    QFETCH(QStringList, answers);
    QFETCH(JobOutcome, outcome);
    QFETCH(int, asked);
    QFETCH(QString, password);

    ScriptedQuestions questions;
    for (const QString &answer : answers)
        questions.passwords.push_back(answer == "<cancel>" ? std::nullopt : std::optional(answer));
    PasswordJob job(questions);
    job.setPassword(known);
    QSignalSpy finished(&job, &ArchiveJob::finished);
    QCOMPARE(job.exec(), outcome);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(questions.passwordAsks.size(), asked);
    for (const QString &archive : questions.passwordAsks)
        QCOMPARE(archive, QStringLiteral("/tmp/a.7z"));
    QCOMPARE(job.password(), password);
    // Every new attempt starts from a clean staging folder; a cancel starts none.
    const int retries = outcome == JobOutcome::Succeeded ? asked : asked - 1;
    QCOMPARE(job.discarded, retries);
    QCOMPARE(job.attempts, retries + 1);
    QVERIFY(questions.errors.isEmpty());
    QVERIFY(!job.isRunning());
}

void TestArchiveJob::failureIsShownOnce()
{
    ScriptedQuestions questions;
    PasswordJob job(questions);
    job.needsPassword = false;
    job.failure = "Archive a.7z damaged";
    QCOMPARE(job.exec(), JobOutcome::Failed);
    // The failure is shown exactly once, as an error box.
    QCOMPARE(questions.errors, QStringList{"Archive a.7z damaged"});
    QCOMPARE(job.errorText(), QStringLiteral("Archive a.7z damaged"));

    // The same job runs again from a clean state.
    job.failure.clear();
    // The second run must clear the old error text and show nothing new.
    QCOMPARE(job.exec(), JobOutcome::Succeeded);
    QCOMPARE(job.errorText(), QString());
    QCOMPARE(questions.errors.size(), 1);
}

void TestArchiveJob::killEndsCancelledWithoutMessage()
{
    ScriptedQuestions questions;
    PasswordJob job(questions);
    job.needsPassword = false;
    job.failOnKill = true;
    QSignalSpy finished(&job, &ArchiveJob::finished);
    // The attempt is still pending on the event loop when the kill arrives, so it never ends by
    // itself.
    job.start();
    job.kill();
    job.kill(); // a second cancel changes nothing
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(job.outcome(), JobOutcome::Cancelled);
    QVERIFY(questions.errors.isEmpty());
    QCOMPARE(job.errorText(), QString());
    // Gives a late second finished signal time to arrive, which would then be counted.
    QTest::qWait(20);
    QCOMPARE(finished.count(), 1);
}

void TestArchiveJob::killWhileAskingEndsCancelled()
{
    // The cancel button of the progress window stays live while the password dialog
    // is open; pressing it there must not start another attempt.
    class KillingQuestions : public ScriptedQuestions
    {
    public:
        ArchiveJob *job = nullptr;
        std::optional<QString> askPassword(const QString &archive) override
        {
            // The kill comes while the question is still open; the answer returned after it must
            // not start a second attempt.
            job->kill();
            passwordAsks << archive;
            return QStringLiteral("right");
        }
    } questions;
    PasswordJob job(questions);
    // The pointer is set after the job exists; askPassword only runs once exec has started.
    questions.job = &job;
    QCOMPARE(job.exec(), JobOutcome::Cancelled);
    QCOMPARE(job.attempts, 1);
    QCOMPARE(questions.passwordAsks.size(), 1);
}

void TestArchiveJob::consoleRunListsAndEnds()
{
    const QString arc = qEnvironmentVariable("BC_ARC");
    QVERIFY2(QFileInfo(arc).isExecutable(), "BC_ARC must name the built arc");
    // The folder of the built arc, with a trailing slash, is what listCommandLine takes.
    const QString programDir = QFileInfo(arc).absolutePath() + '/';
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        QFile file(dir.filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes, the size the listing must report.
        file.write("hello");
    }
    const QString archive = dir.filePath("x.arc");
    // QProcess::execute returns the exit code, so 0 means the archive was made.
    QCOMPARE(QProcess::execute(arc, {"a", archive, dir.filePath("a.txt")}), 0);

    ConsoleRun run;
    // The parser writes its results into the run's sink, which emits entryListed on the run.
    console::ListOutputParser parser(run.sink());
    QSignalSpy entries(&run, &ConsoleRun::entryListed);
    QSignalSpy ended(&run, &ConsoleRun::ended);
    run.start(console::listCommandLine(programDir, archive, {}),
              [&](const QString &chunk) { parser.parseListOutput(chunk); });
    QVERIFY(run.isRunning());
    QVERIFY(ended.wait(30000));
    QCOMPARE(ended.count(), 1);
    QVERIFY(!run.isRunning());
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(entries.count(), 1);
    // The first argument of the first entryListed signal.
    const auto entry = entries.at(0).at(0).value<console::ListEntry>();
    QCOMPARE(entry.path, QStringLiteral("a.txt"));
    QCOMPARE(entry.size, 5);

    // A file that is no archive: the archiver's error line is kept for the message.
    QSignalSpy notArchive(&run, &ConsoleRun::notArchive);
    // The same run and parser are started again, this time on a plain file.
    run.start(console::listCommandLine(programDir, dir.filePath("a.txt"), {}),
              [&](const QString &chunk) { parser.parseListOutput(chunk); });
    QVERIFY(ended.wait(30000));
    QCOMPARE(notArchive.count(), 1);
    // The archiver's own error line is kept for the message.
    QVERIFY2(run.lastErrorLine().contains("isn't archive"), qPrintable(run.lastErrorLine()));
    QVERIFY(run.exitCode() != 0);
}

void TestArchiveJob::consoleRunKilled()
{
    ConsoleRun run;
    QSignalSpy ended(&run, &ConsoleRun::ended);
    // Started and killed at once; ended must come long before the 30 seconds of sleep are over.
    run.start({QStringLiteral("sleep 30"), {}}, {});
    run.kill();
    QVERIFY(ended.wait(15000));
    QCOMPARE(ended.count(), 1);
    // A killed run reports -1, not an exit code of the program.
    QCOMPARE(run.exitCode(), -1);
    QVERIFY(!run.isRunning());
}

QTEST_GUILESS_MAIN(TestArchiveJob)
#include "test_archive_job.moc"
