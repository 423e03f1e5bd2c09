/*
 * Checks TfrmProgress: prepare sets captions, layout and archive path for a ProgressCase (or its
 * number) and resets the outcome, then messages from worker threads move the bar and labels.
 * WM_PROGRESS_DONE, RETRY and ABORT end the run with 1, 2 or 3, which showProgress returns and
 * MyResult keeps. Cancel, Escape and close each ask a question, either a ScriptedQuestion or the
 * real message box; only a yes runs the stop hook given to prepare and aborts with 3. guardModal
 * ends any modal run a failing test leaves open, and init and cleanup give every test its own
 * IsolatedEnvironment.
 */
#include "core/dialogs/progress_cases.h"
#include "core/dialogs/progress_scaling.h"
#include "core/util/text_messages.h"
#include "gui/dialogs/elided_label.h"
#include "gui/dialogs/progress_dialog.h"

#include "../../common/isolated_environment.h"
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
#include <thread>

using namespace bc;
using bc::test::ScriptedQuestion;

namespace {

// Ends a modal loop a failing test would leave open, marking the outcome as 99.
void guardModal(TfrmProgress &dlg, int ms = 10000)
{
    // The timer has no context object and may fire after the dialog is gone, so a QPointer turns
    // that case into null instead of a dangling pointer.
    QPointer<TfrmProgress> guarded(&dlg);
    QTimer::singleShot(ms, [guarded] {
        if (guarded && guarded->isVisible()) {
            // Sets MyResult as well as the done code, so both checks show 99.
            guarded->MyResult = 99;
            guarded->done(99);
        }
    });
}

bool writeFile(const QString &path)
{
    QFile f(path);
    // True only when one byte was written, so the file exists and is not empty.
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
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
    void workerMessagesDriveTheDialog_data();
    void workerMessagesDriveTheDialog();
    void libraryTextsOnlyForSelectedExtractions_data();
    void libraryTextsOnlyForSelectedExtractions();
    void operationEndingBeforeShowDoesNotHang();
    void cancelQuestion_data();
    void cancelQuestion();
    void cancelButtonDuringModalRun();
    void cancelThroughTheMessageBox();
    void escapeAsksInsteadOfClosing();
    void failingHookStillAborts();
    void operationEndingDuringQuestionKeepsItsOutcome();
    void lateMessageAfterCancelKeepsAbort();
    void cancelRemovesWorkFilesOfConsoleAdd_data();
    void cancelRemovesWorkFilesOfConsoleAdd();
    void retranslates();

private:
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
    TfrmProgress dlg;
    QCOMPARE(dlg.objectName(), QString("frmProgress"));
    dlg.prepare(ProgressCase::ConsoleAdd, "/a/b.arc");
    // Every named widget must exist and carry an accessible name.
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
    // The client area has a fixed 368 by 128 size.
    QCOMPARE(dlg.findChild<QWidget *>("frmProgressClient")->size(), QSize(368, 128));
}

void TestProgressDialog::longArchivePathIsShortenedInTheMiddle()
{
    TfrmProgress dlg;
    const QString path = "/srv/" + QString("deeply nested folder/").repeated(6) + "backup.arc";
    dlg.prepare(ProgressCase::ConsoleAdd, path);
    dlg.show();
    QCOMPARE(dlg.lblArchName->text(), path); // the dialog reads the path back from it
    QCOMPARE(dlg.lblArchName->toolTip(), path);
    // The visible text is elided in the middle: it contains U+2026, keeps the "/srv/" start and
    // the "backup.arc" end, and fits the label's width.
    const QString shown = dlg.lblArchName->shownText();
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith("/srv/") && shown.endsWith("backup.arc"), qPrintable(shown));
    QVERIFY(dlg.lblArchName->fontMetrics().horizontalAdvance(shown) <=
            dlg.lblArchName->contentsRect().width());
    dlg.hide();
}

void TestProgressDialog::caseLayout_data()
{
    QTest::addColumn<int>("fCase");
    QTest::addColumn<QString>("fileCaption");
    QTest::addColumn<int>("archiveTop");
    QTest::addColumn<int>("sizeTop");
    QTest::addColumn<bool>("sizeAndFileCaptionsShown");

    // Cases 5, 6, 7, 8 and 11 have no file caption and put the size row at 38 instead of 32; case
    // 12 hides the size and file captions and moves the archive row down to 32.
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
    QTest::newRow("12 add from the shell") << 12 << "Compressing file:" << 32 << 32 << false;
}

void TestProgressDialog::caseLayout()
{
    QFETCH(int, fCase);
    QFETCH(QString, fileCaption);
    QFETCH(int, archiveTop);
    QFETCH(int, sizeTop);
    QFETCH(bool, sizeAndFileCaptionsShown);

    TfrmProgress dlg;
    // A case with other captions first, so the layout is set, not just left as built.
    dlg.prepare(fCase == 12 ? 5 : 12, "/x.arc");
    dlg.prepare(fCase, "/data/x.arc");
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
    // prepare resets the outcome to 1 and the bar to 0.
    QCOMPARE(dlg.MyResult, 1);
    QCOMPARE(dlg.PrBar->value(), 0);
    dlg.hide();
}

void TestProgressDialog::workerMessagesDriveTheDialog_data()
{
    QTest::addColumn<quint32>("closeMessage");
    QTest::addColumn<int>("outcome");
    QTest::newRow("done") << platform::WM_PROGRESS_DONE << 1;
    QTest::newRow("retry") << platform::WM_PROGRESS_RETRY << 2;
    QTest::newRow("abort") << platform::WM_PROGRESS_ABORT << 3;
}

void TestProgressDialog::workerMessagesDriveTheDialog()
{
    QFETCH(quint32, closeMessage);
    QFETCH(int, outcome);

    TfrmProgress dlg;
    dlg.prepare(ProgressCase::LibraryExtractSelected, "x.7z");
    int barValue = -1;
    int barMaximum = -1;
    QString fileText;
    QString sizeText;
    // The worker reports like a library extraction: 64-bit progress past 4 GiB, the
    // current file and the source size as sent texts, then the end.
    std::thread worker([&] {
        // 150 << 32 of 200 << 32 must appear on the bar as 150 of 200, so the value stays within
        // int.
        PostLibraryProgress(&dlg, quint64(150) << 32, quint64(200) << 32);
        SendTextRecordMessage(&dlg, platform::WM_PROGRESS_TEXT, 0, 0, "docs/readme.txt");
        // wParam 0 sets the file label and 1 sets the size label.
        SendTextRecordMessage(&dlg, platform::WM_PROGRESS_TEXT, 1, 0, "6 GB");
        // Read back on the dialog's thread before the end, while it is still open.
        QMetaObject::invokeMethod(
            &dlg,
            [&] {
                barValue = dlg.PrBar->value();
                barMaximum = dlg.PrBar->maximum();
                fileText = dlg.lblFileName->text();
                sizeText = dlg.lblFilesSize->text();
            },
            Qt::BlockingQueuedConnection);
        // Posted without waiting; it ends the modal run with the row's outcome.
        platform::postMessage(&dlg, closeMessage);
    });
    // Armed before the modal run, so a lost close message ends the run with 99 instead of hanging.
    guardModal(dlg);
    const int result = dlg.showProgress();
    worker.join();
    QCOMPARE(result, outcome);
    QCOMPARE(dlg.MyResult, outcome);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(barMaximum, 200);
    QCOMPARE(barValue, 150);
    QCOMPARE(fileText, QString("docs/readme.txt"));
    QCOMPARE(sizeText, QString("6 GB"));
}

void TestProgressDialog::libraryTextsOnlyForSelectedExtractions_data()
{
    QTest::addColumn<int>("fCase");
    QTest::addColumn<bool>("shown");
    // Only cases 6 and 8 show the library's file and size texts; every other case ignores them.
    for (int c : {0, 1, 2, 5, 7, 9, 10, 11, 12})
        QTest::addRow("case %d", c) << c << false;
    QTest::newRow("case 6") << 6 << true;
    QTest::newRow("case 8") << 8 << true;
}

void TestProgressDialog::libraryTextsOnlyForSelectedExtractions()
{
    QFETCH(int, fCase);
    QFETCH(bool, shown);
    TfrmProgress dlg;
    dlg.prepare(fCase, "x.7z");
    QVERIFY(bc::test::runWorker([&dlg] {
        SendTextRecordMessage(&dlg, platform::WM_PROGRESS_TEXT, 0, 0, "a.txt");
        SendTextRecordMessage(&dlg, platform::WM_PROGRESS_TEXT, 1, 0, "12 KB");
    }));
    QCOMPARE(dlg.lblFileName->text(), shown ? QString("a.txt") : QString());
    QCOMPARE(dlg.lblFilesSize->text(), shown ? QString("12 KB") : QString());
}

void TestProgressDialog::operationEndingBeforeShowDoesNotHang()
{
    TfrmProgress dlg;
    dlg.prepare(ProgressCase::LibraryTest, "x.7z");
    // The worker ended before the operation got to show the dialog.
    platform::sendMessage(&dlg, platform::WM_PROGRESS_RETRY);
    guardModal(dlg, 3000);
    QCOMPARE(dlg.showProgress(), 2);
    QVERIFY(!dlg.isVisible());

    // The next operation starts afresh.
    dlg.prepare(ProgressCase::LibraryTest, "x.7z");
    // The new prepare clears the earlier retry back to 1.
    QCOMPARE(dlg.MyResult, 1);
    // A zero timer fires only once the modal loop is running.
    QTimer::singleShot(0, [&dlg] { platform::postMessage(&dlg, platform::WM_PROGRESS_DONE); });
    QCOMPARE(dlg.showProgress(), 1);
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
    TfrmProgress dlg;
    ScriptedQuestion question(answer);
    dlg.setQuestion(&question);
    int stops = 0;
    dlg.prepare(ProgressCase::LibraryTest, env->filePath("dir/My Archive.7z"),
                [&stops] { ++stops; });
    dlg.showModeless();
    QTest::mouseClick(dlg.btnCancel, Qt::LeftButton);

    QCOMPARE(question.asked, 1);
    // The caption names only the archive's file name, not its folder.
    QCOMPARE(question.lastCaption, QString("Archive My Archive.7z"));
    QCOMPARE(question.lastText, QString("Do you want to stop current operation?"));
    QCOMPARE(question.lastParent, static_cast<QWidget *>(&dlg));
    // The stop hook runs only after a yes.
    QCOMPARE(stops, answer ? 1 : 0);
    QCOMPARE(dlg.MyResult, answer ? 3 : 1);
    QCOMPARE(dlg.isVisible(), !answer);
    QCOMPARE(dlg.CancelOperation(), false); // asked again: after yes nothing is left to stop
    QCOMPARE(stops, answer ? 1 : 0);
    dlg.hide();
}

void TestProgressDialog::cancelButtonDuringModalRun()
{
    TfrmProgress dlg;
    ScriptedQuestion question(true);
    dlg.setQuestion(&question);
    auto killed = std::make_shared<std::atomic<bool>>(false);
    // The stop hook sets the shared flag that ends the worker's loop.
    dlg.prepare(ProgressCase::LibraryAdd, "/tmp/x.zip", SetKillFlag(killed));
    // A library worker that runs until its kill flag is set, reporting progress.
    std::thread worker([&dlg, killed] {
        quint64 done = 0;
        while (!killed->load()) {
            // Reports 1 MiB steps of an 8 GiB total every 5 ms.
            PostLibraryProgress(&dlg, done, quint64(8) << 30);
            done += quint64(1) << 20;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    // Clicks after 100 ms, while the modal run is under way.
    QTimer::singleShot(100, dlg.btnCancel, [&dlg] { dlg.btnCancel->click(); });
    guardModal(dlg);
    const int result = dlg.showProgress();
    killed->store(true); // let the worker go even if the test failed
    worker.join();
    QCOMPARE(result, 3);
    QCOMPARE(question.asked, 1);
}

void TestProgressDialog::cancelThroughTheMessageBox()
{
    TfrmProgress dlg;
    int stops = 0;
    dlg.prepare(ProgressCase::ConsoleTest, "x.arc", [&stops] { ++stops; });
    QString boxText;
    QString boxTitle;
    // Answer the real message box: No first, then Yes on a second press.
    const auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(50, [&, button] {
            // If no message box is active, nothing is clicked and guardModal ends the run with 99.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            boxText = box->text();
            boxTitle = box->windowTitle();
            box->button(button)->click();
        });
    };
    // Runs inside the modal loop: after No the dialog stays open with outcome 1, and the second
    // press, answered Yes, ends the run with 3.
    QTimer::singleShot(0, [&] {
        answer(QMessageBox::No);
        dlg.btnCancel->click();
        QCOMPARE(dlg.MyResult, 1);
        QVERIFY(dlg.isVisible());
        answer(QMessageBox::Yes);
        dlg.btnCancel->click();
    });
    guardModal(dlg);
    QCOMPARE(dlg.showProgress(), 3);
    QCOMPARE(stops, 1);
    QCOMPARE(boxText, QString("Do you want to stop current operation?"));
    QCOMPARE(boxTitle, QString("Archive x.arc"));
}

void TestProgressDialog::escapeAsksInsteadOfClosing()
{
    TfrmProgress dlg;
    ScriptedQuestion question(false);
    dlg.setQuestion(&question);
    dlg.prepare(ProgressCase::ConsoleExtract, "x.arc");
    dlg.showModeless();
    // Escape asks the question instead of closing; the "no" answer keeps the dialog open, and
    // close() asks again.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QCOMPARE(question.asked, 1);
    QVERIFY(dlg.isVisible());
    dlg.close();
    QCOMPARE(question.asked, 2);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.MyResult, 1);
    dlg.hide();
}

void TestProgressDialog::failingHookStillAborts()
{
    TfrmProgress dlg;
    ScriptedQuestion question(true);
    dlg.setQuestion(&question);
    // The hook throws, yet CancelOperation still returns true and aborts with 3, so the exception
    // does not escape the cancel.
    dlg.prepare(ProgressCase::LibraryExtractAll, "x.7z",
                [] { throw std::runtime_error("worker already gone"); });
    dlg.showModeless();
    QVERIFY(dlg.CancelOperation());
    QCOMPARE(dlg.MyResult, 3);
    QVERIFY(!dlg.isVisible());
}

void TestProgressDialog::operationEndingDuringQuestionKeepsItsOutcome()
{
    TfrmProgress dlg;
    ScriptedQuestion question(true);
    dlg.setQuestion(&question);
    int stops = 0;
    dlg.prepare(ProgressCase::LibraryTest, "x.7z", [&stops] { ++stops; });
    // The worker finishes while the user reads the question.
    question.whileAsking = [&dlg] {
        // Posts the end from another thread and handles it while the question is open, so DONE
        // arrives before the yes; the run keeps outcome 1 and the hook is not run.
        std::thread worker([&dlg] { platform::postMessage(&dlg, platform::WM_PROGRESS_DONE); });
        worker.join();
        QCoreApplication::processEvents();
    };
    QTimer::singleShot(0, [&dlg] { dlg.btnCancel->click(); });
    guardModal(dlg);
    QCOMPARE(dlg.showProgress(), 1);
    QCOMPARE(question.asked, 1);
    QCOMPARE(stops, 0);
}

void TestProgressDialog::lateMessageAfterCancelKeepsAbort()
{
    TfrmProgress dlg;
    ScriptedQuestion question(true);
    dlg.setQuestion(&question);
    dlg.prepare(ProgressCase::ConsoleExtract, "x.arc");
    dlg.showModeless();
    QVERIFY(dlg.CancelOperation());
    // The killed run's end notification still reports.
    platform::sendMessage(&dlg, platform::WM_PROGRESS_DONE);
    // The late DONE does not replace the abort, and showProgress returns 3 at once.
    QCOMPARE(dlg.MyResult, 3);
    QCOMPARE(dlg.showProgress(), 3);
}

void TestProgressDialog::cancelRemovesWorkFilesOfConsoleAdd_data()
{
    QTest::addColumn<int>("fCase");
    QTest::addColumn<bool>("removed");
    // Only console add removes the work file; library add and console test leave it.
    QTest::newRow("console add") << 0 << true;
    QTest::newRow("library add") << 9 << false;
    QTest::newRow("console test") << 1 << false;
}

void TestProgressDialog::cancelRemovesWorkFilesOfConsoleAdd()
{
    QFETCH(int, fCase);
    QFETCH(bool, removed);
    QDir dir(env->path());
    QVERIFY(dir.mkdir("backups"));
    QVERIFY(dir.cd("backups"));
    // Only an "arcwork*.tmp" file in the archive's own folder counts as a work file; the others
    // share part of that name, are in another folder or have another extension, and must stay.
    const QString work = dir.filePath("arcworkQ1w2E3.tmp");
    const QStringList others = {dir.filePath("photos.arc"), dir.filePath("notes.tmp"),
                                dir.filePath("arcwork1.txt"), env->filePath("arcwork7.tmp")};
    for (const QString &path : QStringList{work} + others)
        QVERIFY(writeFile(path));

    TfrmProgress dlg;
    ScriptedQuestion question(true);
    dlg.setQuestion(&question);
    dlg.prepare(fCase, dir.filePath("photos.arc"));
    dlg.showModeless();
    QVERIFY(dlg.CancelOperation());
    QCOMPARE(QFile::exists(work), !removed);
    for (const QString &path : others)
        QVERIFY2(QFile::exists(path), qPrintable(path));
}

void TestProgressDialog::retranslates()
{
    TfrmProgress dlg;
    dlg.prepare(ProgressCase::ConsoleTest, "x.arc");
    bc::test::MarkingTranslator translator("bc::TfrmProgress");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The switch reaches the forms as a posted event.
    QTRY_COMPARE(dlg.lblArchCaption->text(), QString("[ru]Archive:"));
    QCOMPARE(dlg.lblFilesSizeCaption->text(), QString("[ru]Uncompressed size:"));
    QCOMPARE(dlg.lblFileNameCaption->text(), QString("[ru]Testing file:"));
    QCOMPARE(dlg.btnCancel->text(), QString("[ru]Cancel"));
    QCOMPARE(dlg.btnCancel->accessibleName(), QString("[ru]Cancel"));
    dlg.prepare(ProgressCase::ConsoleAdd, "x.arc");
    // A prepare after the switch uses the translated caption for the new case.
    QCOMPARE(dlg.lblFileNameCaption->text(), QString("[ru]Compressing file:"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // Removing the translator brings the source texts back, again through a posted event.
    QTRY_COMPARE(dlg.lblFileNameCaption->text(), QString("Compressing file:"));
    QCOMPARE(dlg.btnCancel->text(), QString("Cancel"));
}

QTEST_MAIN(TestProgressDialog)
#include "test_progress_dialog.moc"
