/*
 * Tests a worker thread that extracts an archive, whole or by a list of backslash-separated entry
 * paths, into a folder, judging it by the signals it sends and the files it leaves. Each test
 * builds an archive, with the 7zz tool or a tar builder, and calls runThread. runThread connects
 * every signal of the thread to a Report, starts the thread and waits up to a minute for it to
 * finish. The test then compares the ordered event names, the texts and the tree read back from
 * disk with what the source held. The cases cover passwords, each entry's own time, mode and link,
 * a staging folder merged into a destination, stops before and during the work, junk and damaged
 * archives, and entries whose paths would leave the destination.
 */
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "core/engine/extract/staging_merge.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/workers/library_extract_thread.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace bc;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

// "documents" sits next to "docs" so that a folder selection must not match by prefix.
const Tree kSource{{"top.txt", "top\n"},
                   {"docs/a.txt", "alpha"},
                   {"docs/sub/b.bin", QByteArray(70000, '\x01') + QByteArray("end")},
                   {"documents/c.txt", "not in docs"},
                   {"other/d.txt", "delta"}};

// Writes kSource under folder/src and packs "." from inside it into folder/t.7z, so entry paths
// have no "src" prefix. The options go before the archive name, e.g. {"-psecret", "-mhe=on"}
// encrypts both data and names. Returns true only if 7zz ends normally with exit code 0 within 60
// seconds.
bool make7z(const QString &folder, const QStringList &options)
{
    if (!writeTree(folder + QStringLiteral("/src"), kSource))
        return false;
    QProcess p;
    p.setWorkingDirectory(folder + QStringLiteral("/src"));
    p.start(QStringLiteral("7zz"),
            QStringList{"a", "-bd", "-y"} + options + QStringList{"../t.7z", "."});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Entries that each differ from their neighbours in time and mode, and a link: read for
// the wrong entry, any of them shows. The path, its mode, its time (a day of 2001) and,
// for the link, its target.
struct Stamped
{
    // Permission bits in octal, applied with chmod. Links never get a chmod.
    const char *path;
    uint mode;
    // Day of January 2001, written zero-padded into the touch date.
    int day;
    // Null for every entry except the symbolic link "l".
    const char *link;
};
// Parents come before their children. An entry without a link and without a dot in its path counts
// as a folder, here "d" and "d/e"; both the script and the checks rely on that rule.
const Stamped kStamped[] = {
    {"a.txt", 0644, 1, nullptr},   {"b.sh", 0755, 2, nullptr},  {"d", 0750, 3, nullptr},
    {"d/c.txt", 0600, 4, nullptr}, {"d/e", 0700, 5, nullptr},   {"d/e/f.txt", 0640, 6, nullptr},
    {"d/g.txt", 0604, 7, nullptr}, {"l", 0777, 8, "d/e/f.txt"},
};

// Builds one shell command that creates, chmods and stamps every entry, then stores them with 7zz.
// -snl keeps "l" as a link rather than a copy of its target.
bool makeStamped7z(const QString &folder)
{
    // mkdir makes "d" and "d/e" up front, so the file loop below skips them and the echo into
    // "d/c.txt" has its folder.
    QString script = QStringLiteral("mkdir -p src/d/e && cd src");
    // Files first, folders after their content, the link's own time last.
    for (const Stamped &entry : kStamped) {
        const QString path = QString::fromLatin1(entry.path);
        // Each file gets its own path as content. The condition leaves out only the two folders,
        // which mkdir already made.
        if (entry.link)
            script += QStringLiteral(" && ln -s %1 %2").arg(QLatin1String(entry.link), path);
        else if (entry.path[0] != 'd' || path.contains(u'.'))
            script += QStringLiteral(" && echo %1 > %1").arg(path);
    }
    // Walking backwards, "d/e/f.txt" is stamped before "d/e", and "d/e" before "d". Creating or
    // changing content inside a folder would otherwise move a folder time that was already set.
    for (auto it = std::rbegin(kStamped); it != std::rend(kStamped); ++it) {
        const QString path = QString::fromLatin1(it->path);
        // chmod follows a link, so running it on "l" would change the mode of "d/e/f.txt" instead.
        if (!it->link)
            script += QStringLiteral(" && chmod %1 %2").arg(it->mode, 0, 8).arg(path);
        // Day 2 becomes "2001-01-02". -h stamps the link itself, not its target.
        script += QStringLiteral(" && touch -h -d '2001-01-%1 10:00:00 UTC' %2")
                      .arg(it->day, 2, 10, QLatin1Char('0'))
                      .arg(path);
    }
    script += QStringLiteral(" && 7zz a -bd -snl ../t.7z * >/dev/null");
    return test::runShell(folder, script);
}

// Expected tree for a selection, taken from kSource by slash-separated keys. A key missing from
// kSource would map to an empty value.
Tree subset(const QStringList &keys)
{
    Tree tree;
    for (const QString &key : keys)
        tree.insert(key, kSource.value(key));
    return tree;
}

} // namespace

// What one run reported, in order, on the test's thread.
struct Report
{
    QStringList events; // "progress" left out: it comes any number of times
    int progress = 0;
    // Texts carried by selectionSized, in arrival order.
    QStringList sizes;
    QStringList failures;
    QStringList skips;
    QStringList damages;
    // Set by QThread::finished; runThread waits on it.
    bool ended = false;
};

class TestLibraryExtractThread : public QObject
{
    Q_OBJECT
private:
    Report report;

    // Runs the thread to its end. `stopAtSize` stops it on the worker thread as soon as
    // the selection's size is known, where a cancel would come while it works.
    void runThread(const QString &archive, const std::optional<QString> &password,
                   const QStringList &selection, const QString &folder, bool stoppedBefore = false,
                   bool stopAtSize = false)
    {
        // Reset so that one data row never sees what an earlier run reported.
        report = Report();
        // The three texts handed to the thread come back in the signals: "no archive" as the
        // failure for a file that is not an archive, "failed" as a failure and as the start of a
        // damage text, and "skipped" as the start of a skip text.
        LibraryExtractThread thread(
            archive, password, selection, folder,
            {QStringLiteral("no archive"), QStringLiteral("failed"), QStringLiteral("skipped")});
        connect(&thread, &LibraryExtractThread::progressChanged, this,
                [this] { ++report.progress; });
        connect(&thread, &LibraryExtractThread::selectionSized, this, [this](const QString &text) {
            report.events << QStringLiteral("size");
            report.sizes << text;
        });
        connect(&thread, &LibraryExtractThread::passwordNeeded, this,
                [this] { report.events << QStringLiteral("password"); });
        connect(&thread, &LibraryExtractThread::failed, this, [this](const QString &text) {
            report.events << QStringLiteral("failed");
            report.failures << text;
        });
        connect(&thread, &LibraryExtractThread::skipped, this, [this](const QString &text) {
            report.events << QStringLiteral("skipped");
            report.skips << text;
        });
        connect(&thread, &LibraryExtractThread::damaged, this, [this](const QString &text) {
            report.events << QStringLiteral("damaged");
            report.damages << text;
        });
        connect(&thread, &LibraryExtractThread::extracted, this,
                [this](const console::OperationSummary &summary) {
                    report.events << QStringLiteral("extracted");
                    QVERIFY(!summary.outputFiles.isEmpty());
                });
        connect(&thread, &QThread::finished, this, [this] { report.ended = true; });
        // A direct connection calls stop on the worker thread inside the emit, before the thread
        // goes further. A queued stop would only arrive once the test's thread ran its events.
        if (stopAtSize)
            connect(
                &thread, &LibraryExtractThread::selectionSized, &thread,
                [&thread] { thread.stop(); }, Qt::DirectConnection);
        // Stopping before start: the test expects no signal at all and an empty output.
        if (stoppedBefore)
            thread.stop();
        // The thread lives on this stack frame, so the function must not return before finished;
        // QTRY keeps processing events, which delivers the queued signals.
        thread.start();
        // Every signal before finished arrives queued, in order.
        QTRY_VERIFY_WITH_TIMEOUT(report.ended, 60000);
    }

private slots:
    void wholeArchiveByteForByte_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::newRow("plain") << QStringList{} << std::optional<QString>();
        // -p encrypts file data only, so the names can be read without the password.
        QTest::newRow("encrypted data, right password")
            << QStringList{"-psecret"} << std::optional<QString>(QStringLiteral("secret"));
        // -mhe=on also encrypts the headers, so even the listing needs the password.
        QTest::newRow("encrypted names, right password")
            << QStringList{"-psecret", "-mhe=on"}
            << std::optional<QString>(QStringLiteral("secret"));
    }

    void wholeArchiveByteForByte()
    {
        QFETCH(QStringList, options);
        QFETCH(std::optional<QString>, password);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        const QString out = dir.filePath("out");
        // An empty selection means the whole archive.
        runThread(dir.filePath("t.7z"), password, {}, out);
        QCOMPARE(report.events, (QStringList{"size", "extracted"}));
        QCOMPARE(readTree(out), kSource);
        QVERIFY(report.progress > 0);
    }

    void selectedEntries_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<Tree>("expected");
        // Selections use backslashes while Tree keys use slashes. "docs\\*" must take
        // "docs/sub/b.bin" but leave "documents/c.txt".
        QTest::newRow("files") << QStringList{"top.txt", "other\\d.txt"}
                               << subset({"top.txt", "other/d.txt"});
        QTest::newRow("a folder, not its name's prefix")
            << QStringList{"docs\\*"} << subset({"docs/a.txt", "docs/sub/b.bin"});
        QTest::newRow("a file and a folder inside a folder")
            << QStringList{"docs\\a.txt", "docs\\sub\\*"}
            << subset({"docs/a.txt", "docs/sub/b.bin"});
    }

    void selectedEntries()
    {
        QFETCH(QStringList, selection);
        QFETCH(Tree, expected);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString out = dir.filePath("out");
        runThread(dir.filePath("t.7z"), std::nullopt, selection, out);
        // The selection's size comes before the files.
        QCOMPARE(report.events, (QStringList{"size", "extracted"}));
        QCOMPARE(readTree(out), expected);
    }

    void everyEntryKeepsItsOwnTimeModeAndLink_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("expected");
        // The process umask applied during the run.
        QTest::addColumn<uint>("mask");
        QStringList all;
        for (const Stamped &entry : kStamped)
            all << QString::fromLatin1(entry.path);
        // 022 leaves every stored mode untouched; each entry here already has its owner read and
        // write bits set.
        QTest::newRow("whole archive") << QStringList() << all << 022u;
        // Entries picked here and there: what is known of each must stay with its index.
        QTest::newRow("selection")
            << QStringList{"b.sh", "d\\e\\*", "d\\g.txt", "l"}
            << QStringList{"b.sh", "d/e", "d/e/f.txt", "d/g.txt", "l"} << 022u;
        // A umask that takes the owner's write: the mode cannot come with the create and is
        // set once the file is written; the owner keeps reading and writing.
        QTest::newRow("umask without owner write") << QStringList() << all << 0277u;
    }
    void everyEntryKeepsItsOwnTimeModeAndLink()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, expected);
        QFETCH(uint, mask);
        QTemporaryDir dir;
        QVERIFY(makeStamped7z(dir.path()));
        const QString out = dir.filePath("out");
        // The umask is process-wide, so it is set around the whole run and restored straight
        // after, before any check can fail and return early.
        const mode_t oldMask = ::umask(mode_t(mask));
        runThread(dir.filePath("t.7z"), std::nullopt, selection, out);
        ::umask(oldMask);
        QCOMPARE(report.events, (QStringList{"size", "extracted"}));
        for (const Stamped &entry : kStamped) {
            const QString path = QString::fromLatin1(entry.path);
            const QString onDisk = out + u'/' + path;
            struct stat st
            {};
            const bool there = ::lstat(QFile::encodeName(onDisk).constData(), &st) == 0;
            // Same folder rule as the script: not a link and no dot in the path.
            const bool folder = !entry.link && !path.contains(u'.');
            if (!expected.contains(path)) {
                // A folder above a chosen entry is made, without its stored time.
                QVERIFY2(folder || !there, entry.path);
                continue;
            }
            QVERIFY2(there, entry.path);
            if (entry.link) {
                QVERIFY2(S_ISLNK(st.st_mode), entry.path);
                // readlink writes no terminator; reading at most 255 bytes into a zeroed buffer of
                // 256 keeps one.
                char target[256] = {};
                QVERIFY(::readlink(QFile::encodeName(onDisk).constData(), target,
                                   sizeof target - 1) > 0);
                QCOMPARE(QByteArray(target), QByteArray(entry.link));
                continue;
            }
            const QDateTime stored(QDate(2001, 1, entry.day), QTime(10, 0), Qt::UTC);
            QVERIFY2(folder ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode), entry.path);
            // Worked case for the 0277 row: b.sh is 0755 & ~0277 = 0500, and the owner bits make
            // it 0700. With 022 it stays 0755.
            QCOMPARE(uint(st.st_mode & 07777), (entry.mode & ~mask) | (folder ? 0700u : 0600u));
            // Only whole seconds are compared.
            QCOMPARE(QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC), stored);
        }
    }

    void entriesFromAnInnerFolderLandInTheDestination()
    {
        // Selected in the archive's folder "docs": a file and a subfolder, extracted into
        // a destination that already holds an "a.txt".
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString dest = dir.filePath("dest");
        QVERIFY(writeTree(dest, {{"a.txt", "mine"}}));
        StagingFolder staging;
        // The thread extracts into the staging folder; finishGeneralExtraction then moves the
        // result into dest.
        QVERIFY(prepareStagingFolder(dest, &staging));
        runThread(dir.filePath("t.7z"), std::nullopt, {"docs\\a.txt", "docs\\sub\\*"},
                  staging.path);
        QCOMPARE(report.events.last(), QStringLiteral("extracted"));
        FinishOptions options;
        // Rename keeps the existing "a.txt" and gives the incoming copy the name "a (0).txt".
        options.overwrite = OverwriteMode::Rename;
        // Strips the leading "docs", so "docs/sub/b.bin" lands as "sub/b.bin".
        options.innerFolder = QStringLiteral("docs");
        QString error;
        QVERIFY2(finishGeneralExtraction(staging, options, false, &error), qPrintable(error));
        QCOMPARE(readTree(dest), (Tree{{"a.txt", "mine"},
                                       {"a (0).txt", kSource.value("docs/a.txt")},
                                       {"sub/b.bin", kSource.value("docs/sub/b.bin")}}));
    }

    void passwordIsAskedForAndNothingIsKept_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<QStringList>("selection");
        const QStringList selection{"docs\\*", "top.txt"};
        // Rows cover a missing and a wrong password, with the whole archive and with a selection,
        // and with names that are plain or encrypted.
        QTest::newRow("missing, whole archive")
            << QStringList{"-psecret"} << std::optional<QString>() << QStringList();
        QTest::newRow("missing, selection")
            << QStringList{"-psecret"} << std::optional<QString>() << selection;
        QTest::newRow("wrong") << QStringList{"-psecret"}
                               << std::optional<QString>(QStringLiteral("nope")) << QStringList();
        QTest::newRow("wrong, selection")
            << QStringList{"-psecret"} << std::optional<QString>(QStringLiteral("nope"))
            << selection;
        QTest::newRow("encrypted names, missing")
            << QStringList{"-psecret", "-mhe=on"} << std::optional<QString>() << QStringList();
        QTest::newRow("encrypted names, wrong")
            << QStringList{"-psecret", "-mhe=on"} << std::optional<QString>(QStringLiteral("x"))
            << QStringList();
    }

    void passwordIsAskedForAndNothingIsKept()
    {
        QFETCH(QStringList, options);
        QFETCH(std::optional<QString>, password);
        QFETCH(QStringList, selection);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        const QString out = dir.filePath("out");
        runThread(dir.filePath("t.7z"), password, selection, out);
        // Only the question; no failure, no summary.
        QCOMPARE(report.events.last(), QStringLiteral("password"));
        // Exactly one question, even when several entries are encrypted.
        QCOMPARE(report.events.count(QStringLiteral("password")), 1);
        QVERIFY(!report.events.contains(QStringLiteral("extracted")));
        QVERIFY(report.failures.isEmpty());
        // No file from the archive may be left behind, even though top.txt was stored without a
        // password.
        QVERIFY(!readTree(out).contains(QStringLiteral("top.txt")));
    }

    void stopStopsTheExtraction()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        // The stop comes while the thread works: right after it told the selection's size.
        const QString out = dir.filePath("out");
        // With stopAtSize the stop lands after the "size" event, while the thread still works.
        runThread(dir.filePath("t.7z"), std::nullopt, {"docs\\*"}, out, false, true);
        // Nothing after a stop.
        QCOMPARE(report.events, QStringList{"size"});
        // The 70003-byte "docs/sub/b.bin" must not be written once the stop has landed.
        QVERIFY(!readTree(out).contains(QStringLiteral("docs/sub/b.bin")));
    }

    void stoppedBeforeTheStartDoesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString out = dir.filePath("out");
        runThread(dir.filePath("t.7z"), std::nullopt, {}, out, true);
        QCOMPARE(report.events, QStringList());
        QCOMPARE(readTree(out), Tree{});
    }

    void noArchiveIsAFailure()
    {
        QTemporaryDir dir;
        // Five thousand 'j' bytes match no archive format, so no size is ever told.
        QVERIFY(writeTree(dir.path(), {{"junk.7z", QByteArray(5000, 'j')}}));
        runThread(dir.filePath("junk.7z"), std::nullopt, {}, dir.filePath("out"));
        QCOMPARE(report.events, QStringList{"failed"});
        QCOMPARE(report.failures, QStringList{"no archive"});
    }

    void damagedDataIsToldNotAPasswordQuestion()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        QFile file(dir.filePath("t.7z"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Damage past the signature header lets the archive open, so the size is told before any
        // item fails.
        QVERIFY(file.seek(100)); // inside the packed data, past the signature header
        QVERIFY(file.write("\xff\x00\xff\x00\xff\x00\xff\x00", 8) == 8);
        file.close();
        runThread(dir.filePath("t.7z"), std::nullopt, {}, dir.filePath("out"));
        // What decoded is kept (the broken items are not), and the end is told.
        QCOMPARE(report.events, (QStringList{"size", "damaged", "extracted"}));
        // The library's reason follows the text.
        QVERIFY2(report.damages.first().startsWith(QLatin1String("failed ")),
                 qPrintable(report.damages.first()));
    }

    void refusedEntriesAreToldButTheRestIsKept()
    {
        QTemporaryDir dir;
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("good.txt"), "good");
        // The "../" path would leave the output folder. The output sits one level inside "stage",
        // so an escaped file would show in stage's tree.
        tar.addFile(QStringLiteral("../evil.txt"), "evil");
        QVERIFY(writeTree(dir.path(), {{"t.tar", tar.finish()}}));
        const QString out = dir.filePath("stage/out");
        runThread(dir.filePath("t.tar"), std::nullopt, {}, out);
        QCOMPARE(report.events, (QStringList{"size", "skipped", "extracted"}));
        QCOMPARE(readTree(dir.filePath("stage")), (Tree{{"out/good.txt", "good"}}));
        QVERIFY2(report.skips.first().startsWith(QLatin1String("skipped ")),
                 qPrintable(report.skips.first()));
    }

    void aSelectionMatchingNothingExtractsNothing()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString out = dir.filePath("out");
        // Nothing matches, so no size is told and the second text given to the thread comes back
        // as the failure.
        runThread(dir.filePath("t.7z"), std::nullopt, {"missing\\*"}, out);
        QCOMPARE(report.events, QStringList{"failed"});
        QCOMPARE(report.failures, QStringList{"failed"});
        QCOMPARE(readTree(out), Tree{});
    }
};

// Runs without a GUI, on a core application whose event loop delivers the queued signals.
QTEST_GUILESS_MAIN(TestLibraryExtractThread)
#include "test_library_extract_thread.moc"
