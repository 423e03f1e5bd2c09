/*
 * Tests where the program keeps its working files: the temporary folder read from a stored Local
 * AppData path or the user's cache, and the private view folder below it. It covers how that view
 * folder is made, refused and cleaned, the rule that only a sole running copy cleans, presence
 * flags and the language choice. init gives each test a fresh IsolatedEnvironment, so stored
 * values and folders from one test do not reach the next.
 */
#include "core/platform/registry.h"
#include "core/settings/language.h"
#include "core/settings/settings.h"
#include "core/settings/working_paths.h"

#include "common/isolated_environment.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace bc;
using platform::Hive;
using platform::RegistryKey;

namespace {

// Returns the permission and special bits of the path itself; lstat does not follow a link, and 0
// means the path could not be examined.
unsigned modeOf(const QString &path)
{
    struct stat st
    {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Sets the process umask for a scope and restores the previous one on destruction, even when a
// failed check returns from the test early.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_old); }

private:
    mode_t m_old;
};

} // namespace

class TestWorkingPaths : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_dir;

private slots:
    // Runs before every test function and every data row; assigning the new environment destroys
    // the previous one.
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
    }

    void workingFolderComesFromLocalAppData()
    {
        // Nothing stored: the user's own cache, never the shared temporary folder.
        QCOMPARE(userTmpDir(), m_dir->filePath(QStringLiteral(".cache/brindlecap/Temp")));
        // Writing Local AppData under the current user's Shell Folders key redirects the folder;
        // the doubled trailing slashes are collapsed before Temp is appended, giving
        // /data/local/Temp.
        RegistryKey::create(Hive::CurrentUser,
                            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\"
                                           "Explorer\\Shell Folders"))
            ->writeString(QStringLiteral("Local AppData"), QStringLiteral("/data/local//"));
        QCOMPARE(userTmpDir(), QStringLiteral("/data/local/Temp"));
        QCOMPARE(viewFolder(QStringLiteral("/data/local/Temp")),
                 QStringLiteral("/data/local/Temp/Tmp_view"));
        // A trailing slash is handled, so /tmp/ gives /tmp/Tmp_view rather than /tmp//Tmp_view.
        QCOMPARE(viewFolder(QStringLiteral("/tmp/")), QStringLiteral("/tmp/Tmp_view"));
    }

    void viewFolderIsPrivate()
    {
        // Under umask 022 a folder made with default modes would get 0755, so the checks below
        // show that every level was made private.
        const ScopedUmask umask(022);
        const QString base = userTmpDir();
        QVERIFY(ensureViewFolder(base));
        // Every folder made on the way is closed to other users.
        for (const QString &folder :
             {m_dir->filePath(QStringLiteral(".cache/brindlecap")), base, viewFolder(base)})
            QCOMPARE(modeOf(folder), 0700u);

        // An existing view folder that others may enter or write is closed.
        QVERIFY(::chmod(QFile::encodeName(viewFolder(base)).constData(), 0777) == 0);
        // A view folder opened to 0777 beforehand is closed to 0700 again rather than refused.
        QVERIFY(ensureViewFolder(base));
        QCOMPARE(modeOf(viewFolder(base)), 0700u);
    }

    // Where the view folder is not a folder of this user's, nothing private goes there.
    void foreignViewFolderIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to another folder") << "link";
        QTest::newRow("a file") << "file";
        QTest::newRow("another user's folder") << "foreign";
    }
    void foreignViewFolderIsRefused()
    {
        QFETCH(QString, kind);
        // Local AppData points into the test folder, so the view folder sits where this test can
        // plant a link, a file or a foreign folder.
        const QString stored = m_dir->filePath(QStringLiteral("shared"));
        RegistryKey::create(Hive::CurrentUser,
                            QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\"
                                           "Explorer\\Shell Folders"))
            ->writeString(QStringLiteral("Local AppData"), stored);
        const QString base = userTmpDir();
        const QString view = viewFolder(base);
        QVERIFY(QDir().mkpath(base));
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        // Giving the target a known 0755 lets the check after refusal show that no mode change
        // reached it through the link.
        QVERIFY(::chmod(QFile::encodeName(elsewhere).constData(), 0755) == 0);
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere, view));
        } else if (kind == QLatin1String("file")) {
            QFile file(view);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            if (::geteuid() != 0)
                QSKIP("giving a folder to another user needs root");
            QVERIFY(QDir().mkdir(view));
            // The folder is handed to another user and group id, so it exists but belongs to
            // someone else.
            QVERIFY(::chown(QFile::encodeName(view).constData(), 65534, 65534) == 0);
        }

        // Each kind makes ensureViewFolder fail instead of adopting or repairing the path.
        QVERIFY(!ensureViewFolder(base));
        QCOMPARE(modeOf(elsewhere), 0755u); // the link was not followed

        // The program then works in its own cache instead.
        const QString own = privateUserTmpDir();
        // privateUserTmpDir returns the user's cache despite the stored path, and its view folder
        // there has mode 0700.
        QCOMPARE(own, m_dir->filePath(QStringLiteral(".cache/brindlecap/Temp")));
        QCOMPARE(modeOf(viewFolder(own)), 0700u);
    }

    void cleaningNeverFollowsALinkedViewFolder()
    {
        const QString base = m_dir->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(base));
        const QString target = m_dir->filePath(QStringLiteral("target"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/inner")));
        QFile file(target + QStringLiteral("/precious.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The view folder itself is a link to target, which holds a file and a subfolder that must
        // both survive cleaning.
        QVERIFY(QFile::link(target, viewFolder(base)));

        cleanViewFolder(base);
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/precious.txt")));
        QVERIFY(QFileInfo(target + QStringLiteral("/inner")).isDir());
    }

    void onlyTheSoleCopyCleans_data()
    {
        QTest::addColumn<QStringList>("processes");
        QTest::addColumn<bool>("sole");
        // Names are compared case-insensitively, and only exactly one match counts as sole. An
        // empty list is never sole, as when the process list cannot be read.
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

    void cleaningEmptiesTheViewFolderOnly()
    {
        const QString base = m_dir->filePath(QStringLiteral("work"));
        // The view folder is made first so the files below have somewhere to go; the result is not
        // checked here.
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
        // A link inside the view folder points outside to target; cleaning must remove the link
        // and keep target/inner.
        QVERIFY(QFile::link(target, view + QStringLiteral("/link")));

        cleanViewFolder(base);
        QVERIFY(QFileInfo(view).isDir());
        // Hidden and system entries are listed too, so a leftover dot file would fail the check.
        QVERIFY(
            QDir(view)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        // keep.txt sits beside the view folder in base and must stay, because only the view
        // folder's contents are removed.
        QVERIFY(QFileInfo::exists(base + QStringLiteral("/keep.txt")));
        QVERIFY(QFileInfo(target + QStringLiteral("/inner")).isDir());
    }

    void flagsArePresenceValues()
    {
        // The program key is created first so that the flag has a key to be written into.
        RegistryKey::create(Hive::CurrentUser, kProgramKey);
        QVERIFY(!isFlagSet(settings::HideCommentWindow));
        // Writing false stores the flag as an empty string, and any stored value, even an empty
        // one, counts as set; writing true leaves the flag unset again.
        writeFlag(settings::HideCommentWindow, false);
        auto key = RegistryKey::open(Hive::CurrentUser, kProgramKey);
        QCOMPARE(key->readString(settings::HideCommentWindow), std::optional<QString>(QString()));
        QVERIFY(isFlagSet(settings::HideCommentWindow));
        writeFlag(settings::HideCommentWindow, true);
        QVERIFY(!isFlagSet(settings::HideCommentWindow));
    }

    void languageChoice_data()
    {
        QTest::addColumn<int>("stored"); // -1: no value
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("expected");
        // With no stored value the locale decides: a Russian locale gives Russian and anything
        // else gives English.
        QTest::newRow("missing, ru") << -1 << "ru_RU.UTF-8" << int(Language::Russian);
        QTest::newRow("missing, en") << -1 << "en_US.UTF-8" << int(Language::English);
        QTest::newRow("missing, C") << -1 << "C" << int(Language::English);
        // Values other than 1 and 2 count as missing, so 3 and 0x7fffffff also fall back to the
        // locale. A stored 1 forces Russian and a stored 2 forces English, whatever the locale
        // says.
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
        // A negative row value becomes an empty optional, standing for no stored value.
        const std::optional<quint32> value =
            stored < 0 ? std::nullopt : std::optional<quint32>(quint32(stored));
        QCOMPARE(int(chooseLanguage(value, locale)), expected);
    }
};

QTEST_GUILESS_MAIN(TestWorkingPaths)
#include "test_working_paths.moc"
