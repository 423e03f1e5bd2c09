// The task list, the post quota, dates and hashing, without any network.
#include "scan_fixture.h"

#include "core/vscan/file_hashes.h"
#include "core/vscan/scan_dates.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QProcess>

#include <unistd.h>

using namespace bc::vscan;
using bc::test::ScanFixture;

namespace {
// Nothing listens here: a pass that would reach the network fails fast.
const ServiceConfig kNowhere = bc::test::configFor(QStringLiteral("http://127.0.0.1:9"));

// Builds the task file names in list order, each made relative to root, so expected lists stay
// free of the temporary directory's path.
QStringList names(const ScanTaskList &list, const QString &root)
{
    QStringList out;
    for (const ScanTaskPtr &t : list.tasks())
        out.append(QDir(root).relativeFilePath(t->fileName()));
    return out;
}
} // namespace

class TestVScanModel : public QObject
{
    Q_OBJECT
private slots:
    void addsFolderFilesBeforeSubfolders();
    void sizeDecidesTheFirstState_data();
    void sizeDecidesTheFirstState();
    void unreadableFileIsAnError();
    void countsAndFirstFor();
    void quotaWindow_data();
    void quotaWindow();
    void sendRequestNeedsStateAndMd5();
    void parsesDateTimeText_data();
    void parsesDateTimeText();
    void writesDates();
    void hashesFiles_data();
    void hashesFiles();
    void hashJobEndsInErrorForAVanishedFile_data();
    void hashJobEndsInErrorForAVanishedFile();
    void stopDuringHashingKeepsUserStop();
    void tenFilesAreHashedInOnePass();
    void rescanFromAFinalState();
};

// The expected order shows files of a folder sorted by name before its subfolders, which are
// walked the same way. A hidden file is kept. Neither the link to a file outside the scan root nor
// the link looping back to a parent folder yields a task.
void TestVScanModel::addsFolderFilesBeforeSubfolders()
{
    ScanFixture f(kNowhere);
    const QString root = f.dir.filePath(QStringLiteral("scan"));
    f.writeFile(QStringLiteral("scan/b.txt"), "b");
    f.writeFile(QStringLiteral("scan/a.txt"), "a");
    f.writeFile(QStringLiteral("scan/sub/c.txt"), "c");
    f.writeFile(QStringLiteral("scan/sub/deeper/d.txt"), "d");
    f.writeFile(QStringLiteral("scan/sub2/.e"), "e");
    QDir().mkpath(f.dir.filePath(QStringLiteral("scan/empty")));
    const QString outside = f.writeFile(QStringLiteral("private.key"), "secret");
    QVERIFY(QFile::link(outside, f.dir.filePath(QStringLiteral("scan/link.key"))));
    QVERIFY(QFile::link(f.dir.path(), f.dir.filePath(QStringLiteral("scan/loop"))));

    f.list.addPath(root);
    // The five names leave out link.key, loop and the empty folder, so a symlink counts as neither
    // a file to scan nor a folder to enter.
    QCOMPARE(names(f.list, root),
             (QStringList{"a.txt", "b.txt", "sub/c.txt", "sub/deeper/d.txt", "sub2/.e"}));
    for (const ScanTaskPtr &t : f.list.tasks())
        QCOMPARE(t->state(), ScanState::None);

    // A path that does not exist and an empty folder both add nothing, which the size check of
    // five right after shows.
    f.list.addPath(f.dir.filePath(QStringLiteral("missing")));
    f.list.addPath(f.dir.filePath(QStringLiteral("scan/empty")));
    QCOMPARE(f.list.size(), 5);
    // The same file twice is two tasks.
    f.list.addPath(f.dir.filePath(QStringLiteral("scan/a.txt")));
    QCOMPARE(f.list.size(), 6);
    // Compares shared pointers, so the second add made a new task object rather than reusing the
    // first one.
    QVERIFY(f.list.tasks()[5] != f.list.tasks()[0]);
}

void TestVScanModel::sizeDecidesTheFirstState_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<ScanState>("state");
    QTest::newRow("empty") << qint64(0) << ScanState::None;
    // The limit itself is accepted; only one byte more marks the task TooLarge, so the comparison
    // is strictly greater than.
    QTest::newRow("exactly the limit") << kScanSizeLimit << ScanState::None;
    QTest::newRow("one byte more") << kScanSizeLimit + 1 << ScanState::TooLarge;
}

void TestVScanModel::sizeDecidesTheFirstState()
{
    QFETCH(qint64, size);
    QFETCH(ScanState, state);
    ScanFixture f(kNowhere);
    // resize() makes a sparse file, so testing the limit writes no data to disk.
    QFile file(f.dir.filePath(QStringLiteral("sparse.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    file.close();
    f.list.addPath(file.fileName());
    QCOMPARE(f.list.size(), 1);
    QCOMPARE(f.list.tasks()[0]->state(), state);
}

void TestVScanModel::unreadableFileIsAnError()
{
    // The effective user is checked because root ignores the missing read permission and the file
    // would open fine.
    if (::geteuid() == 0)
        QSKIP("root reads every file");
    ScanFixture f(kNowhere);
    const QString path = f.writeFile(QStringLiteral("locked.bin"), "x");
    // Leaving only WriteOwner removes every read bit, so opening the file for reading fails while
    // it is added.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    f.list.addPath(path);
    QCOMPARE(f.list.tasks()[0]->state(), ScanState::Error);
}

void TestVScanModel::countsAndFirstFor()
{
    ScanFixture f(kNowhere);
    // An empty list answers nullptr rather than failing.
    QCOMPARE(f.list.firstFor(ScanState::None), nullptr);
    const QList<ScanState> states{ScanState::Error, ScanState::ScanNeed, ScanState::None,
                                  ScanState::ScanNeed, ScanState::RescanRequest};
    for (int i = 0; i < states.size(); ++i)
        f.list.addTask(std::make_shared<ScanTask>(QString::number(i), states[i]));
    // StateCounts is indexed by the state's numeric value, hence the size_t casts.
    const StateCounts counts = f.list.countStates();
    QCOMPARE(counts[size_t(ScanState::ScanNeed)], 2);
    QCOMPARE(counts[size_t(ScanState::None)], 1);
    QCOMPARE(counts[size_t(ScanState::ReportComplete)], 0);
    // Two tasks are ScanNeed, at index 1 and 3; firstFor returns the earlier one in list order.
    QCOMPARE(f.list.firstFor(ScanState::ScanNeed), f.list.tasks()[1]);
    QCOMPARE(f.list.firstFor(ScanState::WebAnswer), nullptr);
}

void TestVScanModel::quotaWindow_data()
{
    QTest::addColumn<QList<qint64>>("postsAgo"); // ms before now
    QTest::addColumn<bool>("allowed");
    QTest::newRow("none") << QList<qint64>{} << true;
    QTest::newRow("three") << QList<qint64>{1000, 500, 0} << true;
    QTest::newRow("four within the minute") << QList<qint64>{60000, 30000, 10, 0} << false;
    // A post exactly 60001 ms old still falls inside the window, so the boundary is inclusive; at
    // 60002 ms it drops out and only three posts remain.
    QTest::newRow("oldest exactly the window old still counts")
        << QList<qint64>{60001, 30000, 10, 0} << false;
    QTest::newRow("oldest past the window") << QList<qint64>{60002, 30000, 10, 0} << true;
}

void TestVScanModel::quotaWindow()
{
    QFETCH(QList<qint64>, postsAgo);
    QFETCH(bool, allowed);
    // Four posts within a window of 60001 ms. With three posts the quota still allows one more,
    // and a fourth inside the window blocks it.
    PostQuota quota(4, 60001);
    const QDateTime now(QDate(2024, 2, 1), QTime(12, 0));
    // Each post time is taken back from the same fixed now, so every row is reproducible.
    for (qint64 ago : postsAgo)
        quota.record(now.addMSecs(-ago));
    QCOMPARE(quota.notExceeded(now), allowed);
}

void TestVScanModel::sendRequestNeedsStateAndMd5()
{
    ScanFixture f(kNowhere);
    auto none = std::make_shared<ScanTask>(QStringLiteral("a"), ScanState::None);
    none->modify(
        [](ScanTaskData &d) { d.md5 = QStringLiteral("0cc175b9c0f1b6a831c399e269772661"); });
    auto noMd5 = std::make_shared<ScanTask>(QStringLiteral("b"), ScanState::ReportAfterScan);
    // sendRequest refuses a task in state None even when it has an md5, and a ReportAfterScan task
    // that has none.
    QVERIFY(!f.list.sendRequest(none));
    QVERIFY(!f.list.sendRequest(noMd5));
    // A refused request records no post in the quota and leaves the task's state as it was.
    QCOMPARE(f.list.postsRecorded(), 0);
    QCOMPARE(none->state(), ScanState::None);
}

void TestVScanModel::parsesDateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    const QDateTime now(QDate(2024, 2, 1), QTime(12, 34, 56, 789));
    QTest::newRow("full") << "2023-11-05 07:08:09" << QDateTime(QDate(2023, 11, 5), QTime(7, 8, 9));
    QTest::newRow("padded") << "  2023-11-05 07:08:09 "
                            << QDateTime(QDate(2023, 11, 5), QTime(7, 8, 9));
    // Empty text falls back to now with the milliseconds dropped: 12:34:56.789 becomes 12:34:56.
    QTest::newRow("empty is now to the second") << "" << QDateTime(now.date(), QTime(12, 34, 56));
    // A bad year field takes only the year from now, 2024, and keeps month, day and time from the
    // text.
    QTest::newRow("bad year") << "xx-11-05 07:08:09"
                              << QDateTime(QDate(2024, 11, 5), QTime(7, 8, 9));
    QTest::newRow("date only") << "2023-11-05" << QDateTime(QDate(2023, 11, 5), QTime(12, 34, 56));
    // An out-of-range month replaces the whole date with now's date, while the valid time 07:08:09
    // is kept.
    QTest::newRow("impossible month")
        << "2023-13-05 07:08:09" << QDateTime(now.date(), QTime(7, 8, 9));
}

void TestVScanModel::parsesDateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    // Uses the same now as the data rows, so the fallback values there match what the parser gets.
    const QDateTime now(QDate(2024, 2, 1), QTime(12, 34, 56, 789));
    QCOMPARE(parseDateTimeText(text, now), expected);
}

void TestVScanModel::writesDates()
{
    // A UTC time is written as year-month-day and hour:minute:second, zero-padded.
    QCOMPARE(utcNowText(QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7), Qt::UTC)),
             QStringLiteral("2024-03-04 05:06:07"));
    const QDate today(2024, 2, 1);
    // Expected values come from the current QLocale short format, so the test passes under any
    // system locale.
    QCOMPARE(compactDateToText(QStringLiteral("20231105"), today),
             QLocale().toString(QDate(2023, 11, 5), QLocale::ShortFormat));
    // A bad month field takes the month from today, February, and keeps the year and day from the
    // text.
    QCOMPARE(compactDateToText(QStringLiteral("2023xx05"), today),
             QLocale().toString(QDate(2023, 2, 5), QLocale::ShortFormat));
    // An empty compact date gives today.
    QCOMPARE(compactDateToText(QString(), today), QLocale().toString(today, QLocale::ShortFormat));
}

void TestVScanModel::hashesFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("crc");
    QTest::newRow("empty") << QByteArray() << "0";
    QTest::newRow("abc") << QByteArray("abc") << "891568578";
    // 3 MiB plus 17 bytes, a size that is not a multiple of 1 MiB. The index formula fills it with
    // bytes that do not repeat in a short period.
    QByteArray big(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 131) ^ (i >> 9));
    // An empty CRC string means this row does not check crc32.
    QTest::newRow("several blocks") << big << QString();
}

void TestVScanModel::hashesFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, crc);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    // Asking for all four hashes. The three digests are checked against QCryptographicHash on the
    // same bytes, as lowercase hex.
    const auto all = hashFile(file.fileName(), HashChoice{true, true, true, true});
    QVERIFY(all);
    QCOMPARE(all->md5, QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    QCOMPARE(all->sha1, QCryptographicHash::hash(content, QCryptographicHash::Sha1).toHex());
    QCOMPARE(all->sha256, QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    if (!crc.isEmpty())
        QCOMPARE(all->crc32, crc);
    // Only what was asked for.
    const auto some = hashFile(file.fileName(), HashChoice{});
    // A default HashChoice still gives md5 and sha256, equal to the full run, but leaves sha1 and
    // crc32 empty.
    QVERIFY(some->sha1.isEmpty() && some->crc32.isEmpty());
    QCOMPARE(some->md5, all->md5);
    QCOMPARE(some->sha256, all->sha256);
}

void TestVScanModel::hashJobEndsInErrorForAVanishedFile_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("removed") << "removed";
    QTest::newRow("a folder in its place") << "folder";
    // Opening a pipe would wait for a writer, and no Stop reaches a blocked open().
    QTest::newRow("a pipe in its place") << "pipe";
}

void TestVScanModel::hashJobEndsInErrorForAVanishedFile()
{
    QFETCH(QString, change);
    ScanFixture f(kNowhere);
    // Both tasks are added while their files exist, so the change afterwards hits a task already
    // past the add-time checks.
    const ScanTaskPtr gone = f.add(QStringLiteral("gone.bin"), "data");
    const ScanTaskPtr kept = f.add(QStringLiteral("kept.bin"), "data");
    QVERIFY(QFile::remove(gone->fileName()));
    // A folder, or a named pipe made with the mkfifo tool, takes the same path; execute() returns
    // the tool's exit code, 0 on success.
    if (change == u"folder")
        QVERIFY(QDir().mkdir(gone->fileName()));
    else if (change == u"pipe")
        QCOMPARE(QProcess::execute(QStringLiteral("mkfifo"), {gone->fileName()}), 0);
    // One pass only: a later one would move the kept file on to the (absent) service.
    f.scheduler.runPass();
    // QTRY_COMPARE spins the event loop until the background hash job has reported or the timeout
    // ends.
    QTRY_COMPARE(gone->state(), ScanState::Error);
    // The failing file does not stop the other task's job, which reaches HaveHash.
    QTRY_COMPARE(kept->state(), ScanState::HaveHash);
    QVERIFY(gone->data().md5.isEmpty());
}

void TestVScanModel::stopDuringHashingKeepsUserStop()
{
    ScanFixture f(kNowhere);
    QFile file(f.dir.filePath(QStringLiteral("big.bin")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Exactly the limit, so the task starts in None, and large enough that hashing is still
    // running when runPass returns.
    QVERIFY(file.resize(kScanSizeLimit));
    file.close();
    f.list.addPath(file.fileName());
    const ScanTaskPtr task = f.list.tasks()[0];
    f.scheduler.runPass();
    // runPass only starts the job, so right after it the task is still GettingHash.
    QCOMPARE(task->state(), ScanState::GettingHash);
    f.list.stop(task);
    QCOMPARE(task->state(), ScanState::UserStop);
    // The job ends early and leaves the task alone.
    f.list.shutdown();
    // shutdown has waited for the job, so a state still at UserStop means the ended job did not
    // overwrite the user's stop.
    QCOMPARE(task->state(), ScanState::UserStop);
    QVERIFY(task->data().md5.isEmpty());
}

void TestVScanModel::tenFilesAreHashedInOnePass()
{
    ScanFixture f(kNowhere);
    QList<QByteArray> contents;
    for (int i = 0; i < 10; ++i) {
        // A digit repeated 1000+i times gives every file different content and a different size.
        contents.append(QByteArray::number(i).repeated(1000 + i));
        f.add(QStringLiteral("f%1.bin").arg(i), contents.last());
    }
    f.scheduler.runPass();
    // Right after one pass every task is already hashing or done, so all ten jobs were started
    // together rather than queued behind a smaller limit.
    for (const ScanTaskPtr &t : f.list.tasks())
        QVERIFY(t->state() == ScanState::GettingHash || t->state() == ScanState::HaveHash);
    // No second pass: the ten jobs started in the first.
    QTRY_COMPARE(f.list.countStates()[size_t(ScanState::HaveHash)], 10);
    for (int i = 0; i < 10; ++i) {
        const ScanTaskData d = f.list.tasks()[i]->data();
        QCOMPARE(d.md5, QCryptographicHash::hash(contents[i], QCryptographicHash::Md5).toHex());
        QCOMPARE(d.sha256,
                 QCryptographicHash::hash(contents[i], QCryptographicHash::Sha256).toHex());
        // The fixture's tasks ask only for md5 and sha256.
        QVERIFY(d.sha1.isEmpty());
        QVERIFY(d.crc32.isEmpty());
    }
}

void TestVScanModel::rescanFromAFinalState()
{
    ScanFixture f(kNowhere);
    auto task = std::make_shared<ScanTask>(QStringLiteral("x"), ScanState::ReportComplete);
    f.list.addTask(task);
    // Stopping a task in a final state changes nothing.
    f.list.stop(task); // nothing to stop
    QCOMPARE(task->state(), ScanState::ReportComplete);
    // rescan moves a finished task to RescanNeed, ready for the next pass.
    f.list.rescan(task);
    QCOMPARE(task->state(), ScanState::RescanNeed);
}

QTEST_GUILESS_MAIN(TestVScanModel)
#include "test_vscan_model.moc"
