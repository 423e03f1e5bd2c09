/*
 * Tests a registry kept in .reg text files in the folder named by BRINDLECAP_REGISTRY_DIR:
 * user.reg for the current user and classes, and machine.reg for the local machine. init gives
 * every test row a fresh folder. platform_helper reads and writes the same files in another
 * process, so the tests can check that values cross processes, that concurrent writers lose
 * nothing, and that edits made to the file from outside are picked up. Other tests cover key
 * creation and deletion, case-insensitive names, 32-bit views, merged classes, names that cannot
 * be stored, and recovery from damaged files.
 */
#include "core/platform/registry.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::platform;

// Lets RegValue be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(bc::platform::RegValue)

namespace {

// The helper is built next to the test executable.
QString helperPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/platform_helper");
}

// Returns empty bytes when the file cannot be opened, so a missing file and an empty one look the
// same here.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncate makes shorter content replace the whole file. A failing QVERIFY or QCOMPARE here
// returns only from this helper: the test is marked failed, but the caller's next steps still run.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so init can swap in a new folder for every row; the old folder and its files
    // are removed when it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;

    // The current user's hive file, the same path registryHiveFile reports in
    // hiveFilesLiveInTheirFolders.
    QString userHive() const { return m_dir->filePath(QStringLiteral("user.reg")); }

    // The value as another process reads it from the file.
    std::optional<RegValue> valueInOtherProcess(const QString &key, const QString &name)
    {
        // The helper receives the folder as an argument and sets the variable itself. A missing
        // value (exit 1), bad arguments (exit 2) or no finish within 10 s all give nullopt.
        QProcess helper;
        helper.start(helperPath(), {QStringLiteral("get"), m_dir->path(), key, name});
        if (!helper.waitForFinished(10000) || helper.exitCode() != 0)
            return std::nullopt;
        // The helper sends the dword as qint64, so 0xffffffff keeps its value in JSON; the cast
        // brings it back to 32 bits.
        const QJsonObject out = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
        return RegValue{RegType(out.value(QStringLiteral("type")).toInt()),
                        out.value(QStringLiteral("text")).toString(),
                        quint32(out.value(QStringLiteral("dword")).toInteger())};
    }

private slots:
    // From here on, every RegistryKey call in this process resolves its hive files inside the new
    // folder.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(m_dir->path()));
    }

    // The rows cover what the text format must escape or carry through: empty strings, the default
    // value (empty name) apart from a value really named "@", long ExpandStrings with non-ASCII
    // text, the largest DWORD, quotes and backslashes, line breaks, non-ASCII names, and text that
    // would read as a new section if written unescaped.
    void valuesRoundTripThroughTheFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<RegValue>("value");
        QTest::newRow("string") << "SkinName" << RegValue{RegType::String, "Plain look", 0};
        QTest::newRow("empty string flag") << "ShowInfo" << RegValue{RegType::String, "", 0};
        QTest::newRow("default value") << "" << RegValue{RegType::String, "C:/x", 0};
        QTest::newRow("value named @") << "@" << RegValue{RegType::String, "at", 0};
        QTest::newRow("expand string")
            << "Path" << RegValue{RegType::ExpandString, "%HOME%\\bin;%PATH%", 0};
        QTest::newRow("long expand string")
            << "Long" << RegValue{RegType::ExpandString, QString(300, u'x') + u'\u044f', 0};
        QTest::newRow("dword") << "Language" << RegValue{RegType::DWord, {}, 2};
        QTest::newRow("dword max") << "Max" << RegValue{RegType::DWord, {}, 0xffffffffu};
        QTest::newRow("quotes and backslashes")
            << "Say \"hi\" \\ there"
            << RegValue{RegType::String, "\"C:\\Program Files\\\" \\\\server\\", 0};
        QTest::newRow("trailing backslash") << "Dir" << RegValue{RegType::String, "C:\\", 0};
        QTest::newRow("line breaks")
            << "Comment" << RegValue{RegType::String, "line 1\nline 2\r\n\nend", 0};
        QTest::newRow("non-ASCII") << QStringLiteral("Язык")
                                   << RegValue{RegType::String, QStringLiteral("Русский ✓ 😀"), 0};
        QTest::newRow("line that looks like a section")
            << "Odd"
            << RegValue{RegType::String, "]\n[HKEY_CURRENT_USER\\Injected]\n\"a\"=\"b\"", 0};
    }

    void valuesRoundTripThroughTheFile()
    {
        QFETCH(QString, name);
        QFETCH(RegValue, value);
        const QString keyPath = QStringLiteral("Software\\Brindlecap");
        auto key = RegistryKey::create(Hive::CurrentUser, keyPath);
        QVERIFY(key);
        // DWORD rows go through writeDword; every other type goes through writeString with its
        // type.
        QVERIFY(value.type == RegType::DWord ? key->writeDword(name, value.dword)
                                             : key->writeString(name, value.text, value.type));
        QCOMPARE(key->value(name), value);
        // The helper parses the file afresh, so this checks what was actually written to disk, not
        // just this handle's copy.
        QCOMPARE(valueInOtherProcess(keyPath, name), value);
        // The "Injected" row must not create a key out of its text.
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, keyPath + QStringLiteral("\\Injected")));
        // Reading with the wrong type gives nothing: readString on a DWORD and readDword on a
        // string both return empty optionals.
        if (value.type == RegType::DWord) {
            QCOMPARE(key->readDword(name), value.dword);
            QVERIFY(!key->readString(name));
        } else {
            QCOMPARE(key->readString(name), value.text);
            QVERIFY(!key->readDword(name));
        }
    }

    void writesOfOtherProcessesAreSeen()
    {
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("Software\\Brindlecap"));
        QVERIFY(key);
        QVERIFY(key->writeDword(QStringLiteral("Language"), 1));
        QCOMPARE(key->readDword(QStringLiteral("Language")), 1u);
        // Rewritten in place, the way an editor saves: same inode, same size.
        QByteArray text = readAll(userHive());
        QVERIFY(text.contains("dword:00000001"));
        text.replace("dword:00000001", "dword:00000002");
        writeFile(userHive(), text);
        QCOMPARE(key->readDword(QStringLiteral("Language")), 2u);

        QProcess helper;
        // The helper creates the key again for each value and writes v0, v1 and v2 one at a time,
        // and this earlier handle must then list all of them.
        helper.start(helperPath(), {QStringLiteral("write"), m_dir->path(),
                                    QStringLiteral("Software\\Brindlecap"), QStringLiteral("v"),
                                    QStringLiteral("3")});
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 0);
        QCOMPARE(key->valueNames(), QStringList({QStringLiteral("Language"), QStringLiteral("v0"),
                                                 QStringLiteral("v1"), QStringLiteral("v2")}));
    }

    void concurrentWritersFromTwoProcessesLoseNothing()
    {
        // Two helpers each write 150 values and open the key again for every write, so 300
        // read-change-save rounds overlap on one file. A single lost update would leave fewer than
        // 300 names.
        constexpr int count = 150;
        const QString keyPath = QStringLiteral("Software\\Brindlecap\\Race");
        QProcess first;
        QProcess second;
        first.start(helperPath(), {QStringLiteral("write"), m_dir->path(), keyPath,
                                   QStringLiteral("a"), QString::number(count)});
        second.start(helperPath(), {QStringLiteral("write"), m_dir->path(), keyPath,
                                    QStringLiteral("b"), QString::number(count)});
        QVERIFY(first.waitForFinished(60000));
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        QCOMPARE(second.exitCode(), 0);
        const auto key = RegistryKey::open(Hive::CurrentUser, keyPath);
        QVERIFY(key);
        QCOMPARE(key->valueNames().size(), 2 * count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(key->readDword(QStringLiteral("a%1").arg(i)), quint32(i));
            QCOMPARE(key->readDword(QStringLiteral("b%1").arg(i)), quint32(i));
        }
        // No temporary file is left behind.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
                 QStringList({QStringLiteral("user.reg"), QStringLiteral("user.reg.lock")}));
    }

    void keysAreCreatedOpenedAndDeleted()
    {
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A")));
        // Leading and trailing backslashes are dropped from the path, and the missing parents A
        // and A\B are created along the way.
        auto deep = RegistryKey::create(Hive::CurrentUser, QStringLiteral("\\A\\B\\C\\"));
        QVERIFY(deep);
        QCOMPARE(deep->path(), QStringLiteral("A\\B\\C"));
        QVERIFY(RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B")));
        QVERIFY(RegistryKey::create(Hive::CurrentUser, QStringLiteral("A\\D")));
        QVERIFY(deep->writeString(QStringLiteral("v"), QStringLiteral("1")));
        const auto a = RegistryKey::open(Hive::CurrentUser, QStringLiteral("A"));
        QCOMPARE(a->subKeyNames(), QStringList({QStringLiteral("B"), QStringLiteral("D")}));
        // An empty path opens the root of the hive, whose only sub-key is A.
        QCOMPARE(RegistryKey::open(Hive::CurrentUser, QString())->subKeyNames(),
                 QStringList({QStringLiteral("A")}));

        // Without withSubKeys a key that has sub-keys stays.
        QVERIFY(!deleteRegistryKey(Hive::CurrentUser, QStringLiteral("A\\B"), false));
        QVERIFY(RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B\\C")));
        QVERIFY(deleteRegistryKey(Hive::CurrentUser, QStringLiteral("A\\B\\C"), false));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B\\C")));
        QVERIFY(RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B")));
        // A handle on a deleted key reads nothing and writes nowhere.
        QVERIFY(!deep->value(QStringLiteral("v")));
        QVERIFY(!deep->writeString(QStringLiteral("v"), QStringLiteral("2")));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B\\C")));

        QVERIFY(RegistryKey::create(Hive::CurrentUser, QStringLiteral("A\\B\\E")));
        QVERIFY(deleteRegistryKey(Hive::CurrentUser, QStringLiteral("A"), true));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A")));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A\\B\\E")));
        // Deleting a key that no longer exists fails, and so does deleting the hive's root.
        QVERIFY(!deleteRegistryKey(Hive::CurrentUser, QStringLiteral("A"), true));
        QVERIFY(!deleteRegistryKey(Hive::CurrentUser, QString(), true));
    }

    void valuesAreDeleted()
    {
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("Software\\Brindlecap"));
        // A null string still creates a value. deleteValue finds it regardless of case and returns
        // false once it is gone.
        QVERIFY(key->writeString(QStringLiteral("DoNotShowExplorer"), QString()));
        QVERIFY(key->valueExists(QStringLiteral("DoNotShowExplorer")));
        QVERIFY(key->deleteValue(QStringLiteral("donotshowexplorer")));
        QVERIFY(!key->valueExists(QStringLiteral("DoNotShowExplorer")));
        QVERIFY(!key->deleteValue(QStringLiteral("DoNotShowExplorer")));
    }

    void namesCompareWithoutCase()
    {
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("Software\\Brindlecap"));
        QVERIFY(key->writeDword(QStringLiteral("Language"), 1));
        // A write whose name differs only in case replaces the value but keeps the first spelling,
        // "Language". Key paths match the same way, so "software\BRINDLECAP\Sub" lands under the
        // existing key.
        QVERIFY(key->writeDword(QStringLiteral("LANGUAGE"), 2));
        QCOMPARE(key->valueNames(), QStringList({QStringLiteral("Language")}));
        const auto again =
            RegistryKey::open(Hive::CurrentUser, QStringLiteral("SOFTWARE\\brindlecap"));
        QVERIFY(again);
        QCOMPARE(again->readDword(QStringLiteral("language")), 2u);
        QVERIFY(
            RegistryKey::create(Hive::CurrentUser, QStringLiteral("software\\BRINDLECAP\\Sub")));
        QCOMPARE(RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software"))->subKeyNames(),
                 QStringList({QStringLiteral("Brindlecap")}));
    }

    void viewsMapToWow6432Node()
    {
        // Under Software, View32 goes to Software\Wow6432Node, while View64 and the default view
        // use the plain path. Each view therefore keeps its own Path value.
        auto key32 = RegistryKey::create(Hive::LocalMachine, QStringLiteral("Software\\App"),
                                         RegView::View32);
        QVERIFY(key32);
        QVERIFY(key32->writeString(QStringLiteral("Path"), QStringLiteral("32")));
        auto key64 = RegistryKey::create(Hive::LocalMachine, QStringLiteral("Software\\App"),
                                         RegView::View64);
        QVERIFY(key64->writeString(QStringLiteral("Path"), QStringLiteral("64")));

        const auto native = RegistryKey::open(Hive::LocalMachine, QStringLiteral("Software\\App"));
        QCOMPARE(native->readString(QStringLiteral("Path")), QStringLiteral("64"));
        const auto node =
            RegistryKey::open(Hive::LocalMachine, QStringLiteral("Software\\Wow6432Node\\App"));
        QVERIFY(node);
        QCOMPARE(node->readString(QStringLiteral("Path")), QStringLiteral("32"));
        QCOMPARE(
            RegistryKey::open(Hive::LocalMachine, QStringLiteral("Software\\App"), RegView::View32)
                ->readString(QStringLiteral("Path")),
            QStringLiteral("32"));

        // Keys outside Software are not redirected.
        QVERIFY(
            RegistryKey::create(Hive::LocalMachine, QStringLiteral("System\\X"), RegView::View32));
        // Outside Software, View32 writes to the plain path.
        QVERIFY(RegistryKey::open(Hive::LocalMachine, QStringLiteral("System\\X")));
        // Classes in the 32-bit view live under Classes\Wow6432Node.
        QVERIFY(
            RegistryKey::create(Hive::ClassesRoot, QStringLiteral("CLSID\\{1}"), RegView::View32));
        // ClassesRoot in View32 is stored in the user hive under Software\Classes\Wow6432Node and
        // is not seen from the default view.
        QVERIFY(RegistryKey::open(Hive::CurrentUser,
                                  QStringLiteral("Software\\Classes\\Wow6432Node\\CLSID\\{1}")));
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral("CLSID\\{1}")));
        QVERIFY(deleteRegistryKey(Hive::ClassesRoot, QStringLiteral("CLSID\\{1}"), false,
                                  RegView::View32));
        QVERIFY(
            !RegistryKey::open(Hive::ClassesRoot, QStringLiteral("CLSID\\{1}"), RegView::View32));
        // The machine hive is a file of its own.
        QVERIFY(QFile::exists(m_dir->filePath(QStringLiteral("machine.reg"))));
        // LocalMachine keys go to machine.reg, so the user hive does not see Software\App.
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software\\App")));
    }

    void classesRootMergesUserOverMachine()
    {
        auto machine =
            RegistryKey::create(Hive::LocalMachine, QStringLiteral("Software\\Classes\\.arc"));
        QVERIFY(machine->writeString(QString(), QStringLiteral("Machine.ArcType")));
        QVERIFY(machine->writeString(QStringLiteral("Content Type"), QStringLiteral("x/arc")));
        QVERIFY(RegistryKey::create(Hive::LocalMachine,
                                    QStringLiteral("Software\\Classes\\.arc\\ShellNew")));

        // ClassesRoot shows the user's Software\Classes key over the machine's one. Names present
        // in both layers are read from the user layer first, and names found in only one layer
        // still appear.
        auto merged = RegistryKey::open(Hive::ClassesRoot, QStringLiteral(".arc"));
        QVERIFY(merged);
        QCOMPARE(merged->readString(QString()), QStringLiteral("Machine.ArcType"));
        // Writes go to the user's classes and are read first from then on.
        QVERIFY(merged->writeString(QString(), QStringLiteral("Brindlecap.ArchType")));
        QVERIFY(RegistryKey::create(Hive::ClassesRoot, QStringLiteral(".arc\\OpenWithProgids")));
        QCOMPARE(merged->readString(QString()), QStringLiteral("Brindlecap.ArchType"));
        QCOMPARE(merged->readString(QStringLiteral("content type")), QStringLiteral("x/arc"));
        QCOMPARE(machine->readString(QString()), QStringLiteral("Machine.ArcType"));
        const auto user =
            RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software\\Classes\\.arc"));
        QVERIFY(user);
        QCOMPARE(user->readString(QString()), QStringLiteral("Brindlecap.ArchType"));
        // Names from both layers are listed once each: the default value is in both, Content Type
        // only in the machine's.
        QCOMPARE(merged->valueNames(), QStringList({QString(), QStringLiteral("Content Type")}));
        QCOMPARE(merged->subKeyNames(),
                 QStringList({QStringLiteral("OpenWithProgids"), QStringLiteral("ShellNew")}));

        // Deleting removes the user's key first; the machine's shows through again.
        QVERIFY(deleteRegistryKey(Hive::ClassesRoot, QStringLiteral(".arc"), true));
        QCOMPARE(merged->readString(QString()), QStringLiteral("Machine.ArcType"));
        QVERIFY(deleteRegistryKey(Hive::ClassesRoot, QStringLiteral(".arc"), true));
        QVERIFY(!RegistryKey::open(Hive::ClassesRoot, QStringLiteral(".arc")));
    }

    void namesThatCannotBeStoredAreRefused()
    {
        // A line break in a key or value name is refused because the file format is line-based.
        // writeString with the DWord type is refused too, so nothing is stored.
        QVERIFY(!RegistryKey::create(Hive::CurrentUser, QStringLiteral("A\nB")));
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("A"));
        QVERIFY(!key->writeString(QStringLiteral("two\nlines"), QStringLiteral("x")));
        QVERIFY(!key->writeString(QStringLiteral("n"), QStringLiteral("x"), RegType::DWord));
        QVERIFY(key->valueNames().isEmpty());
    }

    // Each row is content the reader rejects: no header, a value before any section, a section
    // under another hive's root, an unterminated string, a non-hex dword, hex(2) with an odd
    // number of bytes, and invalid UTF-8 in a key name.
    void damagedHiveIsSetAsideOnce_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a registry file") << QByteArray("hello world\n");
        QTest::newRow("value before any key")
            << QByteArray("Windows Registry Editor Version 5.00\n\n\"a\"=\"b\"\n");
        QTest::newRow("another hive's key") << QByteArray(
            "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE\\Software]\n");
        QTest::newRow("unterminated string") << QByteArray(
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=\"b\n");
        QTest::newRow("bad dword") << QByteArray(
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=dword:xyz\n");
        QTest::newRow("odd UTF-16 bytes") << QByteArray(
            "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"a\"=hex(2):41\n");
        QTest::newRow("invalid UTF-8")
            << QByteArray("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\\xff]\n");
    }

    void damagedHiveIsSetAsideOnce()
    {
        QFETCH(QByteArray, content);
        writeFile(userHive(), content);
        // Exactly one warning mentioning "damaged" is expected on the first read. From then on any
        // warning fails the test, so a second setting-aside would be caught.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A")));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        // The original bytes are moved unchanged to a single user.reg.corrupt-* file, and user.reg
        // starts over with just the header.
        const QStringList aside =
            QDir(m_dir->path()).entryList({QStringLiteral("user.reg.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(m_dir->filePath(aside.front())), content);
        QVERIFY(readAll(userHive()).startsWith("Windows Registry Editor Version 5.00"));

        // After the reset, A does not exist, but new keys and values are stored as usual.
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("A")));
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("A"));
        QVERIFY(key);
        QVERIFY(key->writeDword(QStringLiteral("n"), 7));
        QCOMPARE(key->readDword(QStringLiteral("n")), 7u);
    }

    void damagedHiveFoundByAWriterIsSetAsideToo()
    {
        writeFile(userHive(), "garbage");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("damaged")));
        // Creating a key on a damaged file also sets it aside once. The value written afterwards
        // lands in a readable file that the helper can parse.
        auto key = RegistryKey::create(Hive::CurrentUser, QStringLiteral("A"));
        QVERIFY(key);
        QVERIFY(key->writeString(QStringLiteral("s"), QStringLiteral("t")));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("user.reg.corrupt-*")}).size(), 1);
        QCOMPARE(valueInOtherProcess(QStringLiteral("A"), QStringLiteral("s")),
                 (RegValue{RegType::String, QStringLiteral("t"), 0}));
    }

    void hiveThatCannotBeWrittenRefusesWrites()
    {
        // A folder that cannot exist: its parent is a file (this holds for root too).
        const QString blocker = m_dir->filePath(QStringLiteral("file"));
        writeFile(blocker, "x");
        // The folder cannot be created because its parent is a regular file. So create, open and
        // delete fail in both hives.
        qputenv("BRINDLECAP_REGISTRY_DIR", QFile::encodeName(blocker + QStringLiteral("/reg")));
        QVERIFY(!RegistryKey::create(Hive::CurrentUser, QStringLiteral("Software\\Brindlecap")));
        QVERIFY(!RegistryKey::open(Hive::CurrentUser, QStringLiteral("Software\\Brindlecap")));
        QVERIFY(!deleteRegistryKey(Hive::LocalMachine, QStringLiteral("Software"), true));
        // The root of a hive always opens, but cannot be written.
        auto root = RegistryKey::open(Hive::CurrentUser, QString());
        QVERIFY(root);
        QVERIFY(!root->writeDword(QStringLiteral("x"), 1));
    }

    void hiveFilesLiveInTheirFolders()
    {
        QCOMPARE(registryHiveFile(Hive::CurrentUser), userHive());
        QCOMPARE(registryHiveFile(Hive::LocalMachine),
                 m_dir->filePath(QStringLiteral("machine.reg")));
        // Classes share the current user's file.
        QCOMPARE(registryHiveFile(Hive::ClassesRoot), userHive());
        qunsetenv("BRINDLECAP_REGISTRY_DIR");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->path()));
        // Without the variable, the user hive sits under XDG_CONFIG_HOME in the program's folder,
        // while the machine hive uses a fixed path under /etc. The next init sets the registry
        // variable again.
        QCOMPARE(registryHiveFile(Hive::CurrentUser),
                 m_dir->filePath(QStringLiteral("brindlecap/user.reg")));
        QCOMPARE(registryHiveFile(Hive::LocalMachine),
                 QStringLiteral("/etc/brindlecap/machine.reg"));
        qunsetenv("XDG_CONFIG_HOME");
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "test_registry.moc"
