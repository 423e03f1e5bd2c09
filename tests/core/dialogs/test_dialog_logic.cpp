/*
 * Checks the pure helpers behind the progress and summary dialogs with data-driven QtTest rows. A
 * library summary built from added items becomes numbered pack-information fields and the job's
 * text summary. Byte counts are scaled into a progress bar's int range, display case numbers map
 * to captions and flags, and a CPU-time text decides whether its row shows. Archiver work files
 * are found, removed and located beside an archive. Each *_data slot fills a table whose rows the
 * matching slot reads back with QFETCH, so a new case needs only a new row.
 */
#include "core/dialogs/library_summary.h"
#include "core/dialogs/pack_info_fields.h"
#include "core/dialogs/progress_cases.h"
#include "core/dialogs/progress_scaling.h"
#include "core/dialogs/work_file_cleanup.h"

#include "common/isolated_environment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace bc;

namespace {

// One binary gibibyte, 2^30 bytes; the summary rows expect MB only once both totals are past it.
constexpr quint64 kGiB = quint64(1) << 30;
// Suffix every expected speed text carries after its size unit, as in "1024 MB/s".
const QString kEs = QStringLiteral("/s");

// One row of summary input: a folder flag, the unpacked and packed sizes, and how many times to
// add it.
struct Item
{
    bool folder;
    quint64 unpacked;
    quint64 packed;
    // Lets one row stand for many equal items, as in 2048 files of 512 bytes, without writing each
    // out.
    int repeat = 1;
};

using Items = QList<Item>;
using Fields = QList<PackInfoField>;

// Field whose value is a number; its text stays empty.
PackInfoField number(int selector, qint64 value)
{
    return {selector, value, {}};
}

// Field whose value is text; its number is 0.
PackInfoField text(int selector, const QString &value)
{
    return {selector, 0, value};
}

// Creates the file holding one byte; false if it cannot be opened or the byte is not written, so
// callers can wrap it in QVERIFY.
bool writeFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}

} // namespace

// The custom types need metatype registration before they can be QTest columns and QFETCH values.
Q_DECLARE_METATYPE(Item)
Q_DECLARE_METATYPE(SummaryOperation)
Q_DECLARE_METATYPE(PackInfoField)

class TestDialogLogic : public QObject
{
    Q_OBJECT
private slots:
    void summaryFields_data();
    void summaryFields();
    void scaleProgress_data();
    void scaleProgress();
    void progressCases_data();
    void progressCases();
    void processorTimeRow_data();
    void processorTimeRow();
    void workFileCleanupRemovesOnlyItsPattern();
    void workFileFolder();
};

void TestDialogLogic::summaryFields_data()
{
    // In the expected lists, selectors 0 and 1 carry the file counts, 2 and 3 the two size texts,
    // 4 the ratio, 5 the elapsed milliseconds, 6 the speed and 7 the CPU-time text.
    QTest::addColumn<Items>("items");
    QTest::addColumn<SummaryOperation>("operation");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Fields>("expected");

    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    // The folder's 999 bytes count nowhere: two files, 1000 + 24 = 1024 unpacked as input and 400
    // + 10 = 410 packed as output, ratio 410 / 1024 = 40.04, and 1024 bytes in 1 ms is 1024000
    // bytes per second.
    QTest::newRow("test: bytes, unpacked is the source")
        << Items{{false, 1000, 400}, {false, 24, 10}, {true, 999, 999}} << SummaryOperation::Test
        << qint64(1) << c
        << Fields{
               number(0, 2),     number(1, 2), text(2, "1024 bytes"),          text(3, "410 bytes"),
               text(4, "40.04"), number(5, 1), text(6, "1024000 bytes" + kEs), text(7, "c")};
    // Extraction swaps only the two size texts; ratio and speed still come from 410 packed against
    // 1024 unpacked bytes.
    QTest::newRow("extract: packed is the source")
        << Items{{false, 1000, 400}, {false, 24, 10}} << SummaryOperation::Extract << qint64(1) << c
        << Fields{number(0, 2),
                  number(1, 2),
                  text(2, "410 bytes"),
                  text(3, "1024 bytes"),
                  text(4, "40.04"),
                  number(5, 1),
                  text(6, "1024000 bytes" + kEs),
                  text(7, "c")};
    // Elapsed 0 shows as 10 ms in field 5, and with nothing unpacked the ratio field 4 is left out
    // of the list entirely.
    QTest::newRow("no time measured counts as 10 ms; no data gives no ratio")
        << Items{{false, 0, 0}} << SummaryOperation::Test << qint64(0) << c
        << Fields{number(0, 1),       number(1, 1),  text(2, "0 bytes"),
                  text(3, "0 bytes"), number(5, 10), text(6, "0 bytes" + kEs),
                  text(7, "c")};
    // 2 GiB and 1.5 GiB show as 2048 and 1536 MB, ratio 75.00, and 2048 MB over 2000 ms gives 1024
    // MB/s.
    QTest::newRow("both totals past 1 GiB: megabytes")
        << Items{{false, 2 * kGiB, 3 * kGiB / 2}} << SummaryOperation::Test << qint64(2000) << c
        << Fields{number(0, 1),     number(1, 1),    text(2, "2048 MB"),       text(3, "1536 MB"),
                  text(4, "75.00"), number(5, 2000), text(6, "1024 MB" + kEs), text(7, "c")};
    // With 100 packed bytes the unit stays bytes for both totals and the speed, even beside 5 GiB;
    // 100 / 5368709120 rounds to 0.00.
    QTest::newRow("one small total keeps bytes")
        << Items{{false, 5 * kGiB, 100}} << SummaryOperation::Extract << qint64(1000) << c
        << Fields{number(0, 1),
                  number(1, 1),
                  text(2, "100 bytes"),
                  text(3, "5368709120 bytes"),
                  text(4, "0.00"),
                  number(5, 1000),
                  text(6, "5368709120 bytes" + kEs),
                  text(7, "c")};
    // 2048 files of 512 bytes after a 2 GiB one still add their megabyte.
    QTest::newRow("small files after the unit grew still count")
        << Items{{false, 2 * kGiB, 2 * kGiB}, {false, 512, 512, 2048}} << SummaryOperation::Test
        << qint64(1000) << c
        << Fields{number(0, 2049),   number(1, 2049), text(2, "2049 MB"),       text(3, "2049 MB"),
                  text(4, "100.00"), number(5, 1000), text(6, "2049 MB" + kEs), text(7, "c")};
    // 2^52 bytes is 2^22 = 4194304 GB; no larger unit follows, however big the total.
    QTest::newRow("gigabytes are the largest unit")
        << Items{{false, quint64(1) << 52, quint64(1) << 51}} << SummaryOperation::Test
        << qint64(1000) << c << Fields{number(0, 1),
                                       number(1, 1),
                                       text(2, "4194304 GB"),
                                       text(3, "2097152 GB"),
                                       text(4, "50.00"),
                                       number(5, 1000),
                                       text(6, "4194304 GB" + kEs),
                                       text(7, "c")};
    // The German locale gives a comma in the ratio, yet sizes stay ungrouped; 5368709123 bytes in
    // 1 ms is a 13-digit speed in bytes, because the 1-byte packed total keeps the unit at bytes.
    QTest::newRow("user's decimal separator, no digit grouping")
        << Items{{false, 3, 1}, {false, 5 * kGiB, 0}} << SummaryOperation::Test << qint64(1)
        << german << Fields{number(0, 2),
                            number(1, 2),
                            text(2, "5368709123 bytes"),
                            text(3, "1 bytes"),
                            text(4, "0,00"),
                            number(5, 1),
                            text(6, "5368709123000 bytes" + kEs),
                            text(7, "c")};
    // 2 / 3 = 66.666... rounds to 66,67, and 3 bytes in 3 ms is 1000 bytes per second.
    QTest::newRow("two decimals, rounded")
        << Items{{false, 3, 2}} << SummaryOperation::Test << qint64(3) << german
        << Fields{number(0, 1),     number(1, 1), text(2, "3 bytes"),          text(3, "2 bytes"),
                  text(4, "66,67"), number(5, 3), text(6, "1000 bytes" + kEs), text(7, "c")};
}

void TestDialogLogic::summaryFields()
{
    QFETCH(Items, items);
    QFETCH(SummaryOperation, operation);
    QFETCH(qint64, elapsedMs);
    QFETCH(QLocale, locale);
    QFETCH(Fields, expected);

    LibrarySummary summary;
    // Each item is added repeat times, one addItem call per copy.
    for (const Item &item : items)
        for (int i = 0; i < item.repeat; ++i)
            summary.addItem(item.folder, item.unpacked, item.packed);
    const Fields fields = bc::summaryFields(summary, operation, elapsedMs, locale);
    // Comparing up to the shorter list first names the first differing field; the size check
    // afterwards catches missing or extra ones.
    for (qsizetype i = 0; i < std::min(fields.size(), expected.size()); ++i) {
        QCOMPARE(fields[i].selector, expected[i].selector);
        QCOMPARE(fields[i].number, expected[i].number);
        QCOMPARE(fields[i].text, expected[i].text);
    }
    QCOMPARE(fields.size(), expected.size());

    // The job's summary holds what the information window would get field by field.
    const console::OperationSummary info = summaryPackInfo(summary, operation, elapsedMs, locale);
    // Returns the expected text for a selector, numbers written in decimal, or an empty string
    // when the row has no such field, as for the ratio of an empty job.
    const auto value = [&](int selector) -> QString {
        for (const PackInfoField &field : expected)
            if (field.selector == selector)
                return packInfoFieldIsText(selector) ? field.text : QString::number(field.number);
        return {};
    };
    QCOMPARE(info.inputFiles, value(PackInfoSelector::InpFilesQuantity));
    QCOMPARE(info.outputFiles, value(PackInfoSelector::OutFilesQuantity));
    QCOMPARE(info.inputSize, value(PackInfoSelector::InpSize));
    QCOMPARE(info.outputSize, value(PackInfoSelector::OutSize));
    QCOMPARE(info.ratio, value(PackInfoSelector::Ratio));
    // The summary's real time carries a " ms" unit that the pack-info field lacks.
    QCOMPARE(info.realTime, value(PackInfoSelector::TimeReal) + QStringLiteral(" ms"));
    QCOMPARE(info.speed, value(PackInfoSelector::Speed));
    // The CPU time is field 7's "c", which is the text processorTimeShown hides.
    QCOMPARE(info.cpuTime, value(PackInfoSelector::TimeCPU));
}

void TestDialogLogic::scaleProgress_data()
{
    // Rows expect both values shifted right eight bits at a time until the maximum drops below
    // 256: 1000 >> 8 = 3 and 500 >> 8 = 1.
    QTest::addColumn<quint64>("current");
    QTest::addColumn<quint64>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("barMaximum");

    QTest::newRow("maximum below 256 stays") << quint64(17) << quint64(255) << 17 << 255;
    QTest::newRow("1000 becomes 3") << quint64(1000) << quint64(1000) << 3 << 3;
    QTest::newRow("half of 1000") << quint64(500) << quint64(1000) << 1 << 3;
    // 256 needs one shift, which takes 255 down to 0.
    QTest::newRow("256 is shifted") << quint64(255) << quint64(256) << 0 << 1;
    // Four shifts of 8 bits drop the low 32 bits, including the 0xFFFFFFFF added to current,
    // leaving 100 of 200.
    QTest::newRow("200 << 32 takes four shifts")
        << (quint64(100) << 32) + 0xFFFFFFFFu << (quint64(200) << 32) << 100 << 200;
    // 3 << 33 is 6 << 32; current takes the same shift count as the maximum, giving 6 of 250.
    QTest::newRow("beyond 4 GiB, low bits dropped together")
        << (quint64(3) << 33) << (quint64(250) << 32) << 6 << 250;
    // 2^64 - 1 takes seven shifts, ending at 255 for both.
    QTest::newRow("largest values") << ~quint64(0) << ~quint64(0) << 255 << 255;
    // Current is clamped to the maximum, so 300 of 200 shows a full bar of 200.
    QTest::newRow("current past maximum shows full") << quint64(300) << quint64(200) << 200 << 200;
    // A zero maximum passes through as an empty bar.
    QTest::newRow("nothing known") << quint64(0) << quint64(0) << 0 << 0;
}

void TestDialogLogic::scaleProgress()
{
    QFETCH(quint64, current);
    QFETCH(quint64, maximum);
    QFETCH(int, position);
    QFETCH(int, barMaximum);
    QCOMPARE(scaleLibraryProgress(current, maximum), (ScaledProgress{position, barMaximum}));
}

void TestDialogLogic::progressCases_data()
{
    QTest::addColumn<int>("displayCase");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<bool>("takesTexts");
    QTest::addColumn<bool>("workFiles");

    // Among these rows only case 0 leaves work files, only 12 is compact, and only 6 and 8 take
    // library texts; an empty caption means fileCaptionText returned null.
    QTest::newRow("0 console add") << 0 << "Compressing file:" << false << false << true;
    QTest::newRow("1 console test") << 1 << "Testing file:" << false << false << false;
    QTest::newRow("2 console extract") << 2 << "Extracting file:" << false << false << false;
    QTest::newRow("5 library extract all") << 5 << QString() << false << false << false;
    QTest::newRow("6 library extract selected") << 6 << QString() << false << true << false;
    QTest::newRow("7 drag all") << 7 << QString() << false << false << false;
    QTest::newRow("8 drag selected") << 8 << QString() << false << true << false;
    QTest::newRow("9 library add") << 9 << "Compressing file:" << false << false << false;
    QTest::newRow("10 library test") << 10 << "Testing file:" << false << false << false;
    QTest::newRow("11 other extraction") << 11 << QString() << false << false << false;
    QTest::newRow("12 add from the shell") << 12 << "Compressing file:" << true << false << false;
    // Number 3 has no case of its own and gets no caption with all three flags off.
    QTest::newRow("3 unused") << 3 << QString() << false << false << false;
}

void TestDialogLogic::progressCases()
{
    QFETCH(int, displayCase);
    QFETCH(QString, caption);
    QFETCH(bool, compact);
    QFETCH(bool, takesTexts);
    QFETCH(bool, workFiles);
    const ProgressCaseInfo info = progressCaseInfo(displayCase);
    const char *text = fileCaptionText(info.fileCaption);
    // A null caption becomes an empty QString so it compares with the rows' QString().
    QCOMPARE(text ? QString::fromLatin1(text) : QString(), caption);
    QCOMPARE(info.compact, compact);
    QCOMPARE(info.takesLibraryTexts, takesTexts);
    QCOMPARE(info.leavesWorkFiles, workFiles);
}

void TestDialogLogic::processorTimeRow_data()
{
    QTest::addColumn<QString>("timeCPU");
    QTest::addColumn<bool>("shown");
    // Only text that is "c" after trimming hides the row; the match is case sensitive and allows
    // nothing else, so "C", "0.52 c" and an empty text all show it.
    QTest::newRow("library c") << "c" << false;
    QTest::newRow("c with blanks") << "  c " << false;
    QTest::newRow("console seconds") << "0.52 s" << true;
    QTest::newRow("seconds written c") << "0.52 c" << true;
    QTest::newRow("capital C") << "C" << true;
    QTest::newRow("empty") << "" << true;
}

void TestDialogLogic::processorTimeRow()
{
    QFETCH(QString, timeCPU);
    QFETCH(bool, shown);
    QCOMPARE(processorTimeShown(timeCPU), shown);
}

void TestDialogLogic::workFileCleanupRemovesOnlyItsPattern()
{
    bc::test::IsolatedEnvironment env;
    QVERIFY(env.isValid());
    // Everything is created in a new work subfolder of the isolated environment's path.
    QDir dir(env.path());
    QVERIFY(dir.mkdir("work"));
    QVERIFY(dir.cd("work"));
    // Removed names: lowercase arcwork, any middle part including none, then exactly .tmp.
    const QStringList removed = {"arcworkAb12Cd.tmp", "arcwork.tmp"};
    // Each kept name breaks one part of that pattern: letter case, a prefix before arcwork, text
    // after .tmp, an upper-case suffix or a leading dot; the last three do not start with arcwork
    // at all.
    const QStringList kept = {"Arcwork1.tmp",  "xarcwork1.tmp", "arcwork1.tmp.bak",
                              "arcwork1.tmpx", "arcwork1.TMP",  ".arcwork1.tmp",
                              "archive.arc",   "other.tmp",     "target.dat"};
    for (const QString &name : removed + kept)
        QVERIFY(writeFile(dir.filePath(name)));
    // A folder matching the pattern is neither removed nor searched, so the file inside it
    // survives.
    QVERIFY(dir.mkdir("arcworkdir.tmp"));
    QVERIFY(writeFile(dir.filePath("arcworkdir.tmp/arcwork9.tmp")));
    // A symbolic link matching the pattern stays a link, and its target stays too.
    QVERIFY(QFile::link(dir.filePath("target.dat"), dir.filePath("arcworklink.tmp")));

    // The return value counts removed files only: 2 here.
    QCOMPARE(removeArchiverWorkFiles(dir.path()), removed.size());
    for (const QString &name : removed)
        QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    QVERIFY(QFile::exists(dir.filePath("arcworkdir.tmp/arcwork9.tmp")));
    QVERIFY(QFileInfo(dir.filePath("arcworklink.tmp")).isSymLink());

    // An empty path or a folder that does not exist removes nothing and returns 0.
    QCOMPARE(removeArchiverWorkFiles(QString()), 0);
    QCOMPARE(removeArchiverWorkFiles(dir.filePath("missing")), 0);
}

void TestDialogLogic::workFileFolder()
{
    // The folder is the archive path's parent; for a file at the root it is "/", and for a bare
    // name it is the current directory.
    QCOMPARE(bc::workFileFolder("/data/backups/x.arc"), QString("/data/backups"));
    QCOMPARE(bc::workFileFolder("/x.arc"), QString("/"));
    QCOMPARE(bc::workFileFolder("x.arc"), QDir::currentPath());
}

// Runs the slots with a core application and no GUI; the .moc include is needed because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestDialogLogic)
#include "test_dialog_logic.moc"
