/*
 * Runs TInfoJedi against archives made with the 7zz command and checks the messages it posts to
 * four Recorder targets: progress, info, test and main, passed in that order. Besides counting
 * messages, each Recorder keeps the text of every WM_SAY_TEXT and every WM_PROGRESS_POS pair, so
 * tests can read the failure report and the final bar position. runThread clears all three logs,
 * starts the thread with a shared kill flag, waits for it to finish and then drains posted events.
 * The cases cover a good archive, a kill before start, encrypted names, encrypted data, damaged
 * data and a file that is not an archive.
 */
#include "../../common/shell_run.h"
#include "core/archive/integrity/info_jedi.h"
#include "core/dialogs/progress_scaling.h"
#include "core/util/text_messages.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::platform;

namespace {

class Recorder : public MessageTarget
{
public:
    // Records every message; lParam is read only for the two kinds that carry data in it.
    qintptr handleMessage(quint32 msg, WParam wParam, LParam lParam) override
    {
        messages << qMakePair(msg, wParam);
        if (msg == WM_SAY_TEXT)
            texts << TextOfRecord(reinterpret_cast<const TTextMessage *>(lParam));
        if (msg == WM_PROGRESS_POS)
            positions << ScaledProgress{int(wParam), int(lParam)};
        return 0;
    }
    QList<QPair<quint32, WParam>> messages;
    QStringList texts;
    QList<ScaledProgress> positions;
    int count(quint32 msg) const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [msg](const auto &m) { return m.first == msg; }));
    }
};

// Makes t.7z from src/d and src/x inside folder; the extra options are pasted into the shell line,
// separated by spaces and unquoted.
bool make7z(const QString &folder, const QStringList &extra)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("/bin/sh"),
            {"-c", "mkdir -p src/d && seq 1 5000 > src/d/n.txt && printf x > src/x && cd src && "
                   "7zz a -bd " +
                       extra.join(u' ') + " ../t.7z d x >/dev/null"});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

class TestInfoJedi : public QObject
{
    Q_OBJECT
private:
    Recorder progress, info, test, main;

    void runThread(const QString &archive, const std::optional<QString> &password,
                   bool killedBefore)
    {
        for (Recorder *r : {&progress, &info, &test, &main}) {
            r->messages.clear();
            r->texts.clear();
            r->positions.clear();
        }
        // A flag already set before start stands for a kill requested before the thread runs.
        auto kill = std::make_shared<std::atomic<bool>>(killedBefore);
        auto *thread = new TInfoJedi(archive, password, {&progress, &info, &test, &main}, kill,
                                     QStringLiteral("not an archive"));
        QSignalSpy finished(thread, &QThread::finished);
        thread->start();
        QVERIFY(finished.wait(30000));
        QCoreApplication::processEvents(); // the posted end arrives after the thread's end
    }

private slots:
    void summaryOfAGoodArchive()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        runThread(dir.filePath("t.7z"), std::nullopt, false);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
        QCOMPARE(test.messages.size(), 0);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
        // The bar ends full on the decoded bytes, not on the bytes read while opening.
        const quint64 unpacked =
            QFileInfo(dir.filePath("src/d/n.txt")).size() + QFileInfo(dir.filePath("src/x")).size();
        QVERIFY(!progress.positions.isEmpty());
        QCOMPARE(progress.positions.last(), ScaleLibraryProgress(unpacked, unpacked));
    }

    void aKilledTestStopsWithoutASummary()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {}));
        runThread(dir.filePath("t.7z"), std::nullopt, true);
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        QCOMPARE(test.messages.size(), 0);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }

    void encryptedNamesAskTheTestForm()
    {
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), {"-mhe=on", "-psecret"}));
        runThread(dir.filePath("t.7z"), std::nullopt, false);
        QCOMPARE(test.messages, (QList<QPair<quint32, WParam>>{{WM_TEST_PASSWORD, 0}}));
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        // The form closed the progress itself; a late end would close the next run's.
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
        runThread(dir.filePath("t.7z"), QStringLiteral("secret"), false);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
    }

    // The names are readable without the password; the data is not.
    void encryptedDataAsksTheTestForm_data()
    {
        // Each row's options go straight to 7zz; the output is still named t.7z, and the zip rows
        // choose the zip format through -tzip.
        QTest::addColumn<QStringList>("options");
        QTest::newRow("7z") << QStringList{"-psecret"};
        QTest::newRow("zip ZipCrypto") << QStringList{"-tzip", "-psecret", "-mem=ZipCrypto"};
        QTest::newRow("zip AES-256") << QStringList{"-tzip", "-psecret", "-mem=AES256"};
    }
    void encryptedDataAsksTheTestForm()
    {
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QVERIFY(make7z(dir.path(), options));
        const QString archive = dir.filePath("t.7z");
        const QList<QPair<quint32, WParam>> asked{{WM_TEST_PASSWORD, 0}};
        // No password and a wrong one must stop the same way: one WM_TEST_PASSWORD with wParam 0,
        // no summary, nothing to main and no progress end.
        for (const std::optional<QString> &password :
             {std::optional<QString>(), std::optional<QString>("wrong")}) {
            runThread(archive, password, false);
            QCOMPARE(test.messages, asked);
            QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
            QCOMPARE(main.messages.size(), 0);
            QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
        }
        // With the right password the run completes, so the test target hears nothing and progress
        // ends once.
        runThread(archive, QStringLiteral("secret"), false);
        QCOMPARE(test.messages.size(), 0);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }

    // Headers intact, one item's data spoilt: the test fails naming that item, and the
    // progress ends without a summary.
    void damagedDataIsReported_data()
    {
        // name is the archive file, options the 7zz switches, entry the item the report must name,
        // and reason the text expected after "entry: ", empty for the LZMA row.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("options");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("reason");
        // Stored: the marker's bytes lie in the archive as they are and can be spoilt there.
        QTest::newRow("7z stored") << "t.7z"
                                   << "-m0=Copy -ms=off"
                                   << "d/bad.txt"
                                   << "CRC error";
        QTest::newRow("zip stored") << "t.zip"
                                    << "-tzip -mx0"
                                    << "d/bad.txt"
                                    << "CRC error";
        // Compressed: the middle of one large item's packed data.
        QTest::newRow("7z LZMA") << "t.7z"
                                 << ""
                                 << "big.txt"
                                 << "";
    }
    void damagedDataIsReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, options);
        QFETCH(QString, entry);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString archive = dir.filePath(name);
        // Stored rows pack good.txt and folder d, so bad.txt's marker line sits in the archive as
        // plain bytes; the LZMA row packs only big.txt, 200000 lines long.
        QVERIFY(test::runShell(
            dir.path(),
            "mkdir -p src/d && printf 'good\n' > src/good.txt && "
            "{ echo BADDATA-MARKER; seq 1 300; } > src/d/bad.txt && seq 1 200000 > src/big.txt && "
            "cd src && 7zz a -bd " +
                options + " ../" + name + (reason.isEmpty() ? " big.txt" : " good.txt d") +
                " >/dev/null"));
        // A first run on the sound archive shows that any later failure comes from the damage
        // alone.
        runThread(archive, std::nullopt, false);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0); // sound before the damage

        QFile file(archive);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Stored rows hit the marker's first bytes, the LZMA row the file's midpoint; indexOf
        // gives -1 for a missing marker, which the next check rejects.
        const qsizetype at =
            reason.isEmpty() ? bytes.size() / 2 : bytes.indexOf(QByteArray("BADDATA-MARKER"));
        QVERIFY(at > 0);
        // Inverts 8 bytes, so each one changes whatever its value; the file keeps its size and is
        // written back from offset 0.
        for (qsizetype i = at; i < at + 8; ++i)
            bytes[i] = char(~bytes.at(i));
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        runThread(archive, std::nullopt, false);
        QCOMPARE(test.messages, (QList<QPair<quint32, WParam>>{{WM_TEST_PASSWORD, 1}}));
        QCOMPARE(main.texts.size(), 1);
        const QString text = main.texts.first();
        // For the LZMA row reason is empty, so the text need only hold the archive path and
        // "big.txt: ".
        QVERIFY2(text.contains(archive) && text.contains(entry + ": " + reason), qPrintable(text));
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }

    void noArchiveIsReported()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.zip"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, 'j'));
        junk.close();
        runThread(junk.fileName(), std::nullopt, false);
        // Here wParam 1 on WM_TEST_PASSWORD goes with a failed test, as in the damaged-data case,
        // while 0 goes with a password being wanted.
        QCOMPARE(test.messages, (QList<QPair<quint32, WParam>>{{WM_TEST_PASSWORD, 1}}));
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }
};

QTEST_GUILESS_MAIN(TestInfoJedi)
#include "test_info_jedi.moc"
