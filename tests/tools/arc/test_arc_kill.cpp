// Runs of an update killed at random moments never damage the archive: it is
// either the old one, byte for byte, or the complete new one.
#include <QCryptographicHash>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "arc_test_support.h"

class TestArcKill : public QObject
{
    Q_OBJECT

    static QByteArray digest(const QString &path)
    {
        return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256);
    }

private slots:
    void killedUpdatesLeaveTheArchiveIntact_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("SIGKILL") << int(SIGKILL) << 24 << ".arc";
        QTest::newRow("SIGTERM") << int(SIGTERM) << 6 << ".arc";
        QTest::newRow("SIGKILL, ZIP") << int(SIGKILL) << 16 << ".zip";
        QTest::newRow("SIGTERM, ZIP") << int(SIGTERM) << 6 << ".zip";
    }
    void killedUpdatesLeaveTheArchiveIntact()
    {
        QFETCH(int, signal);
        QFETCH(int, runs);
        QFETCH(QString, suffix);
        QTemporaryDir tmp;
        QRandomGenerator rng(7);
        QByteArray data(3 << 20, Qt::Uninitialized);
        for (char &c : data)
            c = char(rng.bounded(16) + 'a');
        writeFile(tmp.path() + "/src/old.txt", data.left(1 << 20));
        writeFile(tmp.path() + "/src/new.bin", data);
        const QString archive = tmp.path() + "/k" + suffix;
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path() + "/src", "old.txt"}).exitCode, 0);
        const QByteArray original = readFile(archive);
        const QByteArray before = digest(archive);
        const QRegularExpression workFile(QStringLiteral("^arcwork.*\\.tmp$"));
        int interrupted = 0;
        for (int i = 0; i < runs; ++i) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(arcBinary(), {"a", archive, "-dp" + tmp.path() + "/src", "new.bin", "-m4"});
            QVERIFY(p.waitForStarted());
            QTest::qWait(int(rng.bounded(5, 400)));
            // A run that has ended has no id: kill(0) would hit this test's own group.
            if (const pid_t pid = pid_t(p.processId()); pid > 0)
                ::kill(pid, signal);
            p.waitForFinished(10000);
            const bool finished = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
            if (!finished)
                ++interrupted;
            if (finished || digest(archive) != before) {
                // The run won the race (or was killed after its rename): the new archive
                // must be whole.
                const ArcRun t = runArc({"t", archive});
                QVERIFY2(t.exitCode == 0, t.out);
                QVERIFY(t.out.contains("new.bin"));
                writeFile(archive, original);
            }
            // Whatever a killed run leaves is named so the program's clean-up finds it.
            for (const QString &name : QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden))
                QVERIFY2(name == "k" + suffix || workFile.match(name).hasMatch(), qPrintable(name));
        }
        QVERIFY2(interrupted > 0, "no run was interrupted");
        QCOMPARE(runArc({"t", archive}).exitCode, 0);
        // A caught signal also removes the work file; SIGKILL cannot.
        if (signal == SIGTERM)
            QCOMPARE(QDir(tmp.path()).entryList({"arcwork*.tmp"}, QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestArcKill)
#include "test_arc_kill.moc"
