/*
 * Checks the information window shown after an archive job through its public labels, captions and
 * fields. Each test builds a PackInfoDialog and sets its summary, displayCase and
 * destinationFolder fields before calling show(), so every expected text and position is the one
 * in place after a show. Showing the same dialog again after changing a field must refresh what it
 * displays. The OK test runs the dialog modally, does its clicks from a zero-delay timer guarded
 * by closeLater, and compares the calls RecordingShellLauncher recorded. The translation test
 * installs MarkingTranslator for the dialog's context and waits for the captions to pick up the
 * marked texts.
 */
#include "core/dialogs/library_summary.h"
#include "core/dialogs/pack_info_fields.h"
#include "gui/dialogs/elided_label.h"
#include "gui/dialogs/pack_info_dialog.h"

#include "common/recording_shell_launcher.h"
#include "dialog_test_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace bc;
using bc::platform::RecordingShellLauncher;

class TestPackInfoDialog : public QObject
{
    Q_OBJECT
private slots:
    void namesAndFixedCaptions();
    void libraryJobSummaryIsShown();
    void consoleSummaryShowsProcessorTime();
    void captionsPerCase_data();
    void captionsPerCase();
    void longArchivePathIsShortenedInTheMiddle();
    void okOpensTheDestination_data();
    void okOpensTheDestination();
    void retranslates();
};

// Each value label must have a partner named with the suffix Caption, and both need an accessible
// name. The value labels must go strictly down the window in list order: each y is compared with
// the one before, starting from -1.
void TestPackInfoDialog::namesAndFixedCaptions()
{
    PackInfoDialog dlg;
    QCOMPARE(dlg.objectName(), QString("frmPackInfo"));
    QCOMPARE(dlg.windowTitle(), QString("Information"));
    const QStringList rows = {"lblArchName", "lblInpFilesQuantity",
                              "lblInpSize",  "lblOutFilesQuantity",
                              "lblOutSize",  "lblRatio",
                              "lblSpeed",    "lblTimeReal",
                              "lblTimeCPU"};
    int previousTop = -1;
    for (const QString &row : rows) {
        auto *value = dlg.findChild<QLabel *>(row);
        auto *caption = dlg.findChild<QLabel *>(row + "Caption");
        QVERIFY2(value && caption, qPrintable(row));
        QVERIFY2(!value->accessibleName().isEmpty(), qPrintable(row));
        QVERIFY2(!caption->accessibleName().isEmpty(), qPrintable(row));
        QVERIFY2(value->y() > previousTop, qPrintable(row)); // top to bottom in this order
        previousTop = value->y();
    }
    QVERIFY(dlg.findChild<QPushButton *>("btnOK"));
    QVERIFY(dlg.findChild<QCheckBox *>("chkShowFolder"));
    QCOMPARE(dlg.lblArchNameCaption->text(), QString("Archive:"));
    QCOMPARE(dlg.lblInpFilesQuantityCaption->text(), QString("Source files count:"));
    QCOMPARE(dlg.lblInpSizeCaption->text(), QString("Uncompressed size:"));
    QCOMPARE(dlg.lblRatioCaption->text(), QString("Compression ratio:"));
    // Texts are compared exactly, so the button's "Ok" spelling and the checkbox's leading space
    // are part of what is expected.
    QCOMPARE(dlg.btnOK->text(), QString("Ok"));
    QCOMPARE(dlg.chkShowFolder->text(), QString(" Show destination folder"));
}

void TestPackInfoDialog::libraryJobSummaryIsShown()
{
    PackInfoDialog dlg;
    dlg.displayCase = PackInfoCase::Test;
    LibrarySummary summary;
    // Worked numbers: 3 * 2^30 bytes in and 3 * 2^29 out give 3072 MB and 1536 MB. The extra 1024
    // and 512 bytes do not move the rounded MB values. The item added with true is left out of
    // both counts, so each count is 2.
    summary.addItem(false, 3 * (quint64(1) << 30), 3 * (quint64(1) << 29));
    summary.addItem(true, 0, 0);
    summary.addItem(false, 1024, 512);
    // What a library test job's summary() holds.
    dlg.summary = summaryPackInfo(summary, SummaryOperation::Test, 1500, QLocale::c());
    dlg.summary.archiveName = "photos.7z";

    dlg.show();
    QCOMPARE(dlg.lblArchName->text(), QString("photos.7z"));
    QCOMPARE(dlg.lblInpFilesQuantity->text(), QString("2"));
    QCOMPARE(dlg.lblOutFilesQuantity->text(), QString("2"));
    QCOMPARE(dlg.lblInpSize->text(), QString("3072 MB"));
    QCOMPARE(dlg.lblOutSize->text(), QString("1536 MB"));
    QCOMPARE(dlg.lblRatio->text(), QString("50.00"));
    QCOMPARE(dlg.lblTimeReal->text(), QString("1500 ms"));
    QCOMPARE(dlg.lblSpeed->text(), QString("2048 MB/s"));
    // A summary built from a library job is expected to hide the processor-time row, both the
    // value and its caption.
    QVERIFY(!dlg.lblTimeCPU->isVisible());
    QVERIFY(!dlg.lblTimeCPUCaption->isVisible());
    dlg.hide();
}

void TestPackInfoDialog::consoleSummaryShowsProcessorTime()
{
    PackInfoDialog dlg;
    // Filled in order: archive name, source count, source size, result count, result size, ratio,
    // real time, processor time and speed. The checks below read back the processor time, ratio
    // and speed from these places.
    dlg.summary = {"data.arc", "3",      "2,048 bytes", "3",      "1,024 bytes",
                   "50%",      "0.52 s", "0.40 s",      "12 KB/s"};
    dlg.displayCase = PackInfoCase::Add;
    dlg.show();
    QVERIFY(dlg.lblTimeCPU->isVisible());
    QCOMPARE(dlg.lblTimeCPU->text(), QString("0.40 s"));
    QCOMPARE(dlg.lblRatio->text(), QString("50%"));
    QCOMPARE(dlg.lblSpeed->text(), QString("12 KB/s"));
    dlg.hide();

    // The next summary, from a library run, hides the row again.
    dlg.summary.cpuTime = "c";
    dlg.show();
    QVERIFY(!dlg.lblTimeCPU->isVisible());
    dlg.hide();
}

void TestPackInfoDialog::captionsPerCase_data()
{
    // Columns are a displayCase number, the five captions listed in the comment, whether the
    // show-folder box is visible, and the OK button's x.
    QTest::addColumn<int>("displayCase");
    QTest::addColumn<QStringList>("captions"); // source size, count, size, speed, time
    QTest::addColumn<bool>("boxShown");
    QTest::addColumn<int>("okLeft");
    QTest::newRow("add") << 0
                         << QStringList{"Uncompressed size:", "Compressed files:",
                                        "Compressed size:", "Compression speed:",
                                        "Compression time:"}
                         << false << 192;
    // Case 1 (test) keeps the same source caption as case 0 (add) and changes only the four result
    // captions.
    QTest::newRow("test") << 1
                          << QStringList{"Uncompressed size:", "Testing files:", "Testing size:",
                                         "Testing speed:", "Testing time:"}
                          << false << 192;
    QTest::newRow("extract") << 2
                             // An extraction reads packed data: its source is not uncompressed.
                             << QStringList{"Packed size:", "Extracted files:", "Extracted size:",
                                            "Extracted speed:", "Extracted time:"}
                             << true << 344;
}

void TestPackInfoDialog::captionsPerCase()
{
    QFETCH(int, displayCase);
    QFETCH(QStringList, captions);
    QFETCH(bool, boxShown);
    QFETCH(int, okLeft);
    PackInfoDialog dlg;
    // Shown for another case first, so the captions are changed, not just left as built.
    dlg.displayCase = displayCase == 2 ? 0 : 2;
    dlg.show();
    dlg.hide();
    dlg.displayCase = displayCase;
    dlg.show();
    QCOMPARE(QStringList({dlg.lblInpSizeCaption->text(), dlg.lblOutFilesQuantityCaption->text(),
                          dlg.lblOutSizeCaption->text(), dlg.lblSpeedCaption->text(),
                          dlg.lblTimeRealCaption->text()}),
             captions);
    QCOMPARE(dlg.chkShowFolder->isVisible(), boxShown);
    // Comparing the button's x catches a show that fails to move it back after the checkbox row
    // was used.
    QCOMPARE(dlg.btnOK->x(), okLeft);
    dlg.hide();
}

void TestPackInfoDialog::longArchivePathIsShortenedInTheMiddle()
{
    PackInfoDialog dlg;
    // Eight repeated folder names make the path wider than the label, so it must be shortened.
    const QString folder = "/home/user/" + QString("very long folder name/").repeated(8);
    const QString path = folder + "holiday photos.7z";
    dlg.summary.archiveName = path;
    dlg.show();
    QCOMPARE(dlg.lblArchName->text(), path);
    QCOMPARE(dlg.lblArchName->toolTip(), path);
    const QString shown = dlg.lblArchName->shownText();
    // U+2026 is the horizontal ellipsis. The start and the file name must both survive, so the cut
    // is somewhere in the middle.
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    QVERIFY2(shown.startsWith("/home/"), qPrintable(shown));
    QVERIFY2(shown.endsWith("photos.7z"), qPrintable(shown)); // the file name stays readable
    // The shortened text must fit inside the label's contents, and the label must also stay inside
    // the dialog's width.
    QVERIFY(dlg.lblArchName->fontMetrics().horizontalAdvance(shown) <=
            dlg.lblArchName->contentsRect().width());
    QVERIFY(dlg.lblArchName->geometry().right() < dlg.width());
    dlg.hide();

    // A short name shown after a long one must appear whole, so the shortening is recomputed on
    // each show.
    dlg.summary.archiveName = "a.7z";
    dlg.show();
    QCOMPARE(dlg.lblArchName->shownText(), QString("a.7z"));
    dlg.hide();
}

void TestPackInfoDialog::okOpensTheDestination_data()
{
    QTest::addColumn<int>("displayCase");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("destDir");
    QTest::addColumn<bool>("opened");
    // The folder name contains a space; the launcher must still receive it unchanged as its single
    // argument.
    QTest::newRow("extract, ticked") << 2 << true << "/home/u/out dir" << true;
    QTest::newRow("extract, not ticked") << 2 << false << "/home/u/out" << false;
    // An empty destination folder opens nothing, even with the box ticked.
    QTest::newRow("extract, ticked, no folder") << 2 << true << "" << false;
    // In the test case the box is not offered, so the tick set below has no effect.
    QTest::newRow("test, box not offered") << 1 << true << "/home/u/out" << false;
}

void TestPackInfoDialog::okOpensTheDestination()
{
    QFETCH(int, displayCase);
    QFETCH(bool, tick);
    QFETCH(QString, destDir);
    QFETCH(bool, opened);
    RecordingShellLauncher launcher;
    PackInfoDialog dlg;
    dlg.displayCase = displayCase;
    dlg.destinationFolder = destDir;
    // A zero-delay timer fires only once exec() has entered its modal loop. The lambda then acts
    // on the open dialog.
    QTimer::singleShot(0, &dlg, [&dlg, tick] {
        QVERIFY(!dlg.chkShowFolder->isChecked()); // unticked on every showing
        if (tick)
            dlg.chkShowFolder->setChecked(true);
        QTest::mouseClick(dlg.btnOK, Qt::LeftButton);
    });
    bc::test::closeLater(&dlg);
    // Every row expects Accepted from exec(). If closeLater's 99 ended the loop instead, this
    // comparison fails rather than the test hanging.
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    // The expected result is either one "open" call with the folder or no call at all.
    const QList<RecordingShellLauncher::Call> expected =
        opened ? QList<RecordingShellLauncher::Call>{{"open", {destDir}}}
               : QList<RecordingShellLauncher::Call>{};
    QCOMPARE(launcher.calls, expected);
}

void TestPackInfoDialog::retranslates()
{
    PackInfoDialog dlg;
    dlg.displayCase = PackInfoCase::Extract;
    dlg.show();
    bc::test::MarkingTranslator translator("bc::PackInfoDialog");
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The switch reaches the forms as a posted event.
    QTRY_COMPARE(dlg.windowTitle(), QString("[ru]Information"));
    QCOMPARE(dlg.lblArchNameCaption->text(), QString("[ru]Archive:"));
    QCOMPARE(dlg.lblOutSizeCaption->text(), QString("[ru]Extracted size:"));
    QCOMPARE(dlg.lblTimeCPUCaption->text(), QString("[ru]Processor time:"));
    QCOMPARE(dlg.chkShowFolder->text(), QString("[ru] Show destination folder"));
    QVERIFY(QCoreApplication::removeTranslator(&translator));
    // Removing the translator brings back the untranslated captions, again after an event, so this
    // check polls too.
    QTRY_COMPARE(dlg.lblOutSizeCaption->text(), QString("Extracted size:"));
    dlg.hide();
}

// QTEST_MAIN creates the application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestPackInfoDialog)
#include "test_pack_info_dialog.moc"
