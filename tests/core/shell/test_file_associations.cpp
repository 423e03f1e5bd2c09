/*
 * Tests FileAssociations and the saving of association rows against the test's own registry hives
 * and XDG folders. The tests cover associating a type, the overrides that take it away again,
 * saves of checked and unchecked rows, the fallback to an elevated re-run, a moved program and
 * removal of the ProgID. Each test gets a fresh ShellTestEnv from init, so the hives and
 * mimeapps.list start empty. Several tests go through associateZip, because isAssociated only
 * holds while both the registry side and the desktop default still name the program.
 */
#include "core/platform/registry.h"
#include "core/shell/association_choice.h"
#include "core/shell/desktop_entry_install.h"
#include "core/shell/file_associations.h"
#include "core/shell/mimeapps_list.h"
#include "core/shell/shell_test_env.h"

#include <QTest>

using namespace bc::shell;
using bc::platform::Hive;
using bc::platform::RegistryKey;

namespace {

const QString kProgId = QStringLiteral("Brindlecap.ArchType");
const QString kExplorer =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\");
const QString kRoaming =
    QStringLiteral("Software\\Microsoft\\Windows\\Roaming\\OpenWith\\FileExts\\");

QString defaultOf(Hive hive, const QString &path)
{
    const auto key = RegistryKey::open(hive, path);
    return key ? key->readString(QString()).value_or(QStringLiteral("<none>"))
               : QStringLiteral("<no key>");
}

// One row per extension in associationRowExtensions order, checked only when listed in `checked`,
// with the third field false. The list has 27 rows, as rowsShowLostAssociations shows.
QList<AssociationRow> rowsChecking(const QStringList &checked)
{
    QList<AssociationRow> rows;
    for (const QString &ext : associationRowExtensions())
        rows.append({ext, checked.contains(ext), false});
    return rows;
}

} // namespace

class TestFileAssociations : public QObject
{
    Q_OBJECT

    std::unique_ptr<ShellTestEnv> m_env;

    // A new object each call, for the program in the env's default "bin" folder. Tests that need
    // another folder build their own.
    FileAssociations associations() const { return FileAssociations(m_env->program()); }

    // zip associated as a save does it.
    void associateZip(const FileAssociations &a)
    {
        // The registry half alone is not enough: desktopDefaultTakenByAnother shows that the
        // desktop default must also be set before isAssociated holds.
        QVERIFY(a.associate(QStringLiteral(".zip")));
        QVERIFY(a.applyDesktopDefaults({QStringLiteral("zip")}, {}));
    }

private slots:
    void init()
    {
        // Replacing the pointer destroys the previous env, whose temporary folder goes with it, so
        // no test sees another's registry or mimeapps.list.
        m_env = std::make_unique<ShellTestEnv>();
        QVERIFY(m_env->isValid());
    }

    // A fresh system: an associated type gets its class key, both OpenWithProgids and the
    // desktop's default; nothing else is associated.
    void associateOnAFreshSystem()
    {
        const FileAssociations a = associations();
        QVERIFY(!a.isAssociated(QStringLiteral(".zip")));
        // The Explorer key exists before associating. A key without OpenWithProgids would leave
        // Explorer deciding alone (see explorerKeyWithoutProgIds), so this checks that associate
        // fills it in.
        QVERIFY(RegistryKey::create(Hive::CurrentUser, kExplorer + QStringLiteral(".zip")));
        associateZip(a);
        QVERIFY(a.isAssociated(QStringLiteral(".zip")));
        QVERIFY(!a.isAssociated(QStringLiteral(".7z")));
        QCOMPARE(defaultOf(Hive::ClassesRoot, QStringLiteral(".zip")), kProgId);
        for (const QString &key : {QStringLiteral(".zip\\OpenWithProgids")}) {
            QCOMPARE(RegistryKey::open(Hive::ClassesRoot, key)->readDword(kProgId),
                     std::optional<quint32>(1));
        }
        QCOMPARE(RegistryKey::open(Hive::CurrentUser,
                                   kExplorer + QStringLiteral(".zip\\OpenWithProgids"))
                     ->readDword(kProgId),
                 std::optional<quint32>(1));
        // Only .zip was associated, so the count is exactly 1.
        QCOMPARE(a.countAssociated(), 1);
        // The desktop entry was missing, so the save installed it where this user installs.
        QVERIFY(QFile::exists(installFolderForThisUser() + QStringLiteral("/brindlecap.desktop")));
        // Skipped without xdg-mime installed. The env's XDG folders and cleared session variables
        // make its answer come from this test's files only.
        if (const auto answer = ShellTestEnv::xdgDefault(QStringLiteral("application/zip")))
            QCOMPARE(*answer, QStringLiteral("brindlecap.desktop"));
    }

    // What another program or the user does afterwards takes the type away; associating
    // again wins it back and removes the override.
    void overridesLoseTheAssociation_data()
    {
        // Each row plants one override after zip was associated; keyGoesOnAssociate says whether
        // associating again deletes that key (true) or only rewrites its value (false).
        QTest::addColumn<int>("hive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<bool>("keyGoesOnAssociate");
        // Hives go into the table as ints and are cast back with Hive(hive) in the test.
        const int user = int(Hive::CurrentUser);
        const int classes = int(Hive::ClassesRoot);
        QTest::newRow("roaming UserChoice")
            << user << kRoaming + QStringLiteral(".zip\\UserChoice") << QString() << true;
        QTest::newRow("Explorer UserChoice")
            << user << kExplorer + QStringLiteral(".zip\\UserChoice") << QString() << true;
        QTest::newRow("other program in Explorer's OpenWithProgids")
            << user << kExplorer + QStringLiteral(".zip\\OpenWithProgids\\Other.Prog") << QString()
            << true;
        QTest::newRow("other program in the class's OpenWithProgids")
            << classes << QStringLiteral(".zip\\OpenWithProgids\\Other.Prog") << QString() << true;
        // Here the class default names another ProgID; associating again overwrites the value
        // rather than deleting the .zip key.
        QTest::newRow("class default taken")
            << classes << QStringLiteral(".zip") << QStringLiteral("Other.Prog") << false;
        // An empty default in the user's Software\Classes\.zip also breaks the association, and
        // the key stays after re-associating.
        QTest::newRow("class default cleared")
            << user << QStringLiteral("Software\\Classes\\.zip") << QString() << false;
    }
    void overridesLoseTheAssociation()
    {
        QFETCH(int, hive);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(bool, keyGoesOnAssociate);
        const FileAssociations a = associations();
        QVERIFY(RegistryKey::create(Hive::CurrentUser, kExplorer + QStringLiteral(".zip")));
        associateZip(a);
        auto created = RegistryKey::create(Hive(hive), key);
        // Creates the override key and writes its unnamed value: empty for most rows, "Other.Prog"
        // for the taken class default.
        QVERIFY(created && created->writeString(QString(), defaultValue));
        QVERIFY(!a.isAssociated(QStringLiteral(".zip")));

        associateZip(a);
        QVERIFY(a.isAssociated(QStringLiteral(".zip")));
        // The key is absent exactly when the row expects associate to remove it.
        QCOMPARE(!RegistryKey::open(Hive(hive), key).has_value(), keyGoesOnAssociate);
    }

    // The Explorer key of a type without OpenWithProgids: Explorer decides alone.
    void explorerKeyWithoutProgIds()
    {
        const FileAssociations a = associations();
        associateZip(a);
        QVERIFY(a.isAssociated(QStringLiteral(".zip")));
        // Created after associating, this key has no OpenWithProgids, and that alone makes .zip
        // count as not associated.
        QVERIFY(RegistryKey::create(Hive::CurrentUser, kExplorer + QStringLiteral(".zip")));
        QVERIFY(!a.isAssociated(QStringLiteral(".zip")));
    }

    // Another application made the desktop's default: the registry alone does not count.
    void desktopDefaultTakenByAnother()
    {
        const FileAssociations a = associations();
        associateZip(a);
        // Writes other.desktop and puts it first for application/zip in the user's mimeapps.list,
        // so the registry side is untouched but the desktop default is lost.
        m_env->installOtherDefault(QStringLiteral("application/zip"));
        QVERIFY(!a.isAssociated(QStringLiteral(".zip")));
        associateZip(a);
        QVERIFY(a.isAssociated(QStringLiteral(".zip")));
    }

    // A save: checked rows associated, unchecked ones cleared (with an empty default, also
    // when they were never ours), the registered list as checked; a MIME type shared with
    // a checked extension stays the program's.
    void saveAppliesTheChoice()
    {
        FileAssociations a = associations();
        // The ProgID keys are written first so the save finds the Registered value to update.
        a.writeProgIdKeys();
        // rar.desktop becomes the default for application/vnd.rar; unchecking rar must not take
        // that default away.
        m_env->installOtherDefault(QStringLiteral("application/vnd.rar"),
                                   QStringLiteral("rar.desktop"));
        const AssociationSave save = saveAssociations(
            a, rowsChecking({QStringLiteral("zip"), QStringLiteral("gz"), QStringLiteral("chw")}));
        // The test's registry is writable, so nothing needs an elevated re-run.
        QVERIFY(!save.needsElevation);
        QVERIFY(save.desktopSaved);
        for (const char *ext : {".zip", ".gz", ".chw"})
            QVERIFY2(a.isAssociated(QLatin1String(ext)), ext);
        QVERIFY(!a.isAssociated(QStringLiteral(".gzip")));
        // .gzip is unchecked, so its user class key gets an empty default rather than being left
        // or deleted.
        QCOMPARE(defaultOf(Hive::CurrentUser, QStringLiteral("Software\\Classes\\.gzip")),
                 QString());
        // .rar was never associated, yet unchecking it still writes the empty default.
        QCOMPARE(defaultOf(Hive::CurrentUser, QStringLiteral("Software\\Classes\\.rar")),
                 QString());
        // .iso has no row, so the save creates no key for it at all.
        QCOMPARE(defaultOf(Hive::CurrentUser, QStringLiteral("Software\\Classes\\.iso")),
                 QStringLiteral("<no key>"));
        // Registered holds the checked extensions in row order joined by '|'.
        QCOMPARE(
            RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software\\Classes\\") + kProgId)
                ->readString(QStringLiteral("Registered")),
            std::optional<QString>(QStringLiteral("zip|gz|chw")));
        const QString list = ShellTestEnv::read(userMimeAppsFile());
        // gzip is unchecked but shares application/gzip with the checked gz, so the program stays
        // that type's default.
        QVERIFY2(list.contains(QStringLiteral("application/gzip=brindlecap.desktop;")),
                 qPrintable(list));
        QVERIFY2(list.contains(QStringLiteral("application/vnd.rar=rar.desktop;")),
                 qPrintable(list));

        // Everything unchecked: the program leaves the desktop's defaults, the list is empty.
        QVERIFY(!saveAssociations(a, rowsChecking({})).needsElevation);
        QCOMPARE(a.countAssociated(), 0);
        QVERIFY(
            !ShellTestEnv::read(userMimeAppsFile()).contains(QStringLiteral("brindlecap.desktop")));
        // With nothing checked, Registered is still written, as an empty string rather than
        // removed.
        QCOMPARE(
            RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software\\Classes\\") + kProgId)
                ->readString(QStringLiteral("Registered")),
            std::optional<QString>(QString()));
    }

    // A registry that cannot be written makes the save ask for an elevated re-run; the
    // desktop side is the user's own and is saved all the same.
    void saveThatFailsAsksForElevation()
    {
        FileAssociations a = associations();
        // An empty plain file; putting the registry folder below it makes every registry write
        // fail, since no folder can be made inside a file.
        QFile blocker(m_env->path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        qputenv("BRINDLECAP_REGISTRY_DIR",
                QFile::encodeName(blocker.fileName() + QStringLiteral("/reg")));
        const AssociationSave save = saveAssociations(a, rowsChecking({QStringLiteral("zip")}));
        // The registry failed, so the save asks for elevation, yet mimeapps.list, which the user
        // owns, was still written.
        QVERIFY(save.needsElevation);
        QVERIFY(save.desktopSaved);
        QVERIFY(ShellTestEnv::read(userMimeAppsFile())
                    .contains(QStringLiteral("application/zip=brindlecap.desktop;")));
        // The elevated run gets "-ext" and one character per row: arc is row 0 and xz row 2, so
        // positions 0 and 2 are '1' in a 27-character string.
        QCOMPARE(
            elevatedSaveArguments(rowsChecking({QStringLiteral("arc"), QStringLiteral("xz")})),
            QStringList({QStringLiteral("-ext"), QStringLiteral("101000000000000000000000000")}));
    }

    // A type's row is lost when it was saved checked and is no longer associated.
    void rowsShowLostAssociations()
    {
        FileAssociations a = associations();
        a.writeProgIdKeys();
        QVERIFY(!saveAssociations(a, rowsChecking({QStringLiteral("zip"), QStringLiteral("7z")}))
                     .needsElevation);
        QVERIFY(
            RegistryKey::create(Hive::CurrentUser, kExplorer + QStringLiteral(".7z\\UserChoice")));

        // A new object reads the saved Registered list back from the registry.
        FileAssociations later = associations();
        later.checkRegisteredAssociations();
        // In row order, as saved.
        QCOMPARE(later.registeredExtensions(),
                 QStringList({QStringLiteral("7z"), QStringLiteral("zip")}));
        const QList<AssociationRow> rows = loadAssociationRows(later);
        QCOMPARE(rows.size(), 27);
        // arc was never saved, so it is neither checked nor lost.
        QCOMPARE(rows[0], (AssociationRow{QStringLiteral("arc"), false, false}));
        // 7z was saved checked but lost its association: unchecked, with the lost flag set.
        QCOMPARE(rows[1], (AssociationRow{QStringLiteral("7z"), false, true}));
        // zip is still associated, so it stays checked and not lost.
        QCOMPARE(rows[3], (AssociationRow{QStringLiteral("zip"), true, false}));
    }

    // The program moved: its open command no longer matches, the ProgID keys are written
    // for the new place, and the registered list is still read.
    void programMovedToAnotherFolder()
    {
        FileAssociations old(m_env->program(QStringLiteral("old")));
        old.writeProgIdKeys();
        // Registered holds just zip before the program is moved.
        old.setRegisteredExtensions({QStringLiteral("zip")});
        old.saveRegisteredList();
        QVERIFY(old.commandIsOurs());

        FileAssociations moved(m_env->program(QStringLiteral("new place")));
        // The open command written for "old" does not name the executable in "new place".
        QVERIFY(!moved.commandIsOurs());
        // Reading the registered list back also rewrites the ProgID keys for the new executable,
        // as the following comparisons show.
        moved.checkRegisteredAssociations();
        QCOMPARE(moved.registeredExtensions(), QStringList{QStringLiteral("zip")});
        const QString base = QStringLiteral("Software\\Classes\\") + kProgId;
        const QString exe = m_env->path(QStringLiteral("new place/brindlecap"));
        // The path is quoted because the folder name "new place" contains a space; "%1" is quoted
        // for the same reason.
        QCOMPARE(defaultOf(Hive::CurrentUser, base + QStringLiteral("\\Shell\\Open\\Command")),
                 u'"' + exe + QStringLiteral("\" \"%1\""));
        QCOMPARE(defaultOf(Hive::CurrentUser, base + QStringLiteral("\\DefaultIcon")),
                 u'"' + exe + u'"');
        QCOMPARE(defaultOf(Hive::CurrentUser, base), QStringLiteral("Brindlecap.ArchType.File"));
        QCOMPARE(defaultOf(Hive::CurrentUser, base + QStringLiteral("\\Shell\\Open")),
                 QStringLiteral("&Open"));
        QVERIFY(moved.commandIsOurs());
    }

    // iso and msi have no row but count: a first start then does not ask.
    void countIncludesTypesWithoutRows()
    {
        const FileAssociations a = associations();
        // .iso has no row, but an associated .iso still makes countAssociated non-zero.
        QVERIFY(a.associate(QStringLiteral(".iso")));
        QVERIFY(a.applyDesktopDefaults({QStringLiteral("iso")}, {}));
        QCOMPARE(a.countAssociated(), 1);
    }

    // "-uninstall": the ProgID key goes with everything below it, and the desktop's
    // defaults no longer name the program; others' defaults stay.
    void deleteProgIdRemovesKeysAndDefaults()
    {
        FileAssociations a = associations();
        a.writeProgIdKeys();
        associateZip(a);
        // A default of another program that the removal must leave in place.
        m_env->installOtherDefault(QStringLiteral("application/x-tar"));
        // Static: it needs no program path, so an uninstall can call it without knowing where the
        // executable lives.
        FileAssociations::deleteProgId();
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, kProgId));
        const QString list = ShellTestEnv::read(userMimeAppsFile());
        QVERIFY(!list.contains(QStringLiteral("brindlecap.desktop")));
        QVERIFY(list.contains(QStringLiteral("application/x-tar=other.desktop;")));
    }

    void checkStrings_data()
    {
        QTest::addColumn<QString>("checks");
        // Each row parses `checks` for 4 rows and prints the result back: a missing place is
        // unchecked, extra places are dropped, and anything but '1' is unchecked.
        QTest::addColumn<QString>("rows"); // the resulting checks of 4 rows
        QTest::newRow("exact") << "1010"
                               << "1010";
        QTest::newRow("shorter: the rest unchecked") << "11"
                                                     << "1100";
        QTest::newRow("longer: the excess ignored") << "0111111"
                                                    << "0111";
        QTest::newRow("anything but 1 is unchecked") << "1x01"
                                                     << "1001";
    }
    void checkStrings()
    {
        QFETCH(QString, checks);
        QFETCH(QString, rows);
        const auto set = checksFromString(checks, 4);
        QVERIFY(set);
        QCOMPARE(checkStringOf(*set), rows);
        // An empty string yields no set at all, not four unchecked rows.
        QVERIFY(!checksFromString(QString(), 4));
    }
};

QTEST_GUILESS_MAIN(TestFileAssociations)
#include "test_file_associations.moc"
