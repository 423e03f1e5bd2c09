/*
 * Tests runningProcessNames and ownExecutableName. It starts copies of platform_helper in "hold"
 * mode, which run until their standard input closes, and counts how often their name appears in
 * the process list at each step.
 */
#include "core/platform/processes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::platform;

class TestProcesses : public QObject
{
    Q_OBJECT

private slots:
    void seesEveryCopyOfAProgram()
    {
        // A copy of the helper under a name no other process has.
        QTemporaryDir dir;
        // The process ID in the name keeps it apart from other runs of this test that may be going
        // on at the same time.
        const QString name = QStringLiteral("bc-proc-%1").arg(QCoreApplication::applicationPid());
        const QString program = dir.filePath(name);
        QVERIFY(QFile::copy(
            QCoreApplication::applicationDirPath() + QStringLiteral("/platform_helper"), program));
        QCOMPARE(runningProcessNames().count(name), 0);

        QProcess first;
        QProcess second;
        for (QProcess *p : {&first, &second}) {
            p->start(program, {QStringLiteral("hold")});
            QVERIFY(p->waitForStarted());
        }
        QCOMPARE(runningProcessNames().count(name), 2);
        // Names carry no folder.
        QVERIFY(runningProcessNames().filter(QStringLiteral("/")).isEmpty());

        // A program file removed while it runs keeps its name.
        QVERIFY(QFile::remove(program));
        QCOMPARE(runningProcessNames().count(name), 2);

        for (QProcess *p : {&first, &second}) {
            // Closing the write channel ends the helper's read loop on its standard input, so it
            // exits and waitForFinished can return.
            p->closeWriteChannel();
            QVERIFY(p->waitForFinished());
        }
        QCOMPARE(runningProcessNames().count(name), 0);
    }

    void ownNameIsThisExecutable()
    {
        QCOMPARE(ownExecutableName(), QStringLiteral("test_platform_processes"));
        // Exactly one running process carries this test's executable name.
        QCOMPARE(runningProcessNames().count(ownExecutableName()), 1);
    }
};

QTEST_GUILESS_MAIN(TestProcesses)
#include "test_processes.moc"
