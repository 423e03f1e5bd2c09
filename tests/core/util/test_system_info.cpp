/*
 * Tests the system helpers. runElevated must pass a program and its split parameter string to the
 * shell launcher as a single "runElevated" call, and must refuse an empty program.
 * runningProcessNames must list this test's own executable as a bare file name. isDriveReady must
 * accept the root and a new temporary folder.
 */
#include "core/util/elevation.h"
#include "core/util/system_info.h"

#include "common/recording_shell_launcher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using platform::RecordingShellLauncher;

class TestSystemInfo : public QObject
{
    Q_OBJECT

private slots:
    void runElevatedSplitsTheParameters_data()
    {
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QStringList>("args");
        QTest::newRow("one switch") << "-shellreg" << QStringList{"-shellreg"};
        QTest::newRow("none") << "" << QStringList{};
        QTest::newRow("quoted blanks")
            << "-ext \"zip rar\" 7z" << QStringList{"-ext", "zip rar", "7z"};
    }

    // The recording launcher is created before the call so that the call is captured. The expected
    // arguments are the program path followed by the split parameters, so an empty parameter
    // string leaves only the path.
    void runElevatedSplitsTheParameters()
    {
        QFETCH(QString, parameters);
        QFETCH(QStringList, args);
        RecordingShellLauncher launcher;
        QVERIFY(runElevated(QStringLiteral("/opt/bc/brindlecap"), parameters));
        QCOMPARE(launcher.calls.size(), 1);
        QCOMPARE(launcher.calls.first().verb, QStringLiteral("runElevated"));
        QCOMPARE(launcher.calls.first().args, QStringList{"/opt/bc/brindlecap"} + args);
    }

    void runElevatedWithoutProgram()
    {
        RecordingShellLauncher launcher;
        QVERIFY(!runElevated(QString(), QStringLiteral("-install")));
        QVERIFY(launcher.calls.isEmpty());
    }

    void ownProcessIsListed()
    {
        const QString own = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        const QStringList names = runningProcessNames();
        QVERIFY2(names.contains(own), qPrintable(names.join(u' ')));
        // Entries are file names only, so none may contain a path separator.
        for (const QString &name : names)
            QVERIFY2(!name.contains(u'/'), qPrintable(name));
    }

    void drives()
    {
        QVERIFY(isDriveReady(QStringLiteral("/")));
        QTemporaryDir dir;
        QVERIFY(isDriveReady(dir.path()));
    }
};

QTEST_GUILESS_MAIN(TestSystemInfo)
#include "test_system_info.moc"
