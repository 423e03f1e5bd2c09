/*
 * Tests runInstallerSwitch for "-install", "-shellreg", "-uninstall" and "-dllclean" against the
 * test's own registry and XDG folders. The tests check the keys written or removed, the desktop
 * entry and its Exec lines, and when the work is handed to an elevated copy.
 * RecordingShellLauncher records which launches were asked for instead of running them. Every test
 * gets a fresh ShellTestEnv from init, with PKEXEC_UID and the desktop session variables cleared.
 * Some tests run only as root or only as a user, because the install folder and the uninstall path
 * both depend on isUserAnAdmin.
 */
#include "common/recording_shell_launcher.h"
#include "core/platform/desktop_entries.h"
#include "core/platform/registry.h"
#include "core/platform/shell_launcher.h"
#include "core/settings/settings.h"
#include "core/shell/desktop_entry_install.h"
#include "core/shell/file_associations.h"
#include "core/shell/installer_switches.h"
#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_test_env.h"

#include <QTest>

using namespace bc;
using namespace bc::shell;
using commandline::InstallerSwitch;
using platform::Hive;
using platform::RecordingShellLauncher;
using platform::RegistryKey;

namespace {

const QString kAppPaths =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\brindlecap");
const QString kClassKey = QStringLiteral("CLSID\\{4DEB8E50-28F4-49DC-9A53-A7B384150A64}");

// Runs desktop-file-validate on `file`: its complaints, or nullopt when it is missing.
std::optional<QString> validationErrors(const QString &file)
{
    // Optional tool: when it is not installed the check is skipped instead of failing.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(tool, {file});
    process.waitForFinished(30000);
    const QString out =
        QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
    // A failing run gets a "failed: " prefix, so comparing against an empty string always fails
    // and shows the complaints. A passing run may still print warnings, which also fail the
    // comparison.
    return process.exitCode() == 0 ? out.trimmed() : QStringLiteral("failed: ") + out;
}

} // namespace

class TestInstallerSwitches : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellTestEnv> m_env;

    QString entryFile() const
    {
        // Under system/applications as root and under data/applications for a user, as
        // installRegistersEverything checks.
        return installFolderForThisUser() + QStringLiteral("/brindlecap.desktop");
    }

    void blockRegistry()
    {
        // The file is made and left empty; the registry folder is placed below it so every
        // registry write fails.
        QFile blocker(m_env->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("BRINDLECAP_REGISTRY_DIR",
                QFile::encodeName(blocker.fileName() + QStringLiteral("/reg")));
    }

private slots:
    void init()
    {
        // A new env per test resets the registry folder variable that blockRegistry redirects.
        m_env = std::make_unique<ShellTestEnv>();
        QVERIFY(m_env->isValid());
    }

    // "-install" and "-shellreg": the keys, a desktop entry that starts this program with
    // its actions and archive types, then the manager in first-start mode.
    void installRegistersEverything_data()
    {
        QTest::addColumn<InstallerSwitch>("which");
        QTest::newRow("-install") << InstallerSwitch::Install;
        QTest::newRow("-shellreg") << InstallerSwitch::ShellReg;
    }
    void installRegistersEverything()
    {
        QFETCH(InstallerSwitch, which);
        RecordingShellLauncher launcher;
        int managerShown = 0;
        const ShellProgram program = m_env->program(QStringLiteral("my apps"));
        // Exit status 0, and the callback that shows the manager in first-start mode runs once.
        QCOMPARE(runInstallerSwitch(which, program, [&] { ++managerShown; }), 0);
        QCOMPARE(managerShown, 1);
        // The registry was writable, so no elevated launch was requested.
        QVERIFY(launcher.calls.isEmpty());
        QVERIFY(RegistryKey::open(Hive::LocalMachine, kAppPaths));
        QVERIFY(
            RegistryKey::open(Hive::ClassesRoot, kClassKey + QStringLiteral("\\InProcServer32")));

        // Root installs for everyone, a user for himself.
        QCOMPARE(installFolderForThisUser(),
                 platform::isUserAnAdmin() ? m_env->path(QStringLiteral("system/applications"))
                                           : m_env->path(QStringLiteral("data/applications")));
        const QString entry = ShellTestEnv::read(entryFile());
        // Exec quotes the executable because its folder "my apps" contains a space.
        QVERIFY2(entry.contains(QStringLiteral("\nExec=\"") + program.executable +
                                QStringLiteral("\" %F\n")),
                 qPrintable(entry));
        QVERIFY(entry.contains(QStringLiteral("\" --extract-here %F\n")));
        QVERIFY(entry.contains(QStringLiteral("\" --add-to %F\n")));
        QVERIFY(entry.contains(QStringLiteral("application/x-brindlecap-arc;")));
        // Checked only when desktop-file-validate exists; any output at all counts as a complaint.
        if (const auto errors = validationErrors(entryFile()))
            QCOMPARE(*errors, QString());
        const auto found = platform::findDesktopEntry(QStringLiteral("brindlecap.desktop"));
        QVERIFY(found);
        // Expanding the installed Exec line must give back the exact executable and keep "/a
        // b.zip" as one argument.
        QCOMPARE(platform::commandLineFor(*found, {QStringLiteral("/a b.zip")}),
                 QStringList({program.executable, QStringLiteral("/a b.zip")}));
    }

    // Paths the Exec rules reserve characters of, and one that cannot stand in an entry.
    void programPathsInTheEntry_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installs");
        // Characters that Exec quoting treats specially; the expanded command line must still give
        // back the exact path.
        QTest::newRow("dollar, quote, backslash, percent") << "a$b \"c\\d %f" << true;
        QTest::newRow("plain") << "plain" << true;
        // A line break would start a new key in the entry, so installDesktopEntry refuses and
        // writes no file.
        QTest::newRow("line break") << "x\nExec=evil" << false;
    }
    void programPathsInTheEntry()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installs);
        const ShellProgram program = m_env->program(folder);
        QCOMPARE(installDesktopEntry(program), installs);
        if (!installs) {
            QVERIFY(!QFile::exists(entryFile()));
            return;
        }
        const auto found = platform::findDesktopEntry(QStringLiteral("brindlecap.desktop"));
        QVERIFY(found);
        QCOMPARE(platform::commandLineFor(*found, {QStringLiteral("/x.7z")}),
                 QStringList({program.executable, QStringLiteral("/x.7z")}));
        if (const auto errors = validationErrors(entryFile()))
            QCOMPARE(*errors, QString());
    }

    // Without rights for the machine hive "-install" writes nothing and hands the work
    // to an elevated "-shellreg"; the user's own process asks about the associations.
    void installWithoutRightsElevates()
    {
        RecordingShellLauncher launcher;
        blockRegistry();
        int managerShown = 0;
        const ShellProgram program = m_env->program();
        QCOMPARE(runInstallerSwitch(InstallerSwitch::Install, program, [&] { ++managerShown; }), 0);
        QCOMPARE(managerShown, 1);
        // Exactly one launch: the same executable run elevated with "-shellreg".
        QCOMPARE(launcher.calls, (QList<RecordingShellLauncher::Call>{
                                     {QStringLiteral("runElevated"),
                                      {program.executable, QStringLiteral("-shellreg")}}}));
        // Nothing is written by the unprivileged run, not even the user's desktop entry.
        QVERIFY(!QFile::exists(entryFile()));
    }

    // The copy pkexec started for a user registers the keys and the entry, but leaves the
    // associations to that user: root's would not be the user's.
    void elevatedCopyLeavesTheAssociationsToTheUser()
    {
        // With PKEXEC_UID set, the run acts as the elevated copy started for a user.
        qputenv("PKEXEC_UID", "1000");
        int managerShown = 0;
        const int status = runInstallerSwitch(InstallerSwitch::ShellReg, m_env->program(),
                                              [&] { ++managerShown; });
        // Unset before any check, so a failing comparison, which returns early, does not leave the
        // variable set for later tests.
        qunsetenv("PKEXEC_UID");
        QCOMPARE(status, 0);
        // The manager is not shown: associations made as root would not be the user's.
        QCOMPARE(managerShown, 0);
        QVERIFY(RegistryKey::open(Hive::LocalMachine, kAppPaths));
        QVERIFY(QFile::exists(entryFile()));
    }

    // "-uninstall" by the administrator removes what "-install" and a save added, and
    // leaves a packaged entry and the user's settings.
    void uninstallRemovesWhatInstallAdded()
    {
        // Skipped as a user, since that run is handed to pkexec instead.
        if (!platform::isUserAnAdmin())
            QSKIP("-uninstall works only as root; a user's run is handed to pkexec");
        RecordingShellLauncher launcher;
        const ShellProgram program = m_env->program();
        QCOMPARE(runInstallerSwitch(InstallerSwitch::Install, program, {}), 0);
        FileAssociations associations(program);
        associations.writeProgIdKeys();
        QVERIFY(associations.associate(QStringLiteral(".zip")));
        QVERIFY(associations.applyDesktopDefaults({QStringLiteral("zip")}, {}));
        // An entry in the user's data folder stands for a packaged one that the uninstall must
        // leave alone.
        const QString packaged =
            m_env->path(QStringLiteral("data/applications/brindlecap.desktop"));
        QVERIFY(
            ShellTestEnv::write(packaged, desktopEntryText(QStringLiteral("brindlecap"), false)));

        QCOMPARE(runInstallerSwitch(InstallerSwitch::Uninstall, program, {}), 0);
        QVERIFY(!RegistryKey::open(Hive::LocalMachine, kAppPaths));
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, kClassKey));
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral("Brindlecap.ArchType")));
        // kProgramKey in the user hive, which holds the user's settings, survives the uninstall.
        QVERIFY(RegistryKey::open(Hive::CurrentUser, kProgramKey));
        QVERIFY(
            !QFile::exists(m_env->path(QStringLiteral("system/applications/brindlecap.desktop"))));
        QVERIFY(QFile::exists(packaged));
        QVERIFY(
            !ShellTestEnv::read(userMimeAppsFile()).contains(QStringLiteral("brindlecap.desktop")));
        // Root does all the work itself and asks for no elevated launch.
        QVERIFY(launcher.calls.isEmpty());
    }

    // A user's "-uninstall" removes the user's own associations and entry, and hands the
    // machine's keys to an elevated copy.
    void uninstallByAUserElevates()
    {
        if (platform::isUserAnAdmin())
            QSKIP("root uninstalls itself");
        RecordingShellLauncher launcher;
        const ShellProgram program = m_env->program();
        FileAssociations associations(program);
        associations.writeProgIdKeys();
        QVERIFY(associations.associate(QStringLiteral(".zip")));
        QVERIFY(associations.applyDesktopDefaults({QStringLiteral("zip")}, {}));
        // The save installed the desktop entry in the user's own folder.
        QVERIFY(QFile::exists(entryFile()));
        QCOMPARE(runInstallerSwitch(InstallerSwitch::Uninstall, program, {}), 0);
        // The machine's keys are left to one elevated "-uninstall" of the same executable.
        QCOMPARE(launcher.calls, (QList<RecordingShellLauncher::Call>{
                                     {QStringLiteral("runElevated"),
                                      {program.executable, QStringLiteral("-uninstall")}}}));
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral("Brindlecap.ArchType")));
        QVERIFY(!QFile::exists(entryFile()));
        QVERIFY(
            !ShellTestEnv::read(userMimeAppsFile()).contains(QStringLiteral("brindlecap.desktop")));
    }

    // "-dllclean" looks and changes nothing.
    void dllCleanChangesNothing()
    {
        // Creates the key so that user.reg exists with content to compare.
        QVERIFY(RegistryKey::create(Hive::CurrentUser, kProgramKey));
        const QString hive = m_env->path(QStringLiteral("registry/user.reg"));
        const QString before = ShellTestEnv::read(hive);
        QCOMPARE(runInstallerSwitch(InstallerSwitch::DllClean, m_env->program(), {}), 0);
        QCOMPARE(ShellTestEnv::read(hive), before);
        // The machine hive file was never created, so nothing was written to it.
        QVERIFY(!QFile::exists(m_env->path(QStringLiteral("registry/machine.reg"))));
    }
};

QTEST_GUILESS_MAIN(TestInstallerSwitches)
#include "test_installer_switches.moc"
