/*
 * Checks the progress window in two ways: on its own, and while it follows an engine job through
 * runJob(). On its own, prepare() sets it up, showModeless() or showProgress() shows it, and
 * cancelOperation() asks and stops. FakeJob is the job here: the test emits its progress, file and
 * size signals with report() and ends it with end(), while a kill only counts itself. This puts
 * the order of kill, window hiding and job end fully in the test's hands. Cancel questions come
 * from a ScriptedQuestion set with setQuestions(), or from a real QMessageBox when none is set.
 * init() gives each test its own IsolatedEnvironment for the files it makes.
 */
#include "core/dialogs/progress_cases.h"
#include "core/engine/jobs/archive_job.h"
#include "gui/dialogs/elided_label.h"
#include "gui/dialogs/progress_dialog.h"

#include "common/isolated_environment.h"
#include "common/scripted_questions.h"
#include "dialog_test_support.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using namespace bc;
using bc::test::ScriptedQuestion;

// Registering JobOutcome lets it serve as a data column for jobSignalsDriveTheDialog.
Q_DECLARE_METATYPE(bc::engine::JobOutcome)

namespace {

// Ends a modal loop a failing test would leave open, marking the outcome as 99.
void guardModal(ProgressDialog &dlg, int ms = 10000)
{
    // The timer has no context object and may fire after the test's dialog is gone; the QPointer
    // is then null instead of dangling.
    QPointer<ProgressDialog> guarded(&dlg);
    QTimer::singleShot(ms, [guarded] {
        if (guarded && guarded->isVisible()) {
            // Both MyResult and the exit code are set to 99, so whichever value a test reads shows
            // that the guard fired.
            guarded->MyResult = 99;
            guarded->done(99);
        }
    });
}

bool writeFile(const QString &path)
{
    QFile f(path);
    // Writes a single byte. The result is true only if opening and writing both succeed.
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

using engine::JobOutcome;

// A job whose reports and end the test decides. A kill only records itself: the job
// ends when the test says, as a worker that still writes would.
class FakeJob : public engine::ArchiveJob
{
public:
    explicit FakeJob(engine::Questions &questions) : ArchiveJob(questions) {}

    void report(qint64 done, qint64 total, const QString &file, const QString &size)
    {
        emit progressChanged(done, total);
        emit fileChanged(file);
        emit sizeChanged(size);
    }
    // Every outcome is finished with the same message and flag; only the outcome differs between
    // calls.
    void end(JobOutcome outcome) { finish(outcome, QStringLiteral("failed"), true); }

    int starts = 0;
    int kills = 0;
    // Run when the job starts, still inside start().
    std::function<void()> onStart;

protected:
    void doStart() override
    {
        ++starts;
        // onStart runs inside start(), so a job can end before runJob() has shown the dialog.
        if (onStart)
            onStart();
    }
    // A kill is only counted: the job stays running until the test calls end(), as a job whose
    // workers are still writing would.
    void doKill() override { ++kills; }
};

// Ends a job a failing test would leave running, and its dialog, marking the outcome 99.
void guardJob(ProgressDialog &dlg, FakeJob &job, int ms = 10000)
{
    QPointer<ProgressDialog> guarded(&dlg);
    QPointer<FakeJob> guardedJob(&job);
    QTimer::singleShot(ms, [guarded, guardedJob] {
        // The job is ended first so that a runJob() waiting on it can return; after that the
        // dialog is closed if it is still shown.
        if (guardedJob && guardedJob->isRunning())
            guardedJob->end(JobOutcome::Failed);
        if (guarded && guarded->isVisible()) {
            guarded->MyResult = 99;
            guarded->done(99);
        }
    });
}

} // namespace

class TestProgressDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void namesAndAccessibleNames();
    void longArchivePathIsShortenedInTheMiddle();
    void caseLayout_data();
    void caseLayout();
    void jobSignalsDriveTheDialog_data();
    void jobSignalsDriveTheDialog();
    void jobEndingBeforeShowDoesNotHang();
    void cancelQuestion_data();
    void cancelQuestion();
    void cancelKillsTheJobAndWaitsForIt_data();
    void cancelKillsTheJobAndWaitsForIt();
    void declinedCancelKeepsTheJobRunning();
    void cancelThroughTheMessageBox();
    void escapeAsksInsteadOfClosing();
    void failingHookStillAborts();
    void jobEndingDuringQuestionKeepsItsOutcome();
    void lateSignalsAfterTheEndChangeNothing();
    void cancelRemovesWorkFilesOfConsoleAdd_data();
    void cancelRemovesWorkFilesOfConsoleAdd();
    void retranslates();

private:
    // Recreated for each test by init() and dropped by cleanup(), so files never carry over
    // between tests.
    std::unique_ptr<bc::test::IsolatedEnvironment> env;
};

void TestProgressDialog::init()
{
    env = std::make_unique<bc::test::IsolatedEnvironment>();
    QVERIFY(env->isValid());
}

void TestProgressDialog::cleanup()
{
    env.reset();
}

void TestProgressDialog::namesAndAccessibleNames()
{
    ProgressDialog dlg;
    QCOMPARE(dlg.objectName(), QString("frmProgress"));
    // The captions below are those of the console add case, which is set with prepare() here.
    dlg.prepare(ProgressCase::ConsoleAdd, "/a/b.arc");
    const QStringList names = {"lblArchCaption", "lblArchName",        "lblFilesSizeCaption",
                               "lblFilesSize",   "lblFileNameCaption", "lblFileName",
                               "PrBar",          "btnCancel"};
    for (const QString &name : names) {
        auto *w = dlg.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(name));
    }
    QCOMPARE(dlg.btnCancel->text(), QString("Cancel"));
    QCOMPARE(dlg.lblArchCaption->text(), QString("Archive:"));
    QCOMPARE(dlg.lblFilesSizeCaption->text(), QString("Uncompressed size:"));
    QVERIFY(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The window has no frame and a client area of exactly 368 by 128.
    QCOMPARE(dlg.findChild<QWidget *>("frmProgressClient")->size(), QSize(368, 128));
}

void TestProgressDialog::longArchivePathIsShortenedInTheMiddle()
{
    ProgressDialog dlg;
    const QString path = "/srv/" + QString("deeply nested folder/").repeated(6) + "backup.arc";
    dlg.prepare(ProgressCase::ConsoleAdd, path);
    dlg.show();
    // The label keeps the full path as its text, and the dialog reads the path back from there.
    QCOMPARE(dlg.lblArchName->text(), path); // the dialog reads the path back from it
    QCOMPARE(dlg.lblArchName->toolTip(), path);
    const QString shown = dlg.lblArchName->shownText();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith("/srv/") && shown.endsWith("backup.arc"), qPrintable(shown));
    QVERIFY(dlg.lblArchName->fontMetrics().horizontalAdvance(shown) <=
            dlg.lblArchName->contentsRect().width());
    dlg.hide();
}

void TestProgressDialog::caseLayout_data()
{
    QTest::addColumn<int>("displayCase");
    QTest::addColumn<QString>("fileCaption");
    QTest::addColumn<int>("archiveTop");
    QTest::addColumn<int>("sizeTop");
    QTest::addColumn<bool>("sizeAndFileCaptionsShown");

    // Worked cases: console add, test and extract and library add and test put the size row at 32
    // and have a file caption. Extract, drag and view cases have no file caption and put the size
    // row at 38.
    QTest::newRow("0 console add") << 0 << "Compressing file:" << 10 << 32 << true;
    QTest::newRow("1 console test") << 1 << "Testing file:" << 10 << 32 << true;
    QTest::newRow("2 console extract") << 2 << "Extracting file:" << 10 << 32 << true;
    QTest::newRow("5 library extract") << 5 << "" << 10 << 38 << true;
    QTest::newRow("6 library extract selected") << 6 << "" << 10 << 38 << true;
    QTest::newRow("7 drag") << 7 << "" << 10 << 38 << true;
    QTest::newRow("8 drag selected") << 8 << "" << 10 << 38 << true;
    QTest::newRow("9 library add") << 9 << "Compressing file:" << 10 << 32 << true;
    QTest::newRow("10 library test") << 10 << "Testing file:" << 10 << 32 << true;
    QTest::newRow("11 view") << 11 << "" << 10 << 38 << true;
    // Case 12 moves the archive row down to 32, onto the size row, and hides both the size and
    // file captions.
    QTest::newRow("12 add from the shell") << 12 << "Compressing file:" << 32 << 32 << false;
}

void TestProgressDialog::caseLayout()
{
    QFETCH(int, displayCase);
    QFETCH(QString, fileCaption);
    QFETCH(int, archiveTop);
    QFETCH(int, sizeTop);
    QFETCH(bool, sizeAndFileCaptionsShown);

    ProgressDialog dlg;
    // A case with other captions first, so the layout is set, not just left as built.
    dlg.prepare(displayCase == 12 ? 5 : 12, "/x.arc");
    dlg.prepare(displayCase, "/data/x.arc");
    // showModeless() lets the visibility checks run without entering a modal loop.
    dlg.showModeless();
    QCOMPARE(dlg.lblFileNameCaption->text(), fileCaption);
    QCOMPARE(dlg.lblArchCaption->y(), archiveTop);
    QCOMPARE(dlg.lblArchName->y(), archiveTop);
    QCOMPARE(dlg.lblFilesSizeCaption->y(), sizeTop);
    QCOMPARE(dlg.lblFilesSize->y(), sizeTop);
    QCOMPARE(dlg.lblFilesSizeCaption->isVisible(), sizeAndFileCaptionsShown);
    QCOMPARE(dlg.lblFileNameCaption->isVisible(), sizeAndFileCaptionsShown);
    QVERIFY(dlg.lblArchName->isVisible());
    QCOMPARE(dlg.lblArchName->text(), QString("/data/x.arc"));
    // prepare() is expected to reset MyResult to 1 and the bar to 0.
    QCOMPARE(dlg.MyResult, 1);
    QCOMPARE(dlg.PrBar->value(), 0);
    dlg.hide();
}

void TestProgressDialog::jobSignalsDriveTheDialog_data()
{
    QTest::addColumn<JobOutcome>("jobOutcome");
    QTest::addColumn<int>("outcome");
    // Outcome mapping: succeeded gives kFinished, failed gives kRetry, and cancelled gives
    // kAborted. The value runJob() returns and MyResult must both match it.
    QTest::newRow("succeeded") << JobOutcome::Succeeded << int(ProgressDialog::kFinished);
    QTest::newRow("failed") << JobOutcome::Failed << int(ProgressDialog::kRetry);
    QTest::newRow("cancelled") << JobOutcome::Cancelled << int(ProgressDialog::kAborted);
}

void TestProgressDialog::jobSignalsDriveTheDialog()
{
    QFETCH(JobOutcome, jobOutcome);
    QFETCH(int, outcome);

    ProgressDialog dlg;
    ScriptedQuestions questions;
    FakeJob job(questions);
    int barValue = -1;
    int barMaximum = -1;
    QString fileText;
    QString sizeText;
    bool shown = false;
    // A second report replaces the first; read back while the dialog is still open.
    QTimer::singleShot(50, &dlg, [&] {
        shown = dlg.isVisible();
        job.report(1, 4, "docs/readme.txt", "6 GB");
        // After this second report the bar is expected at 150 of 200, and the labels show
        // manual.pdf and 7 GB, replacing readme.txt and 6 GB.
        job.report(150, 200, "docs/manual.pdf", "7 GB");
        barValue = dlg.PrBar->value();
        barMaximum = dlg.PrBar->maximum();
        fileText = dlg.lblFileName->text();
        sizeText = dlg.lblFilesSize->text();
        // Ending the job from inside the modal loop is what lets runJob() return.
        job.end(jobOutcome);
    });
    guardJob(dlg, job);
    const int result = dlg.runJob(job, ProgressCase::LibraryExtractSelected, "x.7z");
    QVERIFY(shown);
    QCOMPARE(job.starts, 1);
    QCOMPARE(result, outcome);
    QCOMPARE(dlg.MyResult, outcome);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(barMaximum, 200);
    QCOMPARE(barValue, 150);
    QCOMPARE(fileText, QString("docs/manual.pdf"));
    QCOMPARE(sizeText, QString("7 GB"));
    QCOMPARE(dlg.lblArchName->text(), QString("x.7z"));

    // The next job starts afresh: empty labels and bar, outcome not yet decided.
    FakeJob next(questions);
    QTimer::singleShot(0, &dlg, [&] {
        QCOMPARE(dlg.PrBar->value(), 0);
        QVERIFY(dlg.lblFileName->text().isEmpty());
        QVERIFY(dlg.lblFilesSize->text().isEmpty());
        // While the next job runs, MyResult is expected to compare equal to kFinished.
        QCOMPARE(dlg.MyResult, int(ProgressDialog::kFinished));
        next.end(JobOutcome::Succeeded);
    });
    guardJob(dlg, next);
    QCOMPARE(dlg.runJob(next, ProgressCase::LibraryTest, "y.7z"), int(ProgressDialog::kFinished));
}

void TestProgressDialog::jobEndingBeforeShowDoesNotHang()
{
    ProgressDialog dlg;
    ScriptedQuestions questions;
    FakeJob job(questions);
    // The job fails inside start(), before the dialog got to show.
    job.onStart = [&job] { job.end(JobOutcome::Failed); };
    // A shorter guard, so a hang here fails after 3 seconds.
    guardJob(dlg, job, 3000);
    QCOMPARE(dlg.runJob(job, ProgressCase::LibraryTest, "x.7z"), int(ProgressDialog::kRetry));
    QVERIFY(!dlg.isVisible());
}

void TestProgressDialog::cancelQuestion_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("no keeps the operation running") << false;
    QTest::newRow("yes stops it") << true;
}

void TestProgressDialog::cancelQuestion()
{
    QFETCH(bool, answer);
    ProgressDialog dlg;
    ScriptedQuestion question(answer);
    dlg.setQuestions(&question);
    int stops = 0;
    // The hook only counts calls. The path carries a folder, but the caption should use the file
    // name alone.
    dlg.prepare(ProgressCase::LibraryTest, env->filePath("dir/My Archive.7z"),
                [&stops] { ++stops; });
    dlg.showModeless();
    // Outside any modal loop, the ScriptedQuestion answers at once and the click returns with the
    // result already decided.
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);

    QCOMPARE(question.asked, 1);
    QCOMPARE(question.lastCaption, QString("Archive My Archive.7z"));
    QCOMPARE(question.lastText, QString("Do you want to stop current operation?"));
    QCOMPARE(stops, answer ? 1 : 0);
    // A yes sets MyResult to 3, calls the hook and hides the window. A no leaves MyResult at 1 and
    // keeps the window shown.
    QCOMPARE(dlg.MyResult, answer ? 3 : 1);
    QCOMPARE(dlg.isVisible(), !answer);
    // After a yes, asking again returns false and does not call the hook a second time. After a no
    // it is asked again and declined again.
    QCOMPARE(dlg.cancelOperation(), false); // asked again: after yes nothing is left to stop
    QCOMPARE(stops, answer ? 1 : 0);
    dlg.hide();
}

void TestProgressDialog::cancelKillsTheJobAndWaitsForIt_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape") << true;
}

void TestProgressDialog::cancelKillsTheJobAndWaitsForIt()
{
    QFETCH(bool, escape);
    ProgressDialog dlg;
    ScriptedQuestion question(true);
    dlg.setQuestions(&question);
    ScriptedQuestions questions;
    FakeJob job(questions);
    bool closedWhileRunning = false;
    int killsWhenClosed = -1;
    QTimer::singleShot(50, &dlg, [&] {
        job.report(10, 100, "a.txt", "1 MB");
        if (escape)
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        // The window goes at once; the job's workers have not finished yet.
        closedWhileRunning = !dlg.isVisible() && job.isRunning();
        killsWhenClosed = job.kills;
        // The job ends 200 ms later, as one whose workers finish writing after the kill.
        QTimer::singleShot(200, &job, [&job] { job.end(JobOutcome::Cancelled); });
    });
    guardJob(dlg, job);
    const int result = dlg.runJob(job, ProgressCase::LibraryAdd, "/tmp/x.zip");
    QCOMPARE(question.asked, 1);
    QVERIFY(closedWhileRunning);
    QCOMPARE(killsWhenClosed, 1);
    // runJob() returns kAborted, and only after the job's own end. The job was killed exactly
    // once.
    QCOMPARE(result, int(ProgressDialog::kAborted));
    // runJob returned only once the job had finished.
    QVERIFY(!job.isRunning());
    QCOMPARE(job.outcome(), JobOutcome::Cancelled);
    QCOMPARE(job.kills, 1);
}

void TestProgressDialog::declinedCancelKeepsTheJobRunning()
{
    ProgressDialog dlg;
    ScriptedQuestion question(false);
    dlg.setQuestions(&question);
    ScriptedQuestions questions;
    FakeJob job(questions);
    bool stillShown = false;
    QTimer::singleShot(50, &dlg, [&] {
        QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);
        // Escape also asks. Both questions are declined, so the window stays and the job goes on.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        stillShown = dlg.isVisible() && job.isRunning();
        job.report(100, 100, "b.txt", "2 MB");
        job.end(JobOutcome::Succeeded);
    });
    guardJob(dlg, job);
    QCOMPARE(dlg.runJob(job, ProgressCase::LibraryTest, "x.7z"), int(ProgressDialog::kFinished));
    // Two questions and no kill; the job's success then gives kFinished.
    QCOMPARE(question.asked, 2);
    QVERIFY(stillShown);
    QCOMPARE(job.kills, 0);
}

void TestProgressDialog::cancelThroughTheMessageBox()
{
    ProgressDialog dlg;
    int stops = 0;
    dlg.prepare(ProgressCase::ConsoleTest, "x.arc", [&stops] { ++stops; });
    QString boxText;
    QString boxTitle;
    // Answer the real message box: No first, then Yes on a second press.
    const auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(50, [&, button] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxText = box->text();
            boxTitle = box->windowTitle();
            box->button(button)->click();
        });
    };
    QTimer::singleShot(0, [&] {
        answer(QMessageBox::No);
        // The click blocks inside the message box's own loop until the scheduled answer clicks No,
        // so the next lines see the state after a declined cancel.
        dlg.btnCancel->click();
        QCOMPARE(dlg.MyResult, 1);
        QVERIFY(dlg.isVisible());
        answer(QMessageBox::Yes);
        dlg.btnCancel->click();
    });
    guardModal(dlg);
    // showProgress() runs the window modally and returns 3 once the second press is answered Yes.
    QCOMPARE(dlg.showProgress(), 3);
    // The hook ran once, for the Yes only.
    QCOMPARE(stops, 1);
    QCOMPARE(boxText, QString("Do you want to stop current operation?"));
    QCOMPARE(boxTitle, QString("Archive x.arc"));
}

void TestProgressDialog::escapeAsksInsteadOfClosing()
{
    ProgressDialog dlg;
    ScriptedQuestion question(false);
    dlg.setQuestions(&question);
    dlg.prepare(ProgressCase::ConsoleExtract, "x.arc");
    dlg.showModeless();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(question.asked, 1);
    QVERIFY(dlg.isVisible());
    // close() asks just as Escape does, and the declined answer keeps the window open.
    dlg.close();
    QCOMPARE(question.asked, 2);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.MyResult, 1);
    dlg.hide();
}

void TestProgressDialog::failingHookStillAborts()
{
    ProgressDialog dlg;
    ScriptedQuestion question(true);
    dlg.setQuestions(&question);
    dlg.prepare(ProgressCase::LibraryExtractAll, "x.7z",
                [] { throw std::runtime_error("worker already gone"); });
    dlg.showModeless();
    QVERIFY(dlg.cancelOperation());
    QCOMPARE(dlg.MyResult, 3);
    QVERIFY(!dlg.isVisible());
}

void TestProgressDialog::jobEndingDuringQuestionKeepsItsOutcome()
{
    ProgressDialog dlg;
    ScriptedQuestion question(true);
    dlg.setQuestions(&question);
    ScriptedQuestions questions;
    FakeJob job(questions);
    // The job finishes while the user reads the question.
    question.whileAsking = [&job] { job.end(JobOutcome::Succeeded); };
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.btnCancel->click(); });
    guardJob(dlg, job);
    // The job's own success wins over the late Yes; no kill is sent to a job that has already
    // ended.
    QCOMPARE(dlg.runJob(job, ProgressCase::LibraryTest, "x.7z"), int(ProgressDialog::kFinished));
    QCOMPARE(question.asked, 1);
    QCOMPARE(job.kills, 0);
}

void TestProgressDialog::lateSignalsAfterTheEndChangeNothing()
{
    ProgressDialog dlg;
    ScriptedQuestion question(true);
    dlg.setQuestions(&question);
    ScriptedQuestions questions;
    FakeJob job(questions);
    QTimer::singleShot(0, &dlg, [&] {
        job.report(5, 10, "first.txt", "1 KB");
        // Cancelling fixes the result as aborted. The late report and the Succeeded end that
        // follow must not change it.
        QVERIFY(dlg.cancelOperation());
        // The killed job still reports, then claims success on its way down.
        job.report(10, 10, "late.txt", "2 KB");
        job.end(JobOutcome::Succeeded);
    });
    guardJob(dlg, job);
    QCOMPARE(dlg.runJob(job, ProgressCase::LibraryExtractSelected, "x.7z"),
             int(ProgressDialog::kAborted));
    QCOMPARE(dlg.MyResult, int(ProgressDialog::kAborted));

    // After runJob has returned the dialog no longer follows the job.
    const QString file = dlg.lblFileName->text();
    const QString size = dlg.lblFilesSize->text();
    const int value = dlg.PrBar->value();
    const int maximum = dlg.PrBar->maximum();
    job.report(1, 1000, "after.txt", "9 GB");
    QCOMPARE(dlg.lblFileName->text(), file);
    QCOMPARE(dlg.lblFilesSize->text(), size);
    QCOMPARE(dlg.PrBar->value(), value);
    QCOMPARE(dlg.PrBar->maximum(), maximum);
    QCOMPARE(dlg.MyResult, int(ProgressDialog::kAborted));
    QVERIFY(!dlg.isVisible());
}

void TestProgressDialog::cancelRemovesWorkFilesOfConsoleAdd_data()
{
    QTest::addColumn<int>("displayCase");
    QTest::addColumn<bool>("removed");
    // Only console add (case 0) is expected to remove its work file on cancel; library add (case
    // 9) and console test (case 1) leave it.
    QTest::newRow("console add") << 0 << true;
    QTest::newRow("library add") << 9 << false;
    QTest::newRow("console test") << 1 << false;
}

void TestProgressDialog::cancelRemovesWorkFilesOfConsoleAdd()
{
    QFETCH(int, displayCase);
    QFETCH(bool, removed);
    QDir dir(env->path());
    QVERIFY(dir.mkdir("backups"));
    QVERIFY(dir.cd("backups"));
    // Only this file should go. Each of the others differs from it in one way: the archive itself,
    // another .tmp name, another extension, or the same prefix one folder up.
    const QString work = dir.filePath("arcworkQ1w2E3.tmp");
    const QStringList others = {dir.filePath("photos.arc"), dir.filePath("notes.tmp"),
                                dir.filePath("arcwork1.txt"), env->filePath("arcwork7.tmp")};
    for (const QString &path : QStringList{work} + others)
        QVERIFY(writeFile(path));

    ProgressDialog dlg;
    ScriptedQuestion question(true);
    dlg.setQuestions(&question);
    dlg.prepare(displayCase, dir.filePath("photos.arc"));
    dlg.showModeless();
    QVERIFY(dlg.cancelOperation());
    // The work file is expected to be gone only in the removing case. Every other file must remain
    // in all three cases.
    QCOMPARE(QFile::exists(work), !removed);
    for (const QString &path : others)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

void TestProgressDialog::retranslates()
{
    ProgressDialog dlg;
    dlg.prepare(ProgressCase::ConsoleTest, "x.arc");
    bc::test::MarkingTranslator translator("bc::ProgressDialog");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The switch reaches the forms as a posted event.
    QTRY_COMPARE(dlg.lblArchCaption->text(), QString("[ru]Archive:"));
    QCOMPARE(dlg.lblFilesSizeCaption->text(), QString("[ru]Uncompressed size:"));
    QCOMPARE(dlg.lblFileNameCaption->text(), QString("[ru]Testing file:"));
    QCOMPARE(dlg.btnCancel->text(), QString("[ru]Cancel"));
    // The accessible name is retranslated along with the visible text.
    QCOMPARE(dlg.btnCancel->accessibleName(), QString("[ru]Cancel"));
    // A prepare() after the switch sets its caption from the installed translator at once, with no
    // wait.
    dlg.prepare(ProgressCase::ConsoleAdd, "x.arc");
    QCOMPARE(dlg.lblFileNameCaption->text(), QString("[ru]Compressing file:"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // After the removal, the caption set by the last prepare() returns to its source text.
    QTRY_COMPARE(dlg.lblFileNameCaption->text(), QString("Compressing file:"));
    QCOMPARE(dlg.btnCancel->text(), QString("Cancel"));
}

QTEST_MAIN(TestProgressDialog)
#include "test_progress_dialog.moc"
