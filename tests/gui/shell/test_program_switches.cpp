/*
 * Runs the built brindlecap binary as a child process with installer switches and "-ext", then
 * inspects the registry files, the desktop entry and mimeapps.list it leaves behind. init finds
 * the binary through BC_BIN_DIR, makes a fresh ShellTestEnv and associates .iso beforehand, so the
 * first-start manager never opens. The child inherits this process's environment, and with it the
 * test's registry and XDG folders. run() bounds each child to a minute and turns a timeout or a
 * crash into a negative result.
 */
#include "core/platform/registry.h"
#include "core/platform/shell_launcher.h"
#include "core/shell/desktop_entry_install.h"
#include "core/shell/file_associations.h"
#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_test_env.h"

#include <QProcess>
#include <QTest>

using namespace bc;
using namespace bc::shell;
using platform::Hive;
using platform::RegistryKey;

namespace {

// App Paths key that install writes under the machine hive and uninstall removes.
const QString kAppPaths =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\brindlecap");

} // namespace

// The built program with the installer switches and "-ext", in a registry and XDG
// folders of the test's own. One type is associated beforehand, so the first-start
// manager has nothing to ask and no window waits for a click.
class TestProgramSwitches : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellTestEnv> m_env;
    QString m_program;

    // Returns the child's exit code. On a timeout it kills the child and returns -1; on a crash it
    // returns -2.
    int run(const QStringList &args)
    {
        QProcess process;
        // The child's output goes straight into the test log.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(m_program, args);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

private slots:
    void init()
    {
        m_program = qEnvironmentVariable("BC_BIN_DIR") + QStringLiteral("/brindlecap");
        QVERIFY(QFileInfo(m_program).isExecutable());
        m_env = std::make_unique<ShellTestEnv>();
        QVERIFY(m_env->isValid());
        // The ShellProgram is built from the binary path and the system bitness, so the prepared
        // keys point at the executable the child runs.
        FileAssociations associations(ShellProgram{m_program, isSixtyFourBitSystem()});
        QVERIFY(associations.associate(QStringLiteral(".iso")));
        QVERIFY(associations.applyDesktopDefaults({QStringLiteral("iso")}, {}));
    }

    void installThenUninstall()
    {
        // Without admin rights the machine hive would be written through pkexec, so the test is
        // skipped.
        if (!platform::isUserAnAdmin())
            QSKIP("the machine hive of a user's run goes to pkexec");
        // The switch is given in upper case, so its match must ignore case.
        QCOMPARE(run({QStringLiteral("-INSTALL")}), 0);
        const auto appPaths = RegistryKey::open(Hive::LocalMachine, kAppPaths);
        QVERIFY(appPaths);
        // The key's default value, read with an empty name, holds the program path.
        QCOMPARE(appPaths->readString(QString()), std::optional<QString>(m_program));
        const QString entry = systemApplicationsFolder() + QStringLiteral("/brindlecap.desktop");
        QVERIFY(QFile::exists(entry));
        QVERIFY(RegistryKey::open(
            Hive::CurrentUser,
            QStringLiteral("Software\\Classes\\Brindlecap.ArchType\\Shell\\Open\\Command")));

        QCOMPARE(run({QStringLiteral("-uninstall")}), 0);
        QVERIFY(!RegistryKey::open(Hive::LocalMachine, kAppPaths));
        // After uninstall the ProgID is gone from ClassesRoot as well.
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral("Brindlecap.ArchType")));
        QVERIFY(!QFile::exists(entry));
        // Uninstall also drops the program from the user's mimeapps.list.
        QVERIFY(
            !ShellTestEnv::read(userMimeAppsFile()).contains(QStringLiteral("brindlecap.desktop")));
    }

    // "-dllclean" and a first start with a type already associated end at once and
    // change nothing.
    void switchesThatChangeNothing_data()
    {
        // Each row is a set of arguments that must exit with 0 and leave the hives untouched.
        QTest::addColumn<QStringList>("args");
        QTest::newRow("-dllclean") << QStringList{QStringLiteral("-dllclean")};
        QTest::newRow("-ext first start") << QStringList{QStringLiteral("-ext")};
    }
    void switchesThatChangeNothing()
    {
        QFETCH(QStringList, args);
        // The ProgID keys are written before the snapshot, so the comparison is against a hive
        // that already holds them.
        FileAssociations(ShellProgram{m_program, isSixtyFourBitSystem()}).writeProgIdKeys();
        const QString hive = m_env->path(QStringLiteral("registry/user.reg"));
        const QString before = ShellTestEnv::read(hive);
        QCOMPARE(run(args), 0);
        QCOMPARE(ShellTestEnv::read(hive), before);
        // Neither switch creates a machine hive file.
        QVERIFY(!QFile::exists(m_env->path(QStringLiteral("registry/machine.reg"))));
    }
};

// No widgets run in this process, so it needs no QApplication.
QTEST_GUILESS_MAIN(TestProgramSwitches)
#include "test_program_switches.moc"
