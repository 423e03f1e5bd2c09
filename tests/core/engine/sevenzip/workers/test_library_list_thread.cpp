// The library's listing thread: what it hands over of each entry (checked against 7zz's
// own listing), names in a legacy code page, and a kill while the window is behind.
#include "common/shell_run.h"
#include "core/charset/code_pages.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/workers/library_list_thread.h"

#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::sevenzip::testing;

namespace {

QByteArray encoded(const QString &text, int codePage)
{
    QStringEncoder encoder(charset::codePageByNumber(codePage)->icuName);
    return encoder.encode(text);
}

// One entry as a line with everything the window stores of it, the time in UTC.
QString describe(const console::ListEntry &entry)
{
    const QString date = entry.date.isValid()
                             ? entry.date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             : QStringLiteral("-");
    return QStringLiteral("%1 %2 %3 %4")
        .arg(entry.isFolder ? QLatin1Char('D') : QLatin1Char('F'))
        .arg(entry.path)
        .arg(entry.size)
        .arg(date);
}

// The same line from one entry of `7zz l -slt` (run in UTC).
QString describe(const ListedEntry &entry)
{
    // 7z archives say so in the attributes, others with "Folder".
    const bool folder = entry.value(QStringLiteral("Folder")) == QLatin1String("+") ||
                        entry.value(QStringLiteral("Attributes")).startsWith(u'D');
    const QString modified = entry.value(QStringLiteral("Modified")).left(19);
    return QStringLiteral("%1 %2 %3 %4")
        .arg(folder ? QLatin1Char('D') : QLatin1Char('F'))
        .arg(entry.value(QStringLiteral("Path")))
        .arg(folder ? 0 : entry.value(QStringLiteral("Size")).toLongLong())
        .arg(modified.isEmpty() ? QStringLiteral("-") : modified);
}

struct Listing
{
    QStringList entries;
    LibraryListThread::Result result = LibraryListThread::Result::Cancelled;
};

// Lists the archive to its end, taking each batch on this thread as a job does.
Listing listAll(const QString &archive)
{
    Listing listing;
    QObject receiver;
    LibraryListThread thread(archive, std::nullopt);
    QObject::connect(&thread, &LibraryListThread::entriesFound, &receiver,
                     [&](const ListEntryBatch &batch) {
                         for (const console::ListEntry &entry : batch)
                             listing.entries << describe(entry);
                         thread.batchTaken();
                     });
    QSignalSpy finished(&thread, &QThread::finished);
    thread.start();
    if (!finished.wait(30000))
        qWarning("the listing did not end");
    QCoreApplication::processEvents();
    listing.result = thread.result();
    return listing;
}

} // namespace

class TestLibraryListThread : public QObject
{
    Q_OBJECT
private slots:
    // Times given in UTC must come out as the same instants, whatever the zone.
    void initTestCase() { qputenv("TZ", "UTC-3"); }

    void entriesMatchTheReferenceListing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("pack");
        const QString tree = QStringLiteral(
            "mkdir -p src/docs/deep src/empty && printf 'hello' > src/a.txt && : > src/zero && "
            "printf 'readme text' > src/docs/readme.md && head -c 70000 /dev/zero > "
            "src/docs/deep/big.bin && touch -d '2024-02-29 13:14:16 UTC' src/a.txt src/zero "
            "src/docs/readme.md src/docs/deep/big.bin src/docs/deep src/docs src/empty && ");
        QTest::newRow("7z") << "t.7z" << tree + "cd src && 7zz a -bd ../t.7z . >/dev/null";
        QTest::newRow("zip") << "t.zip" << tree + "cd src && 7zz a -bd ../t.zip . >/dev/null";
        QTest::newRow("tar") << "t.tar" << tree + "cd src && 7zz a -bd ../t.tar . >/dev/null";
    }
    void entriesMatchTheReferenceListing()
    {
        QFETCH(QString, archive);
        QFETCH(QString, pack);
        QTemporaryDir dir;
        QVERIFY(test::runShell(dir.path(), pack));
        const QString path = dir.filePath(archive);

        const ProcessResult reference = run7zz({"l", "-slt", path});
        QCOMPARE(reference.exitCode, 0);
        QStringList expected;
        for (const ListedEntry &entry : parseSltListing(reference.output))
            expected << describe(entry);
        QCOMPARE(expected.size(), 7);

        const Listing listing = listAll(path);
        QCOMPARE(listing.result, LibraryListThread::Result::Listed);
        QCOMPARE(listing.entries, expected);
        QVERIFY(listing.entries.contains("F a.txt 5 2024-02-29 13:14:16"));
    }

    // Names a zip keeps in its creator's code page go through the archive's decoding.
    void legacyNamesAreDecoded()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath("legacy.zip");
        QVERIFY(writeFile(zip, makeRawNameZip({{encoded("Документы/", 866), {}, false},
                                               {encoded("Документы/Отчёт.txt", 866), "abc", false},
                                               {encoded("Привет.txt", 866), "hello", false}})));
        const Listing listing = listAll(zip);
        QCOMPARE(listing.result, LibraryListThread::Result::Listed);
        QCOMPARE(listing.entries.size(), 3);
        QCOMPARE(listing.entries.at(0).section(u' ', 0, 1), QStringLiteral("D Документы"));
        QCOMPARE(listing.entries.at(1).section(u' ', 0, 2),
                 QStringLiteral("F Документы/Отчёт.txt 3"));
        QCOMPARE(listing.entries.at(2).section(u' ', 0, 2), QStringLiteral("F Привет.txt 5"));
    }

    // A window far behind holds the thread back; giving up the listing then still ends it.
    void killEndsAThreadWaitingForTheWindow()
    {
        QTemporaryDir dir;
        QVERIFY(test::runShell(dir.path(), "mkdir d && cd d && seq 1 60000 | xargs touch && "
                                           "7zz a -bd -mx0 ../many.7z . >/dev/null"));
        LibraryListThread thread(dir.filePath("many.7z"), std::nullopt);
        QObject receiver;
        int batches = 0;
        qsizetype entries = 0;
        // Nothing is taken: the window is busy.
        QObject::connect(&thread, &LibraryListThread::entriesFound, &receiver,
                         [&](const ListEntryBatch &batch) {
                             ++batches;
                             entries += batch.size();
                         });
        QSignalSpy finished(&thread, &QThread::finished);
        thread.start();
        QTRY_VERIFY_WITH_TIMEOUT(batches > 0, 30000);
        // The batches waiting are few, so the listing is not held twice in memory.
        QTRY_COMPARE_WITH_TIMEOUT(batches, 8, 30000);
        QVERIFY(entries < 60000);
        QVERIFY(thread.isRunning());
        thread.kill();
        QVERIFY(finished.wait(30000));
        QCOMPARE(thread.result(), LibraryListThread::Result::Cancelled);
    }
};

QTEST_GUILESS_MAIN(TestLibraryListThread)
#include "test_library_list_thread.moc"
