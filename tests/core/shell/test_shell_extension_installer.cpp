/*
 * Tests ShellExtensionInstaller against the registry hives of a ShellTestEnv. Each check runs for
 * a 64-bit and a 32-bit program and looks keys up in the matching registry view. installKeys lists
 * the values an install must leave, and the tests compare that list with what RegistryKey reads
 * back. Byte-for-byte reads of the hive files show whether a repeated install or an uninstall of
 * nothing changed them. Each check installs with createStartUpKeys and
 * registerShellExtension(true), then uninstalls with deleteMachineKeys and
 * registerShellExtension(false).
 */
#include "core/platform/registry.h"
#include "core/settings/settings.h"
#include "core/shell/shell_extension_installer.h"
#include "core/shell/shell_test_env.h"

#include <QTest>

using namespace bc;
using namespace bc::shell;
using platform::Hive;
using platform::RegistryKey;
using platform::RegView;

namespace {

// The class identifier appears in three ClassesRoot paths built by installKeys: under both
// context-menu handler keys and under CLSID, where its InProcServer32 sub-key names the DLL.
const QString kClsid = QStringLiteral("{4DEB8E50-28F4-49DC-9A53-A7B384150A64}");
const QString kName = QStringLiteral("Brindlecap Context Menu Shell Extension");
// Machine-wide key whose default value is the program's full path and whose Path value is its
// folder; programInTheRootFolder reads it back too.
const QString kAppPaths =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\brindlecap");

// One registry value the installer is expected to write; an empty value name is used for the key's
// unnamed default value.
struct Expected
{
    Hive hive;
    QString key;
    QString value;
    QString data;
};

// The install keys of a program in `folder` (with its separator).
QList<Expected> installKeys(const QString &folder, bool is64)
{
    // folder must end with its separator: the program and DLL names are appended to it directly,
    // while the Path value drops that last character, so ".../opt/b c/" gives a Path of ".../opt/b
    // c".
    const QString server = QStringLiteral("CLSID\\") + kClsid + QStringLiteral("\\InProcServer32");
    return {
        {Hive::LocalMachine, kAppPaths, QString(), folder + QStringLiteral("brindlecap")},
        {Hive::LocalMachine, kAppPaths, QStringLiteral("Path"), folder.chopped(1)},
        {Hive::ClassesRoot, QStringLiteral("*\\shellex\\ContextMenuHandlers\\") + kClsid, QString(),
         kName},
        {Hive::ClassesRoot, QStringLiteral("Folder\\shellex\\ContextMenuHandlers\\") + kClsid,
         QString(), kName},
        {Hive::ClassesRoot, QStringLiteral("CLSID\\") + kClsid, QString(), kName},
        {Hive::ClassesRoot, server, QString(),
         folder + (is64 ? QStringLiteral("BrindlecapShellExtWin64.dll")
                        : QStringLiteral("BrindlecapShellExtWin32.dll"))},
        {Hive::ClassesRoot, server, QStringLiteral("ThreadingModel"), QStringLiteral("Apartment")},
    };
}

// Maps a row's system width to the view the installer must write; viewOf(!is64) gives the view
// that must stay untouched.
RegView viewOf(bool is64)
{
    return is64 ? RegView::View64 : RegView::View32;
}

// Reads a hive file of the test environment whole; a file that cannot be opened, as before
// anything is written, gives an empty array, which uninstallWithNothingInstalledChangesNothing
// relies on.
QByteArray hiveBytes(const ShellTestEnv &env, const char *file)
{
    QFile f(env.path(QStringLiteral("registry/")) + QLatin1String(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// init makes a new ShellTestEnv before each slot, and the program paths and hive files the tests
// check come from it.
class TestShellExtensionInstaller : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellTestEnv> m_env;

private slots:
    void init()
    {
        m_env = std::make_unique<ShellTestEnv>();
        QVERIFY(m_env->isValid());
    }

    // Shared rows: each view-sensitive test's _data slot calls this, so the test runs once for a
    // 64-bit and once for a 32-bit system.
    void views_data()
    {
        QTest::addColumn<bool>("is64");
        QTest::newRow("64-bit system") << true;
        QTest::newRow("32-bit system") << false;
    }

    // Every key and value of the tables, in the system's view and not in the other; a
    // second install leaves the same hives, byte for byte.
    void installWritesTheKeysInTheSystemsView_data() { views_data(); }
    void installWritesTheKeysInTheSystemsView()
    {
        QFETCH(bool, is64);
        // The folder name holds a space, so every path written must keep it as it stands.
        const ShellExtensionInstaller installer(m_env->program(QStringLiteral("opt/b c"), is64));
        QVERIFY(installer.createStartUpKeys());
        QVERIFY(installer.registerShellExtension(true));
        const QString folder = m_env->path(QStringLiteral("opt/b c/"));
        for (const Expected &e : installKeys(folder, is64)) {
            const auto key = RegistryKey::open(e.hive, e.key, viewOf(is64));
            QVERIFY2(key, qPrintable(e.key));
            QCOMPARE(key->readString(e.value), std::optional<QString>(e.data));
            // The same key must be absent from the opposite view, so writing to both views, or to
            // the wrong one, fails here.
            QVERIFY2(!RegistryKey::open(e.hive, e.key, viewOf(!is64)), qPrintable(e.key));
        }
        // The install also creates the per-user program key.
        QVERIFY(RegistryKey::open(Hive::CurrentUser, kProgramKey));

        // Snapshots of both hive files after the first install; the repeat below must not change a
        // single byte of either file.
        const QByteArray machine = hiveBytes(*m_env, "machine.reg");
        const QByteArray user = hiveBytes(*m_env, "user.reg");
        QVERIFY(installer.createStartUpKeys());
        QVERIFY(installer.registerShellExtension(true));
        QCOMPARE(hiveBytes(*m_env, "machine.reg"), machine);
        QCOMPARE(hiveBytes(*m_env, "user.reg"), user);
    }

    // The user's program key and its settings survive an install.
    void installKeepsTheUsersSettings()
    {
        // A setting written before the installer runs; if createStartUpKeys recreated or cleared
        // the user's program key, this value would be lost.
        auto settings = RegistryKey::create(Hive::CurrentUser, kProgramKey);
        QVERIFY(settings && settings->writeString(QStringLiteral("Lang"), QStringLiteral("ru")));
        QVERIFY(ShellExtensionInstaller(m_env->program()).createStartUpKeys());
        QCOMPARE(
            RegistryKey::open(Hive::CurrentUser, kProgramKey)->readString(QStringLiteral("Lang")),
            std::optional<QString>(QStringLiteral("ru")));
    }

    // Without a writable machine hive nothing at all is written.
    void installWithoutRightsWritesNothing()
    {
        // A plain file is put where the registry folder's parent should be, so the folder set
        // below cannot be created and the machine hive cannot be written.
        QFile blocker(m_env->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("BRINDLECAP_REGISTRY_DIR",
                QFile::encodeName(blocker.fileName() + QStringLiteral("/reg")));
        // The installer must report the failure, and the check after it shows that no machine hive
        // was started under the blocked path.
        QVERIFY(!ShellExtensionInstaller(m_env->program()).createStartUpKeys());
        QVERIFY(!QFile::exists(blocker.fileName() + QStringLiteral("/reg/machine.reg")));
    }

    // Uninstalling removes the extension's keys, the class key after its server key; the
    // machine's program key goes with its sub-keys only in the 32-bit view.
    void uninstallRemovesTheKeys_data() { views_data(); }
    void uninstallRemovesTheKeys()
    {
        QFETCH(bool, is64);
        const ShellExtensionInstaller installer(m_env->program(QStringLiteral("bin"), is64));
        QVERIFY(installer.createStartUpKeys());
        QVERIFY(installer.registerShellExtension(true));
        // An extra sub-key under the machine program key, so removing that key must take its
        // sub-keys too.
        QVERIFY(RegistryKey::create(Hive::LocalMachine, kProgramKey + QStringLiteral("\\Options"),
                                    viewOf(is64)));
        QVERIFY(RegistryKey::create(Hive::CurrentUser, kProgramKey));

        // deleteMachineKeys reports true only for the 32-bit system; for the 64-bit one the
        // machine program key, checked below, is left in place.
        QCOMPARE(installer.deleteMachineKeys(), !is64);
        QVERIFY(installer.registerShellExtension(false));
        for (const Expected &e : installKeys(m_env->path(QStringLiteral("bin/")), is64))
            QVERIFY2(!RegistryKey::open(e.hive, e.key, viewOf(is64)), qPrintable(e.key));
        // The CLSID key itself, parent of InProcServer32, must be gone too, not only the leaf keys
        // of the table.
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral("CLSID\\") + kClsid,
                                   viewOf(is64)));
        QCOMPARE(RegistryKey::open(Hive::LocalMachine, kProgramKey, viewOf(is64)).has_value(),
                 is64);
        // The user's program key outlives the uninstall.
        QVERIFY(RegistryKey::open(Hive::CurrentUser, kProgramKey));
    }

    void uninstallWithNothingInstalledChangesNothing_data() { views_data(); }
    void uninstallWithNothingInstalledChangesNothing()
    {
        QFETCH(bool, is64);
        const ShellExtensionInstaller installer(m_env->program(QStringLiteral("bin"), is64));
        // With no keys to delete, both calls still succeed, and neither hive file is created, so
        // their reads below stay empty.
        QVERIFY(installer.deleteMachineKeys());
        QVERIFY(installer.registerShellExtension(false));
        QVERIFY(!installer.userKeyExists());
        QVERIFY(hiveBytes(*m_env, "machine.reg").isEmpty());
        QVERIFY(hiveBytes(*m_env, "user.reg").isEmpty());
    }

    // A program in the root folder: the folder value is "/", never empty.
    void programInTheRootFolder()
    {
        // ShellProgram is built directly here, with a program whose folder is the root.
        const ShellExtensionInstaller installer(ShellProgram{QStringLiteral("/brindlecap"), true});
        QVERIFY(installer.createStartUpKeys());
        QCOMPARE(
            RegistryKey::open(Hive::LocalMachine, kAppPaths)->readString(QStringLiteral("Path")),
            std::optional<QString>(QStringLiteral("/")));
    }
};

QTEST_GUILESS_MAIN(TestShellExtensionInstaller)
#include "test_shell_extension_installer.moc"
