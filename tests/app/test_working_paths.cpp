/*
 * Checks the working-folder helpers: the per-user temporary folder taken from the registry's Local
 * AppData value, the view folder under it, emptying that folder, the sole-running-copy check,
 * presence-style flags and the language choice. QtTest runs init before every test function, so
 * each test gets a fresh IsolatedEnvironment, and registry keys and files come from that
 * environment.
 */
#include "app/language.h"
#include "app/settings.h"
#include "app/working_paths.h"
#include "platform/registry.h"

#include "../common/isolated_environment.h"

#include <QtTest>

using namespace bc;
using platform::Hive;
using platform::RegistryKey;

class TestWorkingPaths : public QObject
{
    Q_OBJECT
private:
    // Replaced in each init; assigning the new environment destroys the one from the previous
    // test.
    std::unique_ptr<test::IsolatedEnvironment> m_dir;

private slots:
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
    }

    void workingFolderComesFromLocalAppData()
    {
        // With no Local AppData value yet, the temporary folder falls back to ".tmp" inside the
        // isolated folder and keeps a trailing slash.
        QCOMPARE(userTmpDir(), m_dir->filePath(QStringLiteral(".tmp")) + u'/');
        // The value "/data/local//" shows that trailing slashes are dropped and "Temp" is appended
        // without a slash, unlike the fallback above.
        RegistryKey::create(Hive::CurrentUser,
                            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\"
                                           "Explorer\\Shell Folders"))
            ->writeString(QStringLiteral("Local AppData"), QStringLiteral("/data/local//"));
        QCOMPARE(userTmpDir(), QStringLiteral("/data/local/Temp"));
        // viewFolder adds "Tmp_view" after exactly one separator, whether or not the base already
        // ends in a slash.
        QCOMPARE(viewFolder(QStringLiteral("/data/local/Temp")),
                 QStringLiteral("/data/local/Temp/Tmp_view"));
        QCOMPARE(viewFolder(QStringLiteral("/tmp/")), QStringLiteral("/tmp/Tmp_view"));
    }

    // A name matches regardless of case, and exactly one match means sole. An empty list, standing
    // for a process list that could not be read, never counts as the only copy.
    void onlyTheSoleCopyCleans_data()
    {
        QTest::addColumn<QStringList>("processes");
        QTest::addColumn<bool>("sole");
        QTest::newRow("alone") << QStringList{"bash", "brindlecap"} << true;
        QTest::newRow("case ignored") << QStringList{"BrindleCap"} << true;
        QTest::newRow("two copies") << QStringList{"brindlecap", "bash", "brindlecap"} << false;
        QTest::newRow("list unreadable") << QStringList{} << false;
    }
    void onlyTheSoleCopyCleans()
    {
        QFETCH(QStringList, processes);
        QFETCH(bool, sole);
        QCOMPARE(isOnlyRunningCopy(processes, QStringLiteral("brindlecap")), sole);
    }

    // Expects every entry inside the view folder to go, hidden files and nested folders included,
    // while the folder itself and files beside it in base stay.
    void cleaningEmptiesTheViewFolderOnly()
    {
        const QString base = m_dir->filePath(QStringLiteral("work"));
        // Creates the view folder first so the files below have somewhere to go.
        ensureViewFolder(base);
        const QString view = viewFolder(base);
        QVERIFY(QDir(view).mkpath(QStringLiteral("sub/deeper")));
        for (const QString &name : {QStringLiteral("a.lst"), QStringLiteral(".hidden"),
                                    QStringLiteral("sub/deeper/x.txt")}) {
            QFile f(view + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile outside(base + QStringLiteral("/keep.txt"));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.close();
        // A link to a folder outside must go without touching what it points to.
        const QString target = m_dir->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inner")));
        QVERIFY(QFile::link(target, view + QStringLiteral("/link")));

        cleanViewFolder(base);
        QVERIFY(QFileInfo(view).isDir());
        // Hidden and System are in the filter so a left-over ".hidden" file or the link would
        // still be counted.
        QVERIFY(
            QDir(view)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        QVERIFY(QFileInfo::exists(base + QStringLiteral("/keep.txt")));
        // The target's inner folder must survive, which shows the link was removed as an entry and
        // not followed and emptied.
        QVERIFY(QFileInfo(target + QStringLiteral("/inner")).isDir());
    }

    // A flag is stored as the presence of a value: writing false stores an empty string and makes
    // isFlagSet true, and writing true makes isFlagSet false again.
    void flagsArePresenceValues()
    {
        // The program key must exist before the flag is read and before it is opened below.
        RegistryKey::create(Hive::CurrentUser, kProgramKey);
        QVERIFY(!isFlagSet(settings::HideCommentWindow));
        writeFlag(settings::HideCommentWindow, false);
        auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
        QCOMPARE(key->readString(settings::HideCommentWindow), std::optional<QString>(QString()));
        QVERIFY(isFlagSet(settings::HideCommentWindow));
        writeFlag(settings::HideCommentWindow, true);
        QVERIFY(!isFlagSet(settings::HideCommentWindow));
    }

    void languageChoice_data()
    {
        // A stored 1 gives Russian and 2 gives English whatever the locale. No value, or any other
        // value such as 3 or 0x7fffffff, falls back to the locale: "ru" gives Russian, and
        // anything else, "C" included, gives English.
        QTest::addColumn<int>("stored"); // -1: no value
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");
        QTest::newRow("missing, ru") << -1 << "ru_RU.UTF-8" << int(Language::Russian);
        QTest::newRow("missing, en") << -1 << "en_US.UTF-8" << int(Language::English);
        QTest::newRow("missing, C") << -1 << "C" << int(Language::English);
        QTest::newRow("3 is missing") << 3 << "ru" << int(Language::Russian);
        QTest::newRow("huge is missing") << 0x7fffffff << "de_DE" << int(Language::English);
        QTest::newRow("1") << 1 << "en_US" << int(Language::Russian);
        QTest::newRow("2") << 2 << "ru_RU" << int(Language::English);
    }
    void languageChoice()
    {
        QFETCH(int, stored);
        QFETCH(QString, locale);
        QFETCH(int, expected);
        // The table's -1 becomes "no stored value"; every other row is passed as a quint32.
        const std::optional<quint32> value =
            stored < 0 ? std::nullopt : std::optional<quint32>(quint32(stored));
        QCOMPARE(int(chooseLanguage(value, locale)), expected);
    }
};

QTEST_GUILESS_MAIN(TestWorkingPaths)
#include "test_working_paths.moc"
