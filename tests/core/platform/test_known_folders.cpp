/*
 * Tests the folder lookups built on the registry and the environment. shellFolderFromRegistry
 * reads a named value under kShellFoldersKey. shellFolder and desktopFolder fall back to XDG, Qt
 * or home locations when no usable value is stored. systemTempPath, favoritesFolder and
 * windowsDirectory come from the environment or fixed paths. init points the registry,
 * XDG_CACHE_HOME and XDG_DATA_HOME at folders inside one temporary directory before each test row,
 * so stored values never leak between rows.
 */
#include "core/platform/known_folders.h"
#include "core/platform/registry.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::platform;

class TestKnownFolders : public QObject
{
    Q_OBJECT

private:
    // Shared by all rows. Each row gets its own numbered registry folder inside it, while the
    // cache and data folders are the same for every row.
    QTemporaryDir m_dir;

    // A null QString unsets the variable, while an empty one sets it to the empty string. The data
    // tables rely on this to test "unset" apart from "empty".
    static void setEnv(const char *name, const QString &value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }

private slots:
    // QTest calls this before every test function and every data row. The static counter gives
    // registry folders 1, 2, 3 and so on, so each row starts with no hive file.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A fresh, empty registry for each test.
        static int round = 0;
        setEnv("BRINDLECAP_REGISTRY_DIR", m_dir.filePath(QString::number(++round)));
        setEnv("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")));
        setEnv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")));
    }

    // Local AppData falls back to the program's folder under XDG_CACHE_HOME when unset and also
    // when stored as an empty string. Desktop falls back to Qt's desktop location. Any other name
    // falls back to a null string.
    void shellFoldersComeFromTheRegistryFirst_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored"); // null: no value
        QTest::addColumn<QString>("expected");
        const QString cache = m_dir.filePath(QStringLiteral("cache/brindlecap"));
        const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        QTest::newRow("local appdata, unset") << "Local AppData" << QString() << cache;
        QTest::newRow("local appdata, set") << "Local AppData"
                                            << "/srv/app"
                                            << "/srv/app";
        QTest::newRow("local appdata, empty") << "Local AppData"
                                              << "" << cache;
        QTest::newRow("desktop, unset") << "Desktop" << QString() << desktop;
        QTest::newRow("desktop, set") << "Desktop"
                                      << "/home/u/Desk"
                                      << "/home/u/Desk";
        QTest::newRow("other name, unset") << "Personal" << QString() << QString();
        QTest::newRow("other name, set") << "Personal"
                                         << "/docs"
                                         << "/docs";
    }

    void shellFoldersComeFromTheRegistryFirst()
    {
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // Each row starts with an empty registry, so nothing can be found before the write below.
        QVERIFY(!shellFolderFromRegistry(name));
        if (!stored.isNull()) {
            auto key = RegistryKey::create(Hive::CurrentUser, QString::fromUtf16(kShellFoldersKey));
            QVERIFY(key && key->writeString(name, stored));
            QCOMPARE(shellFolderFromRegistry(name), stored);
        }
        QCOMPARE(shellFolder(name), expected);
    }

    // The Desktop node must lead somewhere even where no desktop folder was ever made.
    void desktopFolderFallsBackToHome_data()
    {
        QTest::addColumn<QString>("stored"); // relative to the test folder; null: no value
        QTest::addColumn<bool>("homeExists");
        QTest::addColumn<bool>("homeHasDesktop");
        QTest::addColumn<QString>("expected"); // relative to the test folder, or "/"
        // "desk" is always created and "gone" never is, so a stored Desktop is used only when its
        // folder exists. Otherwise HOME/Desktop is used if present, then HOME itself, and "/" when
        // HOME is missing too.
        QTest::newRow("stored, exists") << "desk" << true << false << "desk";
        QTest::newRow("stored, missing") << "gone" << true << false << "home";
        QTest::newRow("unset, no Desktop in home") << QString() << true << false << "home";
        QTest::newRow("unset, Desktop in home") << QString() << true << true << "home/Desktop";
        QTest::newRow("no home either") << "gone" << false << false << "/";
    }

    void desktopFolderFallsBackToHome()
    {
        QFETCH(QString, stored);
        QFETCH(bool, homeExists);
        QFETCH(bool, homeHasDesktop);
        QFETCH(QString, expected);
        // Each row builds its folders under a name taken from the data tag, so folders made by
        // earlier rows cannot satisfy a later one.
        QDir base(m_dir.filePath(QStringLiteral("desktop-%1").arg(QTest::currentDataTag())));
        QVERIFY(base.mkpath(QStringLiteral("desk")));
        if (homeExists)
            QVERIFY(base.mkpath(QStringLiteral("home")));
        if (homeHasDesktop)
            QVERIFY(base.mkpath(QStringLiteral("home/Desktop")));
        if (!stored.isNull()) {
            auto key = RegistryKey::create(Hive::CurrentUser, QString::fromUtf16(kShellFoldersKey));
            QVERIFY(key && key->writeString(QStringLiteral("Desktop"), base.filePath(stored)));
        }
        // HOME is changed only around the call and restored before QCOMPARE. If the comparison
        // fails and returns early, HOME no longer points into the temporary folder.
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", base.filePath(QStringLiteral("home")).toUtf8());
        const QString folder = desktopFolder();
        qputenv("HOME", savedHome);
        QCOMPARE(folder, expected == QLatin1String("/") ? expected : base.filePath(expected));
    }

    // An unset or empty TMPDIR gives /tmp/. Any run of trailing separators becomes exactly one.
    // "/" stays "/" rather than becoming "//".
    void systemTempPathEndsInOneSeparator_data()
    {
        QTest::addColumn<QString>("tmpdir"); // null: unset
        QTest::addColumn<QString>("expected");
        QTest::newRow("unset") << QString() << "/tmp/";
        QTest::newRow("empty") << ""
                               << "/tmp/";
        QTest::newRow("plain") << "/var/tmp"
                               << "/var/tmp/";
        QTest::newRow("trailing separators") << "/var/tmp//"
                                             << "/var/tmp/";
        QTest::newRow("root") << "/"
                              << "/";
    }

    void systemTempPathEndsInOneSeparator()
    {
        QFETCH(QString, tmpdir);
        QFETCH(QString, expected);
        const QByteArray saved = qgetenv("TMPDIR");
        setEnv("TMPDIR", tmpdir);
        const QString path = systemTempPath();
        qputenv("TMPDIR", saved);
        QCOMPARE(path, expected);
    }

    void favoritesLiveWithTheUsersData()
    {
        // Favorites sit in the program's subfolder of XDG_DATA_HOME as set by init, so this
        // expectation follows the temporary folder.
        QCOMPARE(favoritesFolder(), m_dir.filePath(QStringLiteral("data/brindlecap")));
        QCOMPARE(windowsDirectory(), QStringLiteral("/proc"));
    }
};

QTEST_GUILESS_MAIN(TestKnownFolders)
#include "test_known_folders.moc"
