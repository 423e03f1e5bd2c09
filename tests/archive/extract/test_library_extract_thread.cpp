/*
 * Runs TExtractJedi as a real thread on archives packed on the fly by the 7zz program, then checks
 * the files it wrote and the messages it posted. Four Recorder targets, progress, info, main and
 * extract, keep every message with its wParam and can run a hook. The tests use these hooks to
 * raise the shared kill flag at a chosen moment. runThread clears the recorders, starts the
 * thread, waits for QThread::finished and drains posted events before any check. The outcome
 * arrives through the extractionEnded signal.
 */
#include "core/archive/extract/extract_jedi.h"
#include "core/archive/extract/staging_merge.h"
#include "sevenzip_test_support.h"
#include "tree_fixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace bc;
using namespace bc::platform;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

class Recorder : public MessageTarget
{
public:
    // Keeps each message with its wParam in arrival order, then runs the optional hook; it returns
    // 0 for every message.
    qintptr handleMessage(quint32 msg, WParam wParam, LParam) override
    {
        messages << qMakePair(msg, wParam);
        if (onMessage)
            onMessage(msg);
        return 0;
    }
    int count(quint32 msg) const
    {
        // Counts recorded messages of one kind, whatever their wParam.
        return int(std::count_if(messages.begin(), messages.end(),
                                 [msg](const auto &m) { return m.first == msg; }));
    }
    QList<QPair<quint32, WParam>> messages;
    // The tests set this only on progress and extract, and cleanup clears both so a hook cannot
    // fire in the next test.
    std::function<void(quint32)> onMessage;
};

// "documents" sits next to "docs" so that a folder selection must not match by prefix.
const Tree kSource{{"top.txt", "top\n"},
                   {"docs/a.txt", "alpha"},
                   {"docs/sub/b.bin", QByteArray(70000, '\x01') + QByteArray("end")},
                   {"documents/c.txt", "not in docs"},
                   {"other/d.txt", "delta"}};

// Writes kSource under folder/src and packs it from inside that folder into folder/t.7z, so
// entries are stored relative, as in docs/a.txt. The options add switches such as a password.
// Success needs a normal exit with code 0 within 60 seconds.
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

Tree subset(const QStringList &keys)
{
    // Builds an expected tree from kSource's own contents for the given slash-separated paths.
    Tree tree;
    for (const QString &key : keys)
        tree.insert(key, kSource.value(key));
    return tree;
}

} // namespace

class TestExtractJedi : public QObject
{
    Q_OBJECT
private:
    // These recorders live across test functions; runThread clears their messages before each run.
    Recorder progress, info, main, extract;
    // Set from the worker thread through the extractionEnded connection.
    TExtractJedi::Outcome outcome = TExtractJedi::Outcome::Failed;

    void runThread(const QString &archive, const std::optional<QString> &password,
                   TExtractTypeJedi type, const QStringList &selection, const QString &folder,
                   bool killedBefore = false)
    {
        for (Recorder *r : {&progress, &info, &main, &extract})
            r->messages.clear();
        // Each run gets a new flag. killedBefore raises it before the start, and killFlag keeps a
        // handle so hooks can raise it mid-run.
        auto kill = std::make_shared<std::atomic<bool>>(killedBefore);
        killFlag = kill;
        // Targets are passed in the order progress, info, main, extract, matching the recorder
        // members.
        auto *thread = new TExtractJedi(
            archive, password, type, selection, folder, {&progress, &info, &main, &extract}, kill,
            {QStringLiteral("no archive"), QStringLiteral("failed"), QStringLiteral("skipped")});
        // A direct connection sets outcome on the emitting thread, with no need for this thread's
        // event loop.
        connect(
            thread, &TExtractJedi::extractionEnded, this,
            [this](TExtractJedi::Outcome o) { outcome = o; }, Qt::DirectConnection);
        // The spy exists before start() so that a quick finish is not missed.
        QSignalSpy finished(thread, &QThread::finished);
        thread->start();
        QVERIFY(finished.wait(60000));
        // Messages posted by the thread are delivered here; a second pass picks up anything posted
        // while the first was handled.
        QCoreApplication::processEvents(); // posted messages
        QCoreApplication::processEvents();
    }
    std::shared_ptr<std::atomic<bool>> killFlag;

private slots:
    void cleanup()
    {
        progress.onMessage = nullptr;
        extract.onMessage = nullptr;
    }

    void wholeArchiveByteForByte_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::newRow("plain") << QStringList{} << std::optional<QString>();
        // The encrypted rows must still match kSource exactly once the right password is given.
        QTest::newRow("encrypted data, right password")
            << QStringList{"-psecret"} << std::optional<QString>(QStringLiteral("secret"));
        // -mhe=on also encrypts the archive header, so even entry names need the password.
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
        runThread(dir.filePath("t.7z"), password, TExtractTypeJedi::etAllJedi, {}, out);
        QCOMPARE(outcome, TExtractJedi::Outcome::Extracted);
        // The 70000-byte b.bin checks that a larger file survives intact.
        QCOMPARE(readTree(out), kSource);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
        // A clean run posts nothing to extract or main.
        QCOMPARE(extract.messages.size(), 0);
        QCOMPARE(main.messages.size(), 0);
        // QTRY_COMPARE waits because WM_PROGRESS_DONE can still be in flight. It must arrive
        // exactly once and be the last progress message.
        QTRY_COMPARE(progress.count(WM_PROGRESS_DONE), 1);
        QVERIFY(progress.count(WM_PROGRESS_POS) > 0);
        QCOMPARE(progress.messages.last().first, WM_PROGRESS_DONE);
    }

    void selectedEntries_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<Tree>("expected");
        // Selections use backslashes, and a folder is given as its name followed by \*.
        QTest::newRow("files") << QStringList{"top.txt", "other\\d.txt"}
                               << subset({"top.txt", "other/d.txt"});
        // docs\* must not pick up documents/c.txt even though the names share a prefix.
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
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etSelectedJedi, selection,
                  out);
        QCOMPARE(outcome, TExtractJedi::Outcome::Extracted);
        QCOMPARE(readTree(out), expected);
        QCOMPARE(progress.count(WM_PROGRESS_TEXT), 1); // the selection's size
        QTRY_COMPARE(progress.count(WM_PROGRESS_DONE), 1);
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
        // The thread writes into the staging folder, and FinishGeneralExtraction then lifts docs
        // and merges with Rename. The existing a.txt stays, the new one becomes a (0).txt, and
        // sub/b.bin arrives without its docs prefix.
        QVERIFY(PrepareStagingFolder(dest, &staging));
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etSelectedJedi,
                  {"docs\\a.txt", "docs\\sub\\*"}, staging.path);
        QCOMPARE(outcome, TExtractJedi::Outcome::Extracted);
        FinishOptions options;
        options.overwrite = OverwriteMode::Rename;
        options.innerFolder = QStringLiteral("docs");
        QString error;
        QVERIFY2(FinishGeneralExtraction(staging, options, false, &error), qPrintable(error));
        QCOMPARE(readTree(dest), (Tree{{"a.txt", "mine"},
                                       {"a (0).txt", kSource.value("docs/a.txt")},
                                       {"sub/b.bin", kSource.value("docs/sub/b.bin")}}));
    }

    void passwordIsAskedForAndNothingIsKept_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<std::optional<QString>>("password");
        QTest::addColumn<int>("type");
        // The rows cross a missing or wrong password with whole or selected extraction, and with
        // data or header encryption.
        QTest::newRow("missing, whole archive")
            << QStringList{"-psecret"} << std::optional<QString>()
            << int(TExtractTypeJedi::etAllJedi);
        QTest::newRow("missing, selection") << QStringList{"-psecret"} << std::optional<QString>()
                                            << int(TExtractTypeJedi::etSelectedJedi);
        QTest::newRow("wrong") << QStringList{"-psecret"}
                               << std::optional<QString>(QStringLiteral("nope"))
                               << int(TExtractTypeJedi::etAllJedi);
        QTest::newRow("wrong, selection")
            << QStringList{"-psecret"} << std::optional<QString>(QStringLiteral("nope"))
            << int(TExtractTypeJedi::etSelectedJedi);
        QTest::newRow("encrypted names, missing")
            << QStringList{"-psecret", "-mhe=on"} << std::optional<QString>()
            << int(TExtractTypeJedi::etAllJedi);
        QTest::newRow("encrypted names, wrong")
            << QStringList{"-psecret", "-mhe=on"} << std::optional<QString>(QStringLiteral("x"))
            << int(TExtractTypeJedi::etAllJedi);
    }

    void passwordIsAskedForAndNothingIsKept()
    {
        QFETCH(QStringList, options);
        QFETCH(std::optional<QString>, password);
        QFETCH(int, type);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        const QString out = dir.filePath("out");
        // The same selection is passed in every row; it matters only for the etSelectedJedi rows.
        runThread(dir.filePath("t.7z"), password, TExtractTypeJedi(type), {"docs\\*", "top.txt"},
                  out);
        // The only extract message is a single WM_NEED_PASSWORD with wParam 1, and no info fields
        // or main messages appear.
        QCOMPARE(extract.messages, (QList<QPair<quint32, WParam>>{{WM_NEED_PASSWORD, 1}}));
        QCOMPARE(outcome, TExtractJedi::Outcome::NeedPassword);
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        QCOMPARE(main.messages.size(), 0);
        // Nothing decrypted is kept, and top.txt in particular must not exist in out.
        QVERIFY(!readTree(out).contains(QStringLiteral("top.txt")));
        // The extract form answers the progress dialog after the question.
        QTest::qWait(50);
        // Fifty milliseconds later the thread still has sent no WM_PROGRESS_DONE of its own.
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
    }

    void thePasswordHandlerStopsTheThread_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("encrypted data") << QStringList{"-psecret"};
        QTest::newRow("encrypted names") << QStringList{"-psecret", "-mhe=on"};
    }

    void thePasswordHandlerStopsTheThread()
    {
        // The extract form kills the thread before it asks; the progress dialog then
        // serves the restart and must not get a late WM_PROGRESS_DONE.
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        // The hook raises the kill flag as soon as the password request is handled here.
        extract.onMessage = [this](quint32 msg) {
            if (msg == WM_NEED_PASSWORD)
                killFlag->store(true);
        };
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etSelectedJedi, {"top.txt"},
                  dir.filePath("out"));
        // Once killed, the thread ends as Stopped instead of NeedPassword, and it still asked
        // exactly once.
        QCOMPARE(outcome, TExtractJedi::Outcome::Stopped);
        QCOMPARE(extract.count(WM_NEED_PASSWORD), 1);
        QTest::qWait(50);
        // A late WM_PROGRESS_DONE here would reach a progress dialog that is serving the restart.
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
    }

    void cancelStopsTheExtraction()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        // Cancel arrives while the thread works: right after it told the selection's size.
        progress.onMessage = [this](quint32 msg) {
            if (msg == WM_PROGRESS_TEXT)
                killFlag->store(true);
        };
        const QString out = dir.filePath("out");
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etSelectedJedi, {"docs\\*"},
                  out);
        // Stopping at that point means no info fields were sent, no WM_PROGRESS_DONE follows, and
        // docs/sub/b.bin was not written.
        QCOMPARE(outcome, TExtractJedi::Outcome::Stopped);
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        QTest::qWait(50);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
        QVERIFY(!readTree(out).contains(QStringLiteral("docs/sub/b.bin")));
    }

    void killedBeforeTheStartDoesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString out = dir.filePath("out");
        // With the flag raised before the start, the outcome is Stopped, out stays empty, and
        // info, main and extract get no messages.
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etAllJedi, {}, out, true);
        QCOMPARE(outcome, TExtractJedi::Outcome::Stopped);
        QCOMPARE(readTree(out), Tree{});
        QCOMPARE(info.messages.size() + main.messages.size() + extract.messages.size(), 0);
    }

    void noArchiveIsToldToTheMainWindow()
    {
        QTemporaryDir dir;
        // 5000 bytes of the same character under a .7z name are not an archive. The main target
        // gets one WM_SAY_TEXT, and progress still gets its WM_PROGRESS_DONE.
        QVERIFY(writeTree(dir.path(), {{"junk.7z", QByteArray(5000, 'j')}}));
        runThread(dir.filePath("junk.7z"), std::nullopt, TExtractTypeJedi::etAllJedi, {},
                  dir.filePath("out"));
        QCOMPARE(outcome, TExtractJedi::Outcome::NotArchive);
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
        QCOMPARE(extract.messages.size(), 0);
        QTRY_COMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }

    void damagedDataIsAFailureNotAPasswordQuestion()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        QFile file(dir.filePath("t.7z"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(100)); // inside the packed data, past the signature header
        // Overwriting eight bytes in the packed data must give Failed with one WM_SAY_TEXT. No
        // WM_NEED_PASSWORD or other extract message may appear, and no info fields either.
        QVERIFY(file.write("\xff\x00\xff\x00\xff\x00\xff\x00", 8) == 8);
        file.close();
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etAllJedi, {},
                  dir.filePath("out"));
        QCOMPARE(outcome, TExtractJedi::Outcome::Failed);
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
        QCOMPARE(extract.messages.size(), 0);
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
    }

    void refusedEntriesAreToldButTheRestIsKept()
    {
        QTemporaryDir dir;
        // TarBuilder makes a tar in memory here, holding one entry whose path climbs out with ../.
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("good.txt"), "good");
        tar.addFile(QStringLiteral("../evil.txt"), "evil");
        QVERIFY(writeTree(dir.path(), {{"t.tar", tar.finish()}}));
        const QString out = dir.filePath("stage/out");
        // The archive still counts as Extracted. Only good.txt is written, and the refused entry
        // is reported with one WM_SAY_TEXT.
        runThread(dir.filePath("t.tar"), std::nullopt, TExtractTypeJedi::etAllJedi, {}, out);
        QCOMPARE(outcome, TExtractJedi::Outcome::Extracted);
        // Reading stage rather than out shows that evil.txt did not land in out's parent.
        QCOMPARE(readTree(dir.filePath("stage")), (Tree{{"out/good.txt", "good"}}));
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
    }

    void aSelectionMatchingNothingExtractsNothing()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        const QString out = dir.filePath("out");
        // A selection that matches no entry is a failure reported with one WM_SAY_TEXT, and
        // readTree finds nothing in out.
        runThread(dir.filePath("t.7z"), std::nullopt, TExtractTypeJedi::etSelectedJedi,
                  {"missing\\*"}, out);
        QCOMPARE(outcome, TExtractJedi::Outcome::Failed);
        QCOMPARE(readTree(out), Tree{});
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
    }
};

QTEST_GUILESS_MAIN(TestExtractJedi)
#include "test_extract_jedi.moc"
