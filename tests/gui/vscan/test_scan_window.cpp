// The scan window against the local fake of the scanning service: rows, verdicts, the
// panels that follow the scan's reports, and the buttons as a user presses them.
#include "common/isolated_environment.h"
#include "common/recording_shell_launcher.h"
#include "common/scripted_questions.h"
#include "core/vscan/scan_events.h"
#include "core/vscan/task_list.h"
#include "gui/vscan/scan_rows.h"
#include "gui/vscan/scan_tree_model.h"
#include "gui/vscan/scan_window.h"
#include "scan_fixture.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QTranslator>
#include <QTreeView>
#include <QtTest>

using namespace bc;
using bc::scanwindow::RowIcon;
using bc::test::FakeReply;
using bc::test::FakeService;
using vscan::ScanState;
using vscan::ScanTaskData;
using vscan::ScanTaskPtr;
namespace service = bc::test::service;

namespace {

// Request paths the fake service is scripted to answer through on(). Each test scripts only the
// paths its scan will reach. kDate is the fixed date that the scripted site reports carry.
const QByteArray kSiteReport = "/ru/file/upload/?sha256=";
const QByteArray kApi = "/vtapi/v2/file/report";
const QByteArray kReanalyse = "/ru/file/abc/reanalyse/";
const QString kDate = QStringLiteral("2024-01-31 09:05:00");

// Hex digest of the exact bytes that scan() writes to disk, so a scripted report names the same
// MD5 and SHA-256 as the file under test.
QString hashOf(const QByteArray &bytes, QCryptographicHash::Algorithm algorithm)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, algorithm).toHex());
}

// The clean engines from cleanEngines(clean, detecting) come first, then `detecting` engines named
// Bad0, Bad1, … with verdicts Trojan.Gen.0, …. For 3 and 60 this gives 63 entries, the last three
// detecting. The row pattern in verdicts() allows a single digit, so the data rows keep
// `detecting` below ten.
QList<service::Engine> enginesWith(int detecting, int clean)
{
    QList<service::Engine> engines = service::cleanEngines(clean, detecting);
    for (int i = 0; i < detecting; ++i)
        engines.append({QStringLiteral("Bad%1").arg(i), QStringLiteral("Trojan.Gen.%1").arg(i)});
    return engines;
}

} // namespace

// Each test gets a fresh fake service, isolated environment and scan window from init(), and
// cleanup() tears them down.
class TestScanWindow : public QObject
{
    Q_OBJECT
private:
    // Holds the temporary tree where scan() creates its folders.
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    std::unique_ptr<FakeService> m_fake;
    // Parent of the scan window: ScanWindow::of() hands out the window for this owner, and
    // resetting the owner destroys the window.
    std::unique_ptr<QWidget> m_owner;
    ScanWindow *m_window = nullptr;
    // Supplies scripted yes/no answers and records each question the window asks.
    ScriptedQuestions m_questions;
    // Counter that gives every scan() call its own Tmp$N folder.
    int m_folders = 0;

    // Looks a widget up by objectName. A missing name aborts the whole run through qFatal, so a
    // renamed control fails loudly instead of being dereferenced as null.
    template <typename T> T *control(const char *name) const
    {
        T *found = m_window->findChild<T *>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QToolButton *button(const char *name) const { return control<QToolButton>(name); }
    QTreeView *tree() const { return control<QTreeView>("vt2"); }
    ScanTreeModel *model() const { return m_window->model(); }
    QLabel *notice() const { return control<QLabel>("pnlMsg"); }
    QString processText() const { return control<QLabel>("lblProcess")->text(); }

    // A file of its own folder, scanned as the main window hands it over.
    ScanTaskPtr scan(const QString &name, const QByteArray &bytes)
    {
        // The window is given a folder, not a file, so each file gets a new folder in which it is
        // the only entry.
        const QString folder = m_env->filePath(QStringLiteral("Tmp$%1").arg(++m_folders));
        QDir().mkpath(folder);
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return nullptr;
        file.close();
        // Returns null if the write fails or the model did not gain exactly one file, so
        // QVERIFY(task) catches both. The new file is taken to be the row at the old count.
        const int before = model()->fileCount();
        m_window->addNewTask(folder);
        if (model()->fileCount() != before + 1)
            return nullptr;
        return model()->taskAt(model()->index(before, 0));
    }

    // Scrolls first so the row's visualRect lies inside the viewport. The click is sent to the
    // viewport at the rect's centre, as a user's click would be.
    void clickRow(const QModelIndex &index)
    {
        tree()->scrollTo(index);
        const QRect rect = tree()->visualRect(index);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Column-0 texts of the engine rows under a file row, in model order.
    QStringList engineRowTexts(const QModelIndex &file) const
    {
        QStringList texts;
        for (int i = 0; i < model()->rowCount(file); ++i)
            texts << model()->index(i, 0, file).data().toString();
        return texts;
    }

private slots:
    // Proxy settings exclude localhost so the scan's requests reach the fake directly. Both the
    // API and the site base point at the fake's root. The report variable is cleared so the
    // window's link shows the site root. The window must be exposed before any click or visibility
    // check is meaningful.
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        qputenv("no_proxy", "127.0.0.1,localhost");
        m_fake = std::make_unique<FakeService>();
        qputenv("BRINDLECAP_VSCAN_API", m_fake->root().toUtf8());
        qputenv("BRINDLECAP_VSCAN_SITE", m_fake->root().toUtf8());
        qunsetenv("BRINDLECAP_VSCAN_REPORT");
        m_owner = std::make_unique<QWidget>();
        m_window = ScanWindow::of(m_owner.get());
        m_window->setTimings(test::fastTimings());
        m_window->setQuestions(&m_questions);
        m_window->showInFront();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    // Order matters: the window and its running scan go first, while the fake service and the
    // files still exist. The questions are reset so answers and logged asks do not carry into the
    // next test.
    void cleanup()
    {
        m_owner.reset(); // the window with it, then its scan
        m_fake.reset();
        m_env.reset();
        m_questions = ScriptedQuestions();
    }

    void verdicts_data();
    void verdicts();
    void panelsFollowTheScanReports();
    void rescanWithAndWithoutARow();
    void showOnSiteOpensTheAnalysisPage();
    void stopAndClearWhileWorkersRun();
    void exitOnlyHidesAndKeepsTheTasks();
    void linkOpensTheConfiguredSite();
    void languageSwitchRetranslates();
};

// Columns: engines that detect, engines that report clean, the expected icon of the file row, and
// whether the tree expands that row on its own.
void TestScanWindow::verdicts_data()
{
    QTest::addColumn<int>("detecting");
    QTest::addColumn<int>("clean");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("expanded");
    QTest::newRow("three of sixty-three") << 3 << 60 << int(RowIcon::SomeDetect) << true;
    QTest::newRow("clean") << 0 << 70 << int(RowIcon::Clean) << false;
    QTest::newRow("all detect") << 4 << 0 << int(RowIcon::Infected) << true;
}

// The site lookup reports the detection count. The POST to the API returns the full report with
// the engine list, and the detection rows come from that report.
void TestScanWindow::verdicts()
{
    QFETCH(int, detecting);
    QFETCH(int, clean);
    QFETCH(int, icon);
    QFETCH(bool, expanded);
    // The content varies with `detecting`, so each data row's file has its own hashes.
    const QByteArray content = "MZ scanned file " + QByteArray::number(detecting);
    m_fake->on("GET", kSiteReport, {service::siteKnown(detecting, detecting + clean, kDate)});
    m_fake->on("POST", kApi,
               {service::finishedReport(hashOf(content, QCryptographicHash::Md5),
                                        hashOf(content, QCryptographicHash::Sha256),
                                        enginesWith(detecting, clean))});
    const ScanTaskPtr task = scan(QStringLiteral("setup.exe"), content);
    QVERIFY(task);
    const QModelIndex file = model()->indexOf(task);
    QCOMPARE(file.data().toString(), QStringLiteral("setup.exe"));

    // One row per detecting engine plus one summary row for all clean engines: 3/60 gives 4 rows,
    // 0/70 gives 1 row, and 4/0 gives 4 rows with no summary.
    const int rows = detecting + (clean > 0 ? 1 : 0);
    // Detections are named by the API follow-up, which also brings the permalink.
    QTRY_VERIFY_WITH_TIMEOUT(model()->rowCount(file) == rows &&
                                 (detecting == 0 || !task->data().permalink.isEmpty()),
                             20000);
    const QStringList texts = engineRowTexts(file);
    // Detection rows come first and read "engine:  verdict", with two spaces after the colon.
    for (int i = 0; i < detecting; ++i) {
        QVERIFY2(QRegularExpression(QStringLiteral("^Bad\\d:  Trojan\\.Gen\\.\\d$"))
                     .match(texts[i])
                     .hasMatch(),
                 qPrintable(texts[i]));
        QCOMPARE(model()->index(i, 0, file).data(ScanTreeModel::IconRole).toInt(),
                 int(RowIcon::EngineDetects));
    }
    // The summary row is last and counts the clean engines, e.g. "60 - no virus found".
    if (clean > 0) {
        QCOMPARE(texts.last(), QStringLiteral("%1 - no virus found").arg(clean));
        QCOMPARE(model()->index(rows - 1, 0, file).data(ScanTreeModel::IconRole).toInt(),
                 int(RowIcon::EngineClean));
    }
    QCOMPARE(file.data(ScanTreeModel::IconRole).toInt(), icon);
    QCOMPARE(tree()->isExpanded(file), expanded);
    // The status column reads "complete" only for a file that no engine flags; otherwise it is
    // empty.
    QCOMPARE(model()->index(file.row(), 1).data().toString(),
             detecting == 0 ? QStringLiteral("complete") : QString());
}

void TestScanWindow::panelsFollowTheScanReports()
{
    // Starting with an empty path creates the task list and its event source, which this test then
    // drives by emitting events directly.
    m_window->addNewTask(QString()); // the scan's machinery, no files yet
    vscan::ScanEvents *events = m_window->taskList()->events();
    QWidget *about = control<QWidget>("pnlAbout");
    QWidget *progress = control<QWidget>("pnlProgressbar");
    QProgressBar *bar = control<QProgressBar>("prBar");
    QVERIFY(!about->isHidden());
    QVERIFY(progress->isHidden());
    QCOMPARE(processText(), QStringLiteral("Wait..."));
    // The radar turns on its own.
    const int frame = m_window->radarFrameShown();
    QTRY_VERIFY(m_window->radarFrameShown() != frame);

    // This task never reaches the service; it exists only so that fileStarted has something to
    // show.
    auto task = std::make_shared<vscan::ScanTask>(m_env->filePath(QStringLiteral("big.iso")),
                                                  ScanState::WebRequest);
    emit events->fileStarted(task);
    QTRY_VERIFY(!progress->isHidden());
    QVERIFY(about->isHidden());
    QCOMPARE(control<QLabel>("lblFileName")->text(), QStringLiteral("big.iso"));

    // Each progress percentage and the label it must produce. The bar's maximum stays 100 for
    // plain percentage events.
    const struct
    {
        int percent;
        const char *label;
    } steps[] = {
        {0, "File virus scan..."},
        {10, "Deep virus scanning. Please wait..."},
        {12, "Deep virus scanning. Please wait..."}, // the bar moves, the label stays
        {40, "Send file to cloud antivirus..."},
        {41, "Receiving results..."},
        {100, "Scan complete"},
    };
    for (const auto &step : steps) {
        emit events->progress(step.percent);
        // Every step moves the bar or the label, so both together show it was handled.
        QTRY_VERIFY(bar->value() == step.percent && processText() == QLatin1String(step.label));
        QCOMPARE(bar->maximum(), 100);
    }
    // A refresh replaces the step label with the results-received text.
    emit events->refresh(2);
    QTRY_COMPARE(processText(), QStringLiteral("Scan results received"));

    // The transfer's own figures size the bar.
    task->modify([](ScanTaskData &d) {
        d.totalProgress = 5000;
        d.currentProgress = 1250;
    });
    emit events->transfer(task);
    QTRY_COMPARE(bar->maximum(), 5000);
    QCOMPARE(bar->value(), 1250);

    // Idle swaps the panels back: the progress panel hides and the about panel returns.
    emit events->idle();
    QTRY_VERIFY(progress->isHidden());
    QVERIFY(!about->isHidden());

    // A later notice replaces the text of the one already shown in the same panel.
    emit events->netProblem();
    QTRY_VERIFY(notice()->isVisible());
    QCOMPARE(notice()->text(), QStringLiteral("Possible internet connection problem..."));
    emit events->notice(QStringLiteral("Set your own key in the settings."));
    QTRY_COMPARE(notice()->text(), QStringLiteral("Set your own key in the settings."));
    QVERIFY(notice()->isVisible());
}

void TestScanWindow::rescanWithAndWithoutARow()
{
    // Nothing selected: a notice for a second, and nothing is asked of the service.
    QVERIFY(button("btnRescan")->isEnabled());
    // The notice appears synchronously on the click. The first request count proves the click
    // alone sends nothing to the fake.
    QTest::mouseClick(button("btnRescan"), Qt::LeftButton);
    QVERIFY(notice()->isVisible());
    QCOMPARE(notice()->text(), QStringLiteral("No file selected"));
    QCOMPARE(notice()->width(), 252); // a short notice gets the narrowest panel
    QTRY_VERIFY_WITH_TIMEOUT(notice()->isHidden(), 3000);
    QCOMPARE(m_fake->requests().size(), 0);

    m_fake->on("GET", kSiteReport, {service::siteKnown(0, 70, kDate)});
    m_fake->on("GET", kReanalyse, {FakeReply(200, "{}")});
    const ScanTaskPtr task = scan(QStringLiteral("clean.exe"), "clean bytes");
    QVERIFY(task);
    // The site reports nothing detected, so the scan ends in ReportAsSiteNegative with a single
    // clean summary row.
    QTRY_VERIFY_WITH_TIMEOUT(task->state() == ScanState::ReportAsSiteNegative, 20000);
    const QModelIndex file = model()->indexOf(task);
    QTRY_COMPARE(model()->rowCount(file), 1);

    // Clicking the status column selects the file row, which fills the status bar with the file's
    // path.
    clickRow(model()->index(file.row(), 1));
    QCOMPARE(control<QLabel>("stsbrPath")->text(), task->fileName());
    QVERIFY(button("btnRescan")->isEnabled());
    // Cancel stays disabled because this file's scan has already finished.
    QVERIFY(!button("btnCancel")->isEnabled());
    // Rescan clears the file's engine rows at once and leaves the finished state. The reanalyse
    // request then reaches the fake exactly once.
    QTest::mouseClick(button("btnRescan"), Qt::LeftButton);
    QVERIFY(notice()->isHidden());
    QCOMPARE(model()->rowCount(file), 0);
    QVERIFY(task->state() != ScanState::ReportAsSiteNegative);
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->countTo(kReanalyse) == 1, 20000);
}

void TestScanWindow::showOnSiteOpensTheAnalysisPage()
{
    // While this recorder exists, shell launches are appended to launcher.calls instead of opening
    // a browser.
    platform::RecordingShellLauncher launcher;
    m_fake->on("GET", kSiteReport, {service::siteKnown(0, 70, kDate)});
    const ScanTaskPtr task = scan(QStringLiteral("clean.exe"), "clean bytes");
    QVERIFY(task);
    QTRY_VERIFY_WITH_TIMEOUT(task->state() == ScanState::ReportAsSiteNegative, 20000);
    // A result from the site lookup alone carries an analysis address but no permalink. The button
    // must open that address.
    const ScanTaskData d = task->data();
    QVERIFY(d.permalink.isEmpty());
    QVERIFY(!d.lastAnalysisUrl.isEmpty());

    // The button stays disabled until a row is selected.
    QVERIFY(!button("btnInfoFromSite")->isEnabled());
    // A click on the file's engine row stands for the file.
    const QModelIndex file = model()->indexOf(task);
    tree()->expand(file);
    QTRY_COMPARE(model()->rowCount(file), 1);
    clickRow(model()->index(0, 0, file));
    QVERIFY(button("btnInfoFromSite")->isEnabled());
    QTest::mouseClick(button("btnInfoFromSite"), Qt::LeftButton);
    QCOMPARE(launcher.calls, QList<platform::RecordingShellLauncher::Call>(
                                 {{QStringLiteral("openWebAddress"), {d.lastAnalysisUrl}}}));
}

void TestScanWindow::stopAndClearWhileWorkersRun()
{
    // The service takes the site queries and answers none for two minutes.
    m_fake->on("GET", kSiteReport, {FakeReply(200, service::siteKnown(0, 70, kDate), 120000)});
    const ScanTaskPtr first = scan(QStringLiteral("one.exe"), "first file");
    const ScanTaskPtr second = scan(QStringLiteral("two.exe"), "second file");
    QVERIFY(first && second);
    // Both queries have reached the fake before anything is pressed.
    QTRY_VERIFY_WITH_TIMEOUT(m_fake->countTo(kSiteReport) == 2, 20000);
    QTRY_COMPARE(model()->index(0, 1).data().toString(), QStringLiteral("query..."));

    clickRow(model()->indexOf(first));
    QVERIFY(button("btnCancel")->isEnabled());
    QTest::mouseClick(button("btnCancel"), Qt::LeftButton);
    // Stop acts synchronously on the selected file: state, status text, warning icon and the
    // Cancel button all change before the next event loop turn.
    QCOMPARE(first->state(), ScanState::UserStop);
    QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("stopped"));
    QCOMPARE(model()->index(0, 0).data(ScanTreeModel::IconRole).toInt(), int(RowIcon::Warning));
    QVERIFY(!button("btnCancel")->isEnabled());

    // No keeps every row.
    clickRow(model()->indexOf(second));
    // One scripted answer per question, and only the question about clearing is expected.
    m_questions.yesNo = {false};
    QTest::mouseClick(button("btnClear"), Qt::LeftButton);
    QCOMPARE(m_questions.yesNoAsks,
             QStringList{QStringLiteral("Clean list and break current scan?")});
    QCOMPARE(model()->rowCount(), 2);
    // After No, the second file is still waiting on its site query.
    QCOMPARE(second->state(), ScanState::ReportAsSite);

    // Yes stops the selected file and empties the list while the other query still runs.
    m_questions.yesNo = {true};
    // Yes empties both the model and the task list, stops the selected file, and resets the status
    // bar and the info button.
    QTest::mouseClick(button("btnClear"), Qt::LeftButton);
    QCOMPARE(model()->rowCount(), 0);
    QCOMPARE(m_window->taskList()->size(), 0);
    QCOMPARE(second->state(), ScanState::UserStop);
    QVERIFY(control<QLabel>("stsbrPath")->text().isEmpty());
    QVERIFY(!button("btnInfoFromSite")->isEnabled());

    // A late report about a cleared task finds no row.
    emit m_window->taskList()->events()->results(first);
    emit m_window->taskList()->events()->showTask(second);
    QTest::qWait(50);
    QCOMPARE(model()->rowCount(), 0);

    // The list goes on with new files.
    m_fake->on("GET", kSiteReport, {service::siteKnown(0, 70, kDate)});
    const ScanTaskPtr third = scan(QStringLiteral("three.exe"), "third file");
    QVERIFY(third);
    QCOMPARE(model()->rowCount(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(third->state() == ScanState::ReportAsSiteNegative, 20000);
}

void TestScanWindow::exitOnlyHidesAndKeepsTheTasks()
{
    // One window per owner: it is named frmVScan, parented to the owner, and of() returns the same
    // instance each time.
    QCOMPARE(m_window->objectName(), QStringLiteral("frmVScan"));
    QCOMPARE(m_window->parent(), m_owner.get());
    QCOMPARE(ScanWindow::of(m_owner.get()), m_window);

    // The answer comes only after the window is gone from the screen.
    m_fake->on("GET", kSiteReport, {FakeReply(200, service::siteKnown(0, 70, kDate), 500)});
    const ScanTaskPtr task = scan(QStringLiteral("kept.exe"), "kept");
    QVERIFY(task);
    QTest::mouseClick(button("btnClose"), Qt::LeftButton);
    QVERIFY(m_window->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(task->state() == ScanState::ReportAsSiteNegative, 20000);

    // Reopening through of() shows the same window, and the kept row already reads "complete".
    ScanWindow *again = ScanWindow::of(m_owner.get());
    QCOMPARE(again, m_window);
    again->showInFront();
    QVERIFY(again->isVisible());
    QCOMPARE(again->model()->rowCount(), 1);
    QCOMPARE(again->model()->taskAt(again->model()->index(0, 0)), task);
    QCOMPARE(again->model()->index(0, 1).data().toString(), QStringLiteral("complete"));
}

void TestScanWindow::linkOpensTheConfiguredSite()
{
    platform::RecordingShellLauncher launcher;
    QLabel *link = control<QLabel>("lblURLlabel");
    // With no report server set, the link shows the site root that init() took from the fake.
    QCOMPARE(link->text(), m_fake->root());
    QTest::mouseClick(link, Qt::LeftButton);
    QCOMPARE(launcher.calls, QList<platform::RecordingShellLauncher::Call>(
                                 {{QStringLiteral("openWebAddress"), {m_fake->root()}}}));

    // With a report server configured, the link names it.
    qputenv("BRINDLECAP_VSCAN_REPORT", "http://127.0.0.1:9/");
    QWidget owner;
    ScanWindow *other = ScanWindow::of(&owner);
    QVERIFY(other->findChild<QLabel *>(QStringLiteral("lblURLlabel"))
                ->text()
                .startsWith(QStringLiteral("http://127.0.0.1:9")));
    qunsetenv("BRINDLECAP_VSCAN_REPORT");
}

namespace {

// Marks every text of the scan window, so that a test sees which ones were read again.
class MarkingTranslator : public QTranslator
{
public:
    // A plain QTranslator with nothing loaded counts as empty. Overriding isEmpty lets this one be
    // taken as a real translator.
    bool isEmpty() const override { return false; }
    // Only texts in the scan window's context are wrapped, e.g. "virus scan" becomes "<virus
    // scan>". Other contexts get a null string and keep their source text.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        return qstrcmp(context, "bc::ScanWindow") == 0
                   ? QStringLiteral("<%1>").arg(QString::fromUtf8(source))
                   : QString();
    }
};

} // namespace

void TestScanWindow::languageSwitchRetranslates()
{
    // An Error task is added straight to the task list, so its status text can be checked for
    // translation.
    m_window->addNewTask(QString());
    auto task = std::make_shared<vscan::ScanTask>(m_env->filePath(QStringLiteral("x.exe")),
                                                  ScanState::Error);
    m_window->taskList()->addTask(task);
    QTRY_COMPARE(model()->rowCount(), 1);
    // Progress 41 selects the receiving label, which must be re-translated from the current step
    // rather than kept as shown.
    emit m_window->taskList()->events()->progress(41);
    QTRY_COMPARE(processText(), QStringLiteral("Receiving results..."));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Brindlecap - virus scan"));

    MarkingTranslator marking;
    // The window's title prefix is not a translated text; only the part after it is wrapped.
    QCoreApplication::installTranslator(&marking); // sends the language change
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Brindlecap - <virus scan>"));
    QCOMPARE(button("btnRescan")->toolTip(), QStringLiteral("<Rescan>"));
    QCOMPARE(control<QLabel>("lblDescribe")->text(),
             QStringLiteral("<Virus scanner for files up to 128MB>"));
    QCOMPARE(processText(), QStringLiteral("<Receiving results...>"));
    // The model's header and status texts also follow the language change.
    QCOMPARE(model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("<File name>"));
    QCOMPARE(model()->index(0, 1).data().toString(), QStringLiteral("<error>"));

    // Removing the translator sends another language change, which restores the plain texts.
    QCoreApplication::removeTranslator(&marking);
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Brindlecap - virus scan"));
    QCOMPARE(processText(), QStringLiteral("Receiving results..."));
}

QTEST_MAIN(TestScanWindow)
#include "test_scan_window.moc"
