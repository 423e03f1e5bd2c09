// What the scan window shows for a task, read from its rows (the model and the painted
// cells), without the scanning service.
#include "core/vscan/scan_task.h"
#include "gui/vscan/scan_pictures.h"
#include "gui/vscan/scan_row_delegate.h"
#include "gui/vscan/scan_rows.h"
#include "gui/vscan/scan_texts.h"
#include "gui/vscan/scan_tree_model.h"

#include <QApplication>
#include <QPainter>
#include <QTreeView>
#include <QtTest>

using namespace bc;
using bc::scanwindow::ButtonStates;
using bc::scanwindow::RowIcon;
using vscan::EngineResult;
using vscan::ScanState;
using vscan::ScanTask;
using vscan::ScanTaskData;
using vscan::ScanTaskPtr;

namespace {

// Names run Engine0, Engine1 and so on; only detecting engines get a detection name,
// Trojan.Win32.<i>.
QList<EngineResult> engines(int count, bool detected)
{
    QList<EngineResult> list;
    for (int i = 0; i < count; ++i)
        list.append({QStringLiteral("Engine%1").arg(i), detected, QStringLiteral("1.0"),
                     detected ? QStringLiteral("Trojan.Win32.%1").arg(i) : QString(),
                     QStringLiteral("01.02.2024")});
    return list;
}

// The default path ends in setup.exe, the name that stateColumn expects in the first column.
ScanTaskPtr taskWith(ScanState state, int detecting, int clean, const QString &name = {})
{
    auto task = std::make_shared<ScanTask>(
        name.isEmpty() ? QStringLiteral("/tmp/scan/Tmp$1/setup.exe") : name, state);
    task->modify([&](ScanTaskData &d) {
        d.scansPositive = engines(detecting, true);
        d.scansNegative = engines(clean, false);
    });
    return task;
}

// One cell as the tree paints it.
QImage paintCell(QTreeView &view, const QModelIndex &index, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(view.viewport());
    option.rect = QRect(QPoint(0, 0), size);
    view.itemDelegate()->paint(&painter, option, index);
    painter.end();
    return image;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry the enum and struct types.
Q_DECLARE_METATYPE(bc::vscan::ScanState)
Q_DECLARE_METATYPE(bc::scanwindow::RowIcon)
Q_DECLARE_METATYPE(bc::scanwindow::ButtonStates)

class TestScanRows : public QObject
{
    Q_OBJECT
private slots:
    void fileIcons_data();
    void fileIcons();
    void stateColumn_data();
    void stateColumn();
    void buttonsFollowTheState_data();
    void buttonsFollowTheState();
    void resultAddressIsAlwaysAWebPage_data();
    void resultAddressIsAlwaysAWebPage();
    void progressLabels();
    void engineRowsOfAReport();
    void engineRowsAreRebuiltAndRemoved();
    void transferCellPaintsItsBar();
    void fileRowMarkedWhileItOrAnEngineRowIsSelected();
    void everyPictureIsThere();
    void namesAndAnswersShowAsOneLine();
};

// The counts matter only in some states: RescanNeed stays Waiting and UserStop stays Warning
// despite their results. Detections among clean engines give SomeDetect, detections alone give
// Infected, and WebAnswer already shows its partial results.
void TestScanRows::fileIcons_data()
{
    QTest::addColumn<ScanState>("state");
    QTest::addColumn<int>("detecting");
    QTest::addColumn<int>("clean");
    QTest::addColumn<RowIcon>("icon");
    QTest::newRow("none") << ScanState::None << 0 << 0 << RowIcon::Waiting;
    QTest::newRow("hashing") << ScanState::GettingHash << 0 << 0 << RowIcon::Waiting;
    QTest::newRow("rescan wanted") << ScanState::RescanNeed << 2 << 3 << RowIcon::Waiting;
    QTest::newRow("too large") << ScanState::TooLarge << 0 << 0 << RowIcon::Warning;
    QTest::newRow("error") << ScanState::Error << 0 << 0 << RowIcon::Warning;
    QTest::newRow("stopped") << ScanState::UserStop << 1 << 1 << RowIcon::Warning;
    QTest::newRow("report") << ScanState::Report << 0 << 0 << RowIcon::InProgress;
    QTest::newRow("upload") << ScanState::WebRequest << 0 << 0 << RowIcon::InProgress;
    QTest::newRow("clean") << ScanState::ReportAsSiteNegative << 0 << 70 << RowIcon::Clean;
    QTest::newRow("some detect") << ScanState::ReportComplete << 3 << 60 << RowIcon::SomeDetect;
    QTest::newRow("all detect") << ScanState::WebComplete << 3 << 0 << RowIcon::Infected;
    QTest::newRow("polling shows so far") << ScanState::WebAnswer << 1 << 20 << RowIcon::SomeDetect;
    QTest::newRow("site positive")
        << ScanState::ReportAsSitePositive << 2 << 0 << RowIcon::Infected;
}

// The free function taskIcon and the model's IconRole must agree, and DecorationRole must give a
// real icon for each value.
void TestScanRows::fileIcons()
{
    QFETCH(ScanState, state);
    QFETCH(int, detecting);
    QFETCH(int, clean);
    QFETCH(RowIcon, icon);
    const ScanTaskPtr task = taskWith(state, detecting, clean);
    QCOMPARE(scanwindow::taskIcon(task->data()), icon);
    ScanTreeModel model;
    model.showTasks({task});
    const QModelIndex file = model.index(0, 0);
    QCOMPARE(file.data(ScanTreeModel::IconRole).toInt(), int(icon));
    QVERIFY(!file.data(Qt::DecorationRole).value<QIcon>().isNull());
}

// The percentage is current*100/total, for example 100 of 400 gives 25%, 99 of 100 gives 99%, and
// 7 of 7 gives 100%. States without a percentage show a fixed word or nothing.
void TestScanRows::stateColumn_data()
{
    QTest::addColumn<ScanState>("state");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QString>("text");
    QTest::newRow("hashing") << ScanState::GettingHash << 0LL << 0LL << "preparing...";
    QTest::newRow("too large") << ScanState::TooLarge << 0LL << 0LL << ">128MB";
    QTest::newRow("site query") << ScanState::ReportAsSite << 0LL << 0LL << "query...";
    QTest::newRow("rescan poll") << ScanState::ReportAfterRescan << 0LL << 0LL << "repeat...";
    QTest::newRow("rescan request") << ScanState::RescanRequest << 0LL << 0LL << "repeat...";
    QTest::newRow("web complete") << ScanState::WebComplete << 100LL << 100LL << "complete";
    QTest::newRow("report complete") << ScanState::ReportComplete << 0LL << 0LL << "complete";
    QTest::newRow("site clean") << ScanState::ReportAsSiteNegative << 0LL << 0LL << "complete";
    QTest::newRow("error") << ScanState::Error << 0LL << 0LL << "error";
    QTest::newRow("stopped") << ScanState::UserStop << 0LL << 0LL << "stopped";
    QTest::newRow("waiting") << ScanState::None << 0LL << 0LL << "";
    QTest::newRow("site positive") << ScanState::ReportAsSitePositive << 0LL << 0LL << "";
    QTest::newRow("upload quarter") << ScanState::WebRequest << 400LL << 100LL << "25%";
    QTest::newRow("analysis 99") << ScanState::WebAnswer << 100LL << 99LL << "99%";
    QTest::newRow("upload done") << ScanState::WebRequest << 7LL << 7LL << "100%";
    // Figures that make no bar: nothing to divide by, or more done than there is.
    QTest::newRow("no total") << ScanState::WebRequest << 0LL << 0LL << "";
    QTest::newRow("past total") << ScanState::WebAnswer << 10LL << 11LL << "";
    QTest::newRow("negative") << ScanState::WebAnswer << 10LL << -1LL << "";
    // Totals beyond 32 bits still work: 2^39 of 2^40 gives 50%.
    QTest::newRow("huge") << ScanState::WebRequest << (1LL << 40) << (1LL << 39) << "50%";
}

void TestScanRows::stateColumn()
{
    QFETCH(ScanState, state);
    QFETCH(qint64, total);
    QFETCH(qint64, current);
    QFETCH(QString, text);
    const ScanTaskPtr task = taskWith(state, 0, 0);
    task->modify([&](ScanTaskData &d) {
        d.totalProgress = total;
        d.currentProgress = current;
    });
    ScanTreeModel model;
    model.showTasks({task});
    QCOMPARE(model.index(0, 1).data().toString(), text);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("setup.exe"));
    QCOMPARE(model.index(0, 0).data(Qt::ToolTipRole).toString(), task->fileName());
    // TransferRole is set exactly when the cell shows a percentage, so the bar and the text cannot
    // disagree.
    QCOMPARE(model.index(0, 1).data(ScanTreeModel::TransferRole).isValid(), text.endsWith(u'%'));
}

// Rescan is offered only in WebComplete and ReportAsSiteNegative; stop only while hashing,
// uploading, querying, reporting or polling. From Report on, show on site also needs an analysis
// address.
void TestScanRows::buttonsFollowTheState_data()
{
    QTest::addColumn<ScanState>("state");
    QTest::addColumn<bool>("withAddress");
    QTest::addColumn<ButtonStates>("buttons");
    // {rescan, show on site, stop}
    QTest::newRow("hashing") << ScanState::GettingHash << true << ButtonStates{false, false, true};
    QTest::newRow("upload") << ScanState::WebRequest << true << ButtonStates{false, false, true};
    QTest::newRow("site query") << ScanState::ReportAsSite << true
                                << ButtonStates{false, false, true};
    QTest::newRow("report") << ScanState::Report << true << ButtonStates{false, true, true};
    QTest::newRow("report, no page")
        << ScanState::Report << false << ButtonStates{false, false, true};
    QTest::newRow("polling") << ScanState::WebAnswer << true << ButtonStates{false, true, true};
    QTest::newRow("web complete") << ScanState::WebComplete << true
                                  << ButtonStates{true, true, false};
    QTest::newRow("site clean") << ScanState::ReportAsSiteNegative << true
                                << ButtonStates{true, true, false};
    QTest::newRow("site clean, no page")
        << ScanState::ReportAsSiteNegative << false << ButtonStates{true, false, false};
    QTest::newRow("report complete")
        << ScanState::ReportComplete << true << ButtonStates{false, true, false};
    QTest::newRow("error") << ScanState::Error << true << ButtonStates{false, false, false};
    QTest::newRow("stopped") << ScanState::UserStop << true << ButtonStates{false, false, false};
    QTest::newRow("waiting") << ScanState::None << true << ButtonStates{false, false, false};
}

void TestScanRows::buttonsFollowTheState()
{
    QFETCH(ScanState, state);
    QFETCH(bool, withAddress);
    QFETCH(ButtonStates, buttons);
    ScanTaskData d;
    d.state = state;
    if (withAddress)
        d.lastAnalysisUrl = QStringLiteral("https://scan.example/file/abc/analysis/");
    const ButtonStates got = scanwindow::buttonsFor(d);
    // Each of the three flags is compared on its own, so a failure names the button.
    QCOMPARE(got.rescan, buttons.rescan);
    QCOMPARE(got.showOnSite, buttons.showOnSite);
    QCOMPARE(got.stop, buttons.stop);
}

void TestScanRows::resultAddressIsAlwaysAWebPage_data()
{
    QTest::addColumn<QString>("permalink");
    QTest::addColumn<QString>("analysis");
    QTest::addColumn<QString>("opened");
    const QString page = QStringLiteral("https://scan.example/file/abc/analysis/");
    const QString other = QStringLiteral("http://127.0.0.1:8080/ru/file/abc/analysis/");
    QTest::newRow("permalink first") << page << other << page;
    QTest::newRow("only the analysis") << QString() << other << other;
    QTest::newRow("neither") << QString() << QString() << QString();
    // Addresses come from the service's answers: nothing but a web page reaches the desktop.
    QTest::newRow("local file") << "file:///home/user/.ssh/id_rsa" << QString() << QString();
    QTest::newRow("local file, analysis kept") << "file:///etc/passwd" << other << other;
    QTest::newRow("other scheme") << "smb://host/share/x.exe" << QString() << QString();
    QTest::newRow("no host") << "https:///path" << QString() << QString();
    QTest::newRow("user info") << "https://user:pw@scan.example/" << QString() << QString();
    QTest::newRow("relative") << "/file/abc" << QString() << QString();
    QTest::newRow("script") << "javascript:alert(1)" << QString() << QString();
}

void TestScanRows::resultAddressIsAlwaysAWebPage()
{
    QFETCH(QString, permalink);
    QFETCH(QString, analysis);
    QFETCH(QString, opened);
    ScanTaskData d;
    d.state = ScanState::ReportComplete;
    d.permalink = permalink;
    d.lastAnalysisUrl = analysis;
    QCOMPARE(scanwindow::resultAddress(d), opened);
    // The show-on-site button is enabled exactly when there is an address to open.
    QCOMPARE(scanwindow::buttonsFor(d).showOnSite, !opened.isEmpty());
}

// progressLabel maps a percent to a text function, or to null when no label fits; here 0, 10,
// 15–40, 41–99 and 100 have labels, while 5, 12, 14, -1 and 101 have none.
void TestScanRows::progressLabels()
{
    const struct
    {
        int percent;
        scanwindow::TextFunction text;
    } cases[] = {
        {0, &scanwindow::fileScanning},
        {10, &scanwindow::deepScanNeeded},
        {12, nullptr},
        {14, nullptr},
        {15, &scanwindow::fileSending},
        {40, &scanwindow::fileSending},
        {41, &scanwindow::resultsReceiving},
        {99, &scanwindow::resultsReceiving},
        {100, &scanwindow::scanEnded},
        {5, nullptr},
        {-1, nullptr},
        {101, nullptr},
    };
    // Function pointers are compared, so the percent is given as the failure message.
    for (const auto &c : cases)
        QVERIFY2(scanwindow::progressLabel(c.percent) == c.text,
                 qPrintable(QString::number(c.percent)));
    // With no translator installed, calling the returned function yields the English text.
    QCOMPARE(scanwindow::progressLabel(40)(), QStringLiteral("Send file to cloud antivirus..."));
    QCOMPARE(scanwindow::progressLabel(41)(), QStringLiteral("Receiving results..."));
}

// A file row has one child per detecting engine, shown as name, two spaces and detection, then one
// summary row with the count of clean engines. Every child maps back to the file's task and leaves
// the state column empty.
void TestScanRows::engineRowsOfAReport()
{
    // Three engines detect the file, sixty find nothing.
    const ScanTaskPtr task = taskWith(ScanState::ReportComplete, 3, 60);
    ScanTreeModel model;
    model.showTasks({task});
    const QModelIndex file = model.index(0, 0);
    QCOMPARE(model.rowCount(file), 4);
    for (int i = 0; i < 3; ++i) {
        const QModelIndex engine = model.index(i, 0, file);
        QCOMPARE(engine.data().toString(), QStringLiteral("Engine%1:  Trojan.Win32.%1").arg(i));
        QCOMPARE(engine.data(ScanTreeModel::IconRole).toInt(), int(RowIcon::EngineDetects));
        QCOMPARE(model.taskAt(engine), task);
        QCOMPARE(model.parent(engine), file);
        QCOMPARE(model.index(i, 1, file).data().toString(), QString());
    }
    const QModelIndex summary = model.index(3, 0, file);
    QCOMPARE(summary.data().toString(), QStringLiteral("60 - no virus found"));
    QCOMPARE(summary.data(ScanTreeModel::IconRole).toInt(), int(RowIcon::EngineClean));
    QCOMPARE(file.data(ScanTreeModel::IconRole).toInt(), int(RowIcon::SomeDetect));
    QCOMPARE(model.rowCount(summary), 0);

    // Without clean engines there is no summary; without detections only the summary.
    ScanTreeModel others;
    // Two detections and no clean engines give 2 rows; seventy clean engines and no detections
    // give 1 row.
    others.showTasks({taskWith(ScanState::ReportComplete, 2, 0),
                      taskWith(ScanState::ReportAsSiteNegative, 0, 70)});
    QCOMPARE(others.rowCount(others.index(0, 0)), 2);
    QCOMPARE(others.rowCount(others.index(1, 0)), 1);
    QCOMPARE(others.index(0, 0, others.index(1, 0)).data().toString(),
             QStringLiteral("70 - no virus found"));
}

void TestScanRows::engineRowsAreRebuiltAndRemoved()
{
    const ScanTaskPtr first = taskWith(ScanState::WebAnswer, 1, 20);
    const ScanTaskPtr second = taskWith(ScanState::None, 0, 0);
    ScanTreeModel model;
    model.showTasks({first});
    model.showTasks({first, second}); // only the new task is added
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.indexOf(second).row(), 1);
    // One detection plus the summary row make 2 child rows.
    QCOMPARE(model.rowCount(model.index(0, 0)), 2);

    // Later results with more detections make more rows.
    first->modify([](ScanTaskData &d) {
        d.scansPositive = engines(2, true);
        d.scansNegative = engines(68, false);
    });
    // After the new results, two detections plus the summary make 3 rows, with the summary at
    // index 2.
    model.rebuildEngineRows(first);
    QCOMPARE(model.rowCount(model.index(0, 0)), 3);
    QCOMPARE(model.index(2, 0, model.index(0, 0)).data().toString(),
             QStringLiteral("68 - no virus found"));

    // The rows show the task as it is now, even before they are rebuilt.
    first->modify([](ScanTaskData &d) { d.scansPositive.clear(); });
    QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(),
             QStringLiteral("68 - no virus found"));

    model.removeEngineRows(first);
    QCOMPARE(model.rowCount(model.index(0, 0)), 0);
    // A task without a row (after Clear) is ignored.
    model.rebuildEngineRows(taskWith(ScanState::ReportComplete, 1, 1));
    // After clear, indexOf gives an invalid index and taskAt on an invalid index gives no task.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.indexOf(first).isValid());
    QVERIFY(!model.taskAt(model.index(0, 0)));
}

// At 250 of 1000, a quarter of the 100-pixel cell, about 25 pixels, is filled with the bar colour.
// Pixels 2 and 22 lie inside the bar and 27 and 90 outside it, and the row above the text is
// checked.
void TestScanRows::transferCellPaintsItsBar()
{
    const ScanTaskPtr task = taskWith(ScanState::WebRequest, 0, 0);
    task->modify([](ScanTaskData &d) {
        d.totalProgress = 1000;
        d.currentProgress = 250;
    });
    ScanTreeModel model;
    model.showTasks({task});
    QTreeView view;
    view.setModel(&model);
    view.setItemDelegate(new ScanRowDelegate(view.selectionModel(), &view));
    const QImage cell = paintCell(view, model.index(0, 1), QSize(100, 20));
    const QRgb bar = ScanRowDelegate::barColour().rgb();
    // A quarter of the cell is the bar, the rest white; the corners carry no text.
    QCOMPARE(cell.pixel(2, 2), bar);
    QCOMPARE(cell.pixel(22, 2), bar);
    QCOMPARE(cell.pixel(27, 2), QColor(Qt::white).rgb());
    QCOMPARE(cell.pixel(90, 2), QColor(Qt::white).rgb());
    QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("25%"));
    // Some pixels of the centred percentage are dark.
    int dark = 0;
    // The 30–70 band around the centre must hold dark text pixels.
    for (int x = 30; x < 70; ++x)
        for (int y = 0; y < 20; ++y)
            dark += qGray(cell.pixel(x, y)) < 100;
    QVERIFY(dark > 0);

    // Once the upload is over the cell has no bar.
    task->setState(ScanState::WebComplete);
    QCOMPARE(paintCell(view, model.index(0, 1), QSize(100, 20)).pixel(2, 2),
             QColor(Qt::white).rgb());
}

// A file row is marked in the tooltip colour at its right edge while it or any of its engine rows
// is selected. Engine rows and the other file stay white, and so does the state column.
void TestScanRows::fileRowMarkedWhileItOrAnEngineRowIsSelected()
{
    ScanTreeModel model;
    model.showTasks(
        {taskWith(ScanState::ReportComplete, 1, 5), taskWith(ScanState::ReportComplete, 0, 5)});
    QTreeView view;
    view.setModel(&model);
    view.setItemDelegate(new ScanRowDelegate(view.selectionModel(), &view));
    const QRgb hint = QApplication::palette().color(QPalette::ToolTipBase).rgb();
    const QRgb white = QColor(Qt::white).rgb();
    const QSize size(200, 18);
    const QModelIndex file = model.index(0, 0);
    // The pixel 3 from the right and 1 from the top is clear of text, so it shows only the
    // background or the mark.
    const auto corner = [&](const QModelIndex &index) {
        return paintCell(view, index, size).pixel(size.width() - 3, 1);
    };
    QCOMPARE(corner(file), white);
    // An engine row selected marks its file, never itself.
    view.selectionModel()->select(model.index(0, 0, file),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(corner(file), hint);
    QCOMPARE(corner(model.index(0, 0, file)), white);
    QCOMPARE(corner(model.index(1, 0)), white);
    view.selectionModel()->select(model.index(1, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(corner(model.index(1, 0)), hint);
    QCOMPARE(corner(file), white);
    // The state column is never marked.
    QCOMPARE(corner(model.index(1, 1)), white);
}

void TestScanRows::everyPictureIsThere()
{
    // Every RowIcon value below kRowIconCount must have a picture in exactly one size, 16×16; the
    // value just past the end has none.
    for (int i = 0; i < scanwindow::kRowIconCount; ++i) {
        const QIcon icon = scanwindow::rowIcon(RowIcon(i));
        QVERIFY2(!icon.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    }
    QVERIFY(scanwindow::rowIcon(RowIcon(scanwindow::kRowIconCount)).isNull());
    QSet<QByteArray> frames;
    for (int frame = 1; frame <= scanwindow::kRadarFrames; ++frame) {
        const QPixmap picture = scanwindow::radarFrame(frame);
        QCOMPARE(picture.size(), QSize(42, 42));
        const QImage image = picture.toImage();
        // The raw pixel bytes go into a set, so two identical frames would count once and make the
        // set smaller than kRadarFrames.
        frames.insert(
            QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(frames.size(), scanwindow::kRadarFrames); // seven different frames
    // Frame numbers start at 1; frames 0 and 8 are expected to be null.
    QVERIFY(scanwindow::radarFrame(0).isNull());
    QVERIFY(scanwindow::radarFrame(8).isNull());
    // Tool icons are looked up by the buttons' object names.
    for (const char *button : {"btnClear", "btnRescan", "btnInfoFromSite", "btnCancel", "btnClose"})
        QVERIFY2(!scanwindow::toolIcon(QLatin1String(button)).isNull(), button);
    QVERIFY(!scanwindow::aboutPicture().isNull());
}

void TestScanRows::namesAndAnswersShowAsOneLine()
{
    // Line breaks, tabs, escape characters and the right-to-left override U+202E each become one
    // U+FFFD, so "\r\n" gives two. The name column shows only the part after the last '/', so the
    // line break in the folder part appears only in the tooltip.
    const QChar bad = QChar::ReplacementCharacter;
    // A name from the archive that would read "setup.txt" and a path with a line break.
    const ScanTaskPtr task = taskWith(ScanState::ReportComplete, 1, 0,
                                      QStringLiteral("/tmp/x\nTmp$1/setup\u202Etxt.exe"));
    // A detection name from the service that would draw a clean line of its own.
    task->modify([](ScanTaskData &d) {
        d.scansPositive[0].result = QStringLiteral("Trojan\r\n70 - no virus found\t\x1b[0m");
    });
    ScanTreeModel model;
    model.showTasks({task});
    const QModelIndex file = model.index(0, 0);
    QCOMPARE(file.data().toString(), QStringLiteral("setup") + bad + QStringLiteral("txt.exe"));
    QCOMPARE(file.data(Qt::ToolTipRole).toString(), QStringLiteral("/tmp/x") + bad +
                                                        QStringLiteral("Tmp$1/setup") + bad +
                                                        QStringLiteral("txt.exe"));
    // The detection text keeps its printable characters: "[0m" remains after the escape character
    // and the tab are replaced.
    QCOMPARE(model.index(0, 0, file).data().toString(),
             QStringLiteral("Engine0:  Trojan") + bad + bad +
                 QStringLiteral("70 - no virus found") + bad + bad + QStringLiteral("[0m"));
    // Letters of every script stay as they are.
    QCOMPARE(scanwindow::singleLineText(QStringLiteral("отчёт 報告 تقرير.pdf")),
             QStringLiteral("отчёт 報告 تقرير.pdf"));
}

QTEST_MAIN(TestScanRows)
#include "test_scan_rows.moc"
