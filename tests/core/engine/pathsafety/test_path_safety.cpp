/*
 * Qt Test cases for the path-safety helpers. They cover how archive entry names are normalised,
 * lexical and link-resolving containment checks, link-target checks, folder handles that refuse to
 * pass through links, a FolderChain that keeps folders open, moves that replace a link, and
 * permission masking. Data-driven slots pair each `_data` table with a function that fetches its
 * columns row by row. Filesystem tests build a fresh tree in a QTemporaryDir, with links pointing
 * to a sibling "outside" folder, and several of them then assert that nothing was written there.
 */
#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/pathsafety/folder_chain.h"
#include "core/engine/pathsafety/path_safety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace bc::pathsafety;

// Each private slot is one test; Qt runs a slot's `_data` twin first and then calls the slot once
// per row it added.
class TestPathSafety : public QObject
{
    Q_OBJECT

private slots:
    void relativePath_data();
    void relativePath();
    void inside_data();
    void inside();
    void insideResolvedSeesThroughLinks();
    void linkTargets_data();
    void linkTargets();
    void folderHandlesNeverPassALink_data();
    void folderHandlesNeverPassALink();
    void heldFoldersAreNeverReachedThroughANewLink();
    void folderEmptyButOneName_data();
    void folderEmptyButOneName();
    void moveReplacesALinkItselfNeverItsTarget();
    void permissionBitsStayWithinTheUmask_data();
    void permissionBitsStayWithinTheUmask();
};

// Rows give an entry name, whether safeRelativePath accepts it, and the normalised form. Leading
// slashes and a leading drive prefix are stripped, backslashes count as separators, and empty and
// "." components are dropped. Any ".." component or NUL rejects the name, as does a name that
// normalises to nothing.
void TestPathSafety::relativePath_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "a/b.txt" << true << "a/b.txt";
    QTest::newRow("leading slash") << "/etc/passwd" << true << "etc/passwd";
    QTest::newRow("many leading slashes") << "///etc//passwd" << true << "etc/passwd";
    QTest::newRow("unc") << "//server/share/x" << true << "server/share/x";
    // The drive prefix "C:" is removed and the backslashes become separators, giving
    // "Windows/evil.dll".
    QTest::newRow("drive letter") << "C:\\Windows\\evil.dll" << true << "Windows/evil.dll";
    QTest::newRow("drive without slash") << "D:evil.txt" << true << "evil.txt";
    QTest::newRow("backslashes") << "a\\b\\c" << true << "a/b/c";
    QTest::newRow("dot components") << "./a/./b/" << true << "a/b";
    // Only a whole component equal to ".." is a parent step; dots inside a name are kept as they
    // are.
    QTest::newRow("dots inside a name") << "a/..b/c.." << true << "a/..b/c..";
    // A drive prefix is only recognised at the very start, so "C:x" later on is an ordinary name.
    QTest::newRow("colon later is a name") << "a/C:x" << true << "a/C:x";
    QTest::newRow("hidden names") << ".a/.b" << true << ".a/.b";
    QTest::newRow("three dots") << "a/..." << true << "a/...";
    QTest::newRow("double slash inside") << "a//b" << true << "a/b";
    QTest::newRow("dot at end") << "a/." << true << "a";
    QTest::newRow("slash at end") << "a/b/" << true << "a/b";
    QTest::newRow("backslash at end") << "a\\" << true << "a";
    QTest::newRow("parent alone") << ".." << false << "";
    // fromLatin1 with an explicit length of 3 keeps the trailing NUL in the string, so it really
    // reaches safeRelativePath and must be refused.
    QTest::newRow("nul at end") << QString::fromLatin1("ab\0", 3) << false << "";
    QTest::newRow("parent at start") << "../evil" << false << "";
    QTest::newRow("parent in middle") << "a/../../evil" << false << "";
    // ".." is refused even when, folded as text, the path would stay inside.
    QTest::newRow("parent harmless looking") << "a/../b" << false << "";
    QTest::newRow("parent with backslash") << "..\\..\\evil" << false << "";
    // After "C:" is stripped, the rest "..\\evil" still begins with a parent step.
    QTest::newRow("parent after drive") << "C:..\\evil" << false << "";
    QTest::newRow("parent at end") << "a/.." << false << "";
    QTest::newRow("absolute parent") << "/../etc" << false << "";
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << false << "";
    // Empty input, only separators, only "." or only a drive all normalise to nothing and are
    // refused.
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("only slashes") << "///" << false << "";
    QTest::newRow("only dot") << "." << false << "";
    QTest::newRow("only drive") << "C:" << false << "";
}

void TestPathSafety::relativePath()
{
    QFETCH(QString, entry);
    QFETCH(bool, accepted);
    QFETCH(QString, expected);
    // The result is optional; its value is compared only for accepted rows.
    const auto result = safeRelativePath(entry);
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, expected);
}

// isInside is judged on text alone: ".." steps are folded first, and the root must match whole
// leading components of the candidate.
void TestPathSafety::inside_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("inside");

    QTest::newRow("root itself") << "/tmp/x"
                                 << "/tmp/x" << true;
    QTest::newRow("child") << "/tmp/x"
                           << "/tmp/x/a/b" << true;
    QTest::newRow("trailing slash root") << "/tmp/x/"
                                         << "/tmp/x/a" << true;
    // "/tmp/xy" shares the characters "/tmp/x" but not the component, so it is outside.
    QTest::newRow("sibling with prefix") << "/tmp/x"
                                         << "/tmp/xy/a" << false;
    QTest::newRow("parent") << "/tmp/x"
                            << "/tmp" << false;
    // "/tmp/x/../y" folds to "/tmp/y", a sibling of the root.
    QTest::newRow("dotdot escape") << "/tmp/x"
                                   << "/tmp/x/../y" << false;
    QTest::newRow("dotdot staying") << "/tmp/x"
                                    << "/tmp/x/a/../b" << true;
    QTest::newRow("filesystem root") << "/"
                                     << "/etc" << true;
    // An empty candidate never counts as inside.
    QTest::newRow("empty candidate") << "/tmp/x"
                                     << "" << false;
}

void TestPathSafety::inside()
{
    QFETCH(QString, root);
    QFETCH(QString, candidate);
    QFETCH(bool, inside);
    QCOMPARE(isInside(root, candidate), inside);
}

// isInsideResolved follows links that exist on disk, unlike isInside.
void TestPathSafety::insideResolvedSeesThroughLinks()
{
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString root = base.filePath("root");
    const QString outside = base.filePath("outside");
    QVERIFY(QDir().mkpath(root + "/real"));
    QVERIFY(QDir().mkpath(outside));
    // "escape" leads outside, "alias" leads to a folder inside, and "dangling" names a target that
    // does not exist.
    QVERIFY(QFile::link(outside, root + "/escape"));
    QVERIFY(QFile::link(root + "/real", root + "/alias"));
    QVERIFY(QFile::link(base.filePath("nowhere"), root + "/dangling"));

    // Lexically inside, really outside.
    QVERIFY(isInside(root, root + "/escape/file"));
    // The link "escape" resolves to the outside folder, so a name below it is outside even though
    // "file" does not exist.
    QVERIFY(!isInsideResolved(root, root + "/escape/file"));
    QVERIFY(!isInsideResolved(root, root + "/escape"));
    // Links that stay inside are fine, also for names not created yet.
    QVERIFY(isInsideResolved(root, root + "/alias/new/file"));
    // A plain real folder with a not-yet-existing child stays inside.
    QVERIFY(isInsideResolved(root, root + "/real/x"));
    // A dangling link is not followed, so its name is judged where it lies.
    QVERIFY(isInsideResolved(root, root + "/dangling"));
    // A root reached through a link is compared by its real place.
    QVERIFY(QFile::link(root, base.filePath("rootlink")));
    // The root itself is given through a link here and is resolved before the comparison.
    QVERIFY(isInsideResolved(base.filePath("rootlink"), root + "/real/x"));
}

// Rows give a link's path relative to the root, the target text it would store, and whether
// following that text from the link's folder stays within the root. For example, "a/b/link" with
// "../../file" climbs from a/b to the root and lands on root/file, while "a/link" with
// "../../etc/passwd" climbs from a past the root.
void TestPathSafety::linkTargets_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("safe");

    QTest::newRow("sibling") << "a/link"
                             << "file" << true;
    QTest::newRow("up but inside") << "a/b/link"
                                   << "../../file" << true;
    QTest::newRow("up and out") << "a/link"
                                << "../../etc/passwd" << false;
    QTest::newRow("absolute") << "link"
                              << "/etc/passwd" << false;
    QTest::newRow("backslash absolute") << "link"
                                        << "\\etc" << false;
    QTest::newRow("drive") << "link"
                           << "C:\\Windows" << false;
    // ".." from folder "a" is the root itself, which is still allowed.
    QTest::newRow("root itself") << "a/link"
                                 << ".." << true;
    // "escape" is a link in the fixture that leads outside, so a target through it is refused.
    QTest::newRow("through escaping link") << "link"
                                           << "escape/x" << false;
    QTest::newRow("empty") << "link"
                           << "" << false;
    // The link's own name must itself be a safe relative path.
    QTest::newRow("unsafe link name") << "../link"
                                      << "file" << false;
    // Chains of links already there: compared as text they stay inside.
    QTest::newRow("chain: a link to its own folder, then up") << "x"
                                                              << "dot/.." << false;
    // "a/up" is a link to "..", i.e. the root. Read as text, "a/up/../.." ends at the root, but on
    // disk up is the root and the two ".." steps go above it.
    QTest::newRow("chain: a link up, then up again") << "a/x"
                                                     << "up/../.." << false;
    // up resolves to the root, and a/b then exists below it, so the target is inside.
    QTest::newRow("chain: a link up, then down") << "a/x"
                                                 << "up/a/b" << true;
    // From a/b, "../.." reaches the root, and each "dot" is the root again, so the target ends at
    // root/file.
    QTest::newRow("chain: a link to the root, then a name") << "a/b/x"
                                                            << "../../dot/dot/file" << true;
    // "abs" stores an absolute path; a target passing through it is refused even though that path
    // points inside.
    QTest::newRow("chain: an absolute link on the way") << "x"
                                                        << "abs/file" << false;
    // loop1 and loop2 point at each other, so the chain never resolves and the target is refused.
    QTest::newRow("loop") << "x"
                          << "loop1/file" << false;
    // A later link at the missing name could give ".." another meaning.
    QTest::newRow("up after a name not made yet") << "x"
                                                  << "new/../a" << false;
    // Names below a missing component are accepted as long as no ".." follows them.
    QTest::newRow("below a name not made yet") << "x"
                                               << "new/deeper/file" << true;
}

void TestPathSafety::linkTargets()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, safe);
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root + "/a/b"));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    QVERIFY(QFile::link(base.filePath("outside"), root + "/escape"));
    // Makes a link whose stored target is exactly the given relative text, resolved against the
    // folder of the link.
    const auto relativeLink = [&root](const char *target, const QString &at) {
        return ::symlink(target, QFile::encodeName(root + '/' + at).constData()) == 0;
    };
    QVERIFY(relativeLink(".", "dot"));
    QVERIFY(relativeLink("..", "a/up"));
    QVERIFY(relativeLink("loop2", "loop1"));
    QVERIFY(relativeLink("loop1", "loop2"));
    // "abs" stores the absolute path of root/a rather than relative text.
    QVERIFY(::symlink(QFile::encodeName(root + "/a").constData(),
                      QFile::encodeName(root + "/abs").constData()) == 0);
    // Both overloads, the one taking the root path and the one taking an open folder handle, must
    // give the same answer for every row.
    QCOMPARE(isSafeLinkTarget(root, link, target), safe);
    QCOMPARE(isSafeLinkTarget(DirHandle::open(root), link, target), safe);
}

// "opened" says whether a folder handle comes back; "blocked" says whether FolderChain reports a
// link or file in the way. In the parent row both are false: the name fails without being counted
// as blocked.
void TestPathSafety::folderHandlesNeverPassALink_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("blocked"); // something that is no real folder is in the way
    QTest::newRow("real folders, made on the way") << "real/new/deeper" << true << false;
    // The link points to a folder inside the root, yet it is still refused: no link is followed at
    // all.
    QTest::newRow("a link to a folder inside") << "alias/new" << false << true;
    QTest::newRow("a link to a folder outside") << "escape/new" << false << true;
    // "back" is a link below a real folder, so the check must hold at every level, not just the
    // first.
    QTest::newRow("a link below a real folder") << "real/back/new" << false << true;
    // A regular file standing where a folder is needed also blocks the path.
    QTest::newRow("a file on the way") << "file.txt/new" << false << true;
    QTest::newRow("parent") << "../outside/new" << false << false;
}

void TestPathSafety::folderHandlesNeverPassALink()
{
    QFETCH(QString, relative);
    QFETCH(bool, opened);
    QFETCH(bool, blocked);
    QTemporaryDir base;
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root + "/real"));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    QVERIFY(QFile::link(base.filePath("outside"), root + "/escape"));
    QVERIFY(QFile::link(base.filePath("outside"), root + "/real/back"));
    QVERIFY(QFile::link(root + "/real", root + "/alias"));
    QFile file(root + "/file.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const DirHandle rootDir = DirHandle::open(root);
    // With create set, descend makes any missing folders along the path.
    const DirHandle dir = rootDir.descend(relative, true);
    QCOMPARE(dir.isValid(), opened);
    // The same through a chain that holds a neighbour's folders already.
    FolderChain chain(&rootDir);
    // The callback collects each path that the chain itself creates.
    QStringList made;
    // Opening "real/held" first means the chain already holds root/real when a row's path also
    // starts with "real".
    QVERIFY(chain.open("real/held", true));
    // The flag starts at the opposite of the expected value, so the comparison below proves the
    // chain wrote it.
    bool wasBlocked = !blocked;
    const DirHandle *held =
        chain.open(relative, true, &wasBlocked, [&](const QString &path) { made << path; });
    QCOMPARE(held != nullptr, opened);
    QCOMPARE(wasBlocked, blocked);
    // No row may create anything in the outside folder.
    QVERIFY(QDir(base.filePath("outside")).isEmpty());
    // "real/new" may exist only for the row that asked for it.
    QVERIFY(!QFileInfo::exists(root + "/real/new") || relative.startsWith("real/new"));
    if (opened) {
        QVERIFY(QFileInfo(root + '/' + relative).isDir());
        // Made by descend() first: the chain found them there.
        QVERIFY(made.isEmpty());
        struct stat viaChain
        {};
        struct stat viaPath
        {};
        // Matching inode numbers show that the chain's handle refers to the very folder the path
        // names on disk.
        QVERIFY(::fstat(held->fd(), &viaChain) == 0);
        QVERIFY(::stat(QFile::encodeName(root + '/' + relative).constData(), &viaPath) == 0);
        QCOMPARE(viaChain.st_ino, viaPath.st_ino);
    }
}

// FolderChain keeps the folders it has opened, so a later rename of one of them, and a link put in
// its place, cannot redirect work done through the held handle.
void TestPathSafety::heldFoldersAreNeverReachedThroughANewLink()
{
    QTemporaryDir base;
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    const DirHandle rootDir = DirHandle::open(root);
    FolderChain chain(&rootDir);
    QStringList made;
    const auto note = [&](const QString &path) { made << path; };
    QVERIFY(chain.open("a/b", true, nullptr, note));
    // The callback receives every folder that was created, parents before children.
    QCOMPARE(made, (QStringList{"a", "a/b"}));
    // "a" is still held, so only "c" is new.
    QVERIFY(chain.open("a/c", true, nullptr, note));
    QCOMPARE(made, (QStringList{"a", "a/b", "a/c"}));

    // The held folder is moved away and a link to outside takes its name.
    QVERIFY(QDir(root).rename("a", "moved"));
    QVERIFY(QFile::link(base.filePath("outside"), root + "/a"));
    // A held folder stays the folder it was: what goes there lands in it, wherever it is
    // now, never in what its old name leads to.
    const DirHandle *held = chain.open("a/d", true, nullptr, note);
    QVERIFY(held);
    QVERIFY(QFileInfo(root + "/moved/d").isDir());
    // Once the chain leaves the folder, the name is looked up again and the link refused.
    QVERIFY(chain.open("b", true, nullptr, note));
    bool blocked = false;
    QVERIFY(!chain.open("a/e", true, &blocked, note));
    QVERIFY(blocked);
    // clear drops every held folder, so even a lookup without create must go through the name and
    // meets the link.
    chain.clear();
    blocked = false;
    QVERIFY(!chain.open("a", false, &blocked));
    QVERIFY(blocked);
    QVERIFY(QDir(base.filePath("outside")).isEmpty());
    // "e" never appears because its creation was refused, and "a/d" is listed although it landed
    // in "moved".
    QCOMPARE(made, (QStringList{"a", "a/b", "a/c", "a/d", "b"}));
}

// isEmpty(except) holds when the folder has no entries other than the one excepted name. Hidden
// names count as entries, and only an exact match is excepted, so ".stage2" does not match
// ".stage".
void TestPathSafety::folderEmptyButOneName_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("except");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing") << QStringList() << QString() << true;
    QTest::newRow("only the excepted name") << QStringList{".stage"} << ".stage" << true;
    QTest::newRow("the excepted name and more") << QStringList{".stage", "a"} << ".stage" << false;
    QTest::newRow("another name") << QStringList{".stage2"} << ".stage" << false;
    QTest::newRow("a hidden name, none excepted") << QStringList{".x"} << QString() << false;
}

void TestPathSafety::folderEmptyButOneName()
{
    QFETCH(QStringList, names);
    QFETCH(QString, except);
    QFETCH(bool, empty);
    QTemporaryDir base;
    // Each listed name is created as a folder.
    for (const QString &name : std::as_const(names))
        QVERIFY(QDir(base.path()).mkdir(name));
    QCOMPARE(DirHandle::open(base.path()).isEmpty(except), empty);
}

// A link at the destination points to a file outside the root; the move must replace the link
// entry and leave that file untouched.
void TestPathSafety::moveReplacesALinkItselfNeverItsTarget()
{
    QTemporaryDir base;
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root + "/from"));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    QFile victim(base.filePath("outside/victim.txt"));
    // The outside file holds "keep", which is checked at the end.
    QVERIFY(victim.open(QIODevice::WriteOnly) && victim.write("keep") == 4);
    victim.close();
    QVERIFY(QFile::link(victim.fileName(), root + "/victim.txt"));
    QFile incoming(root + "/from/victim.txt");
    QVERIFY(incoming.open(QIODevice::WriteOnly) && incoming.write("new") == 3);
    incoming.close();

    const DirHandle dir = DirHandle::open(root);
    // Without replace the link counts as taken.
    QVERIFY(!moveAt(dir.child("from"), "victim.txt", dir, "victim.txt", false));
    // With replace set, the move succeeds and the name now holds a regular file instead of the
    // link.
    QVERIFY(moveAt(dir.child("from"), "victim.txt", dir, "victim.txt", true));
    QVERIFY(!QFileInfo(root + "/victim.txt").isSymLink());
    QVERIFY(victim.open(QIODevice::ReadOnly));
    // The outside file still reads "keep", so the write never went through the link.
    QCOMPARE(victim.readAll(), QByteArray("keep"));
}

// Expected modes follow these rules: set-id and sticky bits are dropped, umask bits are cleared,
// files always keep owner read and write, and folders owner read, write and execute. For example,
// 0444 with umask 022 gives a file mode of 0644 and a folder mode of 0744; 0666 with umask 002
// gives 0664 and 0764.
void TestPathSafety::permissionBitsStayWithinTheUmask_data()
{
    QTest::addColumn<uint>("stored");
    QTest::addColumn<uint>("umask");
    QTest::addColumn<uint>("file");
    QTest::addColumn<uint>("folder");
    QTest::newRow("usual") << 0755u << 022u << 0755u << 0755u;
    QTest::newRow("private umask") << 0755u << 077u << 0700u << 0700u;
    QTest::newRow("owner keeps read and write") << 0444u << 022u << 0644u << 0744u;
    QTest::newRow("no set-id or sticky bits") << 06777u << 0u << 0777u << 0777u;
    QTest::newRow("world-writable masked") << 0666u << 002u << 0664u << 0764u;
}

void TestPathSafety::permissionBitsStayWithinTheUmask()
{
    QFETCH(uint, stored);
    QFETCH(uint, umask);
    QFETCH(uint, file);
    QFETCH(uint, folder);
    QCOMPARE(uint(allowedFileMode(stored, umask)), file);
    QCOMPARE(uint(allowedFolderMode(stored, umask)), folder);
    // The umask is process-wide, so it is set only long enough for currentUmask to read it and is
    // then restored.
    const mode_t old = ::umask(umask);
    const mode_t seen = currentUmask();
    ::umask(old);
    QCOMPARE(uint(seen), umask);
}

QTEST_GUILESS_MAIN(TestPathSafety)
#include "test_path_safety.moc"
