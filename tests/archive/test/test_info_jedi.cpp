/*
 * Runs TInfoJedi, a QThread, on small archives made by the 7zz command and checks which messages
 * it sends to four Recorder targets. The targets are passed in the order progress, info, test,
 * main. Each Recorder logs every message with its wParam, so a test can count one message kind per
 * target. runThread resets the logs, starts a thread with a shared kill flag and waits for it to
 * finish.
 */
#include "archive/test/info_jedi.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::platform;

namespace {

// Stands in for a message target: it only records, and always answers 0.
class Recorder : public MessageTarget
{
public:
    qintptr handleMessage(quint32 msg, WParam wParam, LParam) override
    {
        messages << qMakePair(msg, wParam);
        return 0;
    }
    QList<QPair<quint32, WParam>> messages;
    int count(quint32 msg) const
    {
        return int(std::count_if(messages.begin(), messages.end(),
                                 [msg](const auto &m) { return m.first == msg; }));
    }
};

// Builds t.7z in folder from src/d/n.txt, the numbers 1 to 5000, and the one-byte src/x; extra
// options are joined with spaces unquoted into the shell line. Returns false on a nonzero exit or
// after 60 s.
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
        for (Recorder *r : {&progress, &info, &test, &main})
            r->messages.clear();
        // Setting the flag before start makes the thread meet a kill request from its first check.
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
        // Encrypted names send one WM_TEST_PASSWORD with wParam 0 to the test target and no
        // summary.
        QCOMPARE(test.messages, (QList<QPair<quint32, WParam>>{{WM_TEST_PASSWORD, 0}}));
        QCOMPARE(info.count(WM_PACKINFO_FIELD), 0);
        // The form closed the progress itself; a late end would close the next run's.
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 0);
        runThread(dir.filePath("t.7z"), QStringLiteral("secret"), false);
        QVERIFY(info.count(WM_PACKINFO_FIELD) > 0);
    }

    void noArchiveIsReported()
    {
        QTemporaryDir dir;
        QFile junk(dir.filePath("junk.zip"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(5000, 'j'));
        junk.close();
        runThread(junk.fileName(), std::nullopt, false);
        // An unreadable file sends WM_TEST_PASSWORD with wParam 1 instead, plus one text to main.
        QCOMPARE(test.messages, (QList<QPair<quint32, WParam>>{{WM_TEST_PASSWORD, 1}}));
        QCOMPARE(main.count(WM_SAY_TEXT), 1);
        QCOMPARE(progress.count(WM_PROGRESS_DONE), 1);
    }
};

QTEST_GUILESS_MAIN(TestInfoJedi)
#include "test_info_jedi.moc"
