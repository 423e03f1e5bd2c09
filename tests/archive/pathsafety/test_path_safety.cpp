/*
 * Checks the path-safety helpers through Qt Test data-driven slots: each `_data` slot lists rows
 * of inputs with the expected verdict, and the matching slot fetches one row and compares.
 * safeRelativePath turns an archive entry name into a relative path or refuses it. isInside judges
 * containment by the text of the paths alone, while isInsideResolved also looks at symbolic links
 * that exist on disk. isSafeLinkTarget judges where a link's target would point. The link tests
 * build real folders and links in a fresh temporary directory, so they need a file system with
 * symbolic links.
 */
#include "archive/pathsafety/path_safety.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace bc::pathsafety;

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
};

void TestPathSafety::relativePath_data()
{
    // Each row pairs a raw entry name with whether it is accepted and, if so, the exact relative
    // path expected.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << "a/b.txt" << true << "a/b.txt";
    // Leading slashes, including the doubled start of a UNC name, are dropped rather than refused,
    // and runs of slashes collapse: "///etc//passwd" yields "etc/passwd".
    QTest::newRow("leading slash") << "/etc/passwd" << true << "etc/passwd";
    QTest::newRow("many leading slashes") << "///etc//passwd" << true << "etc/passwd";
    QTest::newRow("unc") << "//server/share/x" << true << "server/share/x";
    // A drive prefix counts only as the first two characters; "C:" later in the path stays part of
    // a name, as the "colon later" row shows.
    QTest::newRow("drive letter") << "C:\\Windows\\evil.dll" << true << "Windows/evil.dll";
    QTest::newRow("drive without slash") << "D:evil.txt" << true << "evil.txt";
    QTest::newRow("backslashes") << "a\\b\\c" << true << "a/b/c";
    QTest::newRow("dot components") << "./a/./b/" << true << "a/b";
    QTest::newRow("dots inside a name") << "a/..b/c.." << true << "a/..b/c..";
    QTest::newRow("colon later is a name") << "a/C:x" << true << "a/C:x";
    // Any ".." component refuses the whole entry, even where the path would stay inside, as in
    // "a/../b"; names that merely contain dots, such as "..b", pass.
    QTest::newRow("parent at start") << "../evil" << false << "";
    QTest::newRow("parent in middle") << "a/../../evil" << false << "";
    QTest::newRow("parent harmless looking") << "a/../b" << false << "";
    QTest::newRow("parent with backslash") << "..\\..\\evil" << false << "";
    QTest::newRow("parent after drive") << "C:..\\evil" << false << "";
    QTest::newRow("parent at end") << "a/.." << false << "";
    QTest::newRow("absolute parent") << "/../etc" << false << "";
    // The explicit length of 3 keeps the embedded NUL, which a plain C string literal would stop
    // at.
    QTest::newRow("nul") << QString::fromLatin1("a\0b", 3) << false << "";
    // An entry left empty after stripping slashes, dots or a drive prefix is refused, so no entry
    // can name the extraction root itself.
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
    const auto result = safeRelativePath(entry);
    // Rejected rows are checked only for having no value; their expected column is ignored.
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, expected);
}

void TestPathSafety::inside_data()
{
    // Candidates here are never touched on disk; the verdict comes from the path text alone.
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<bool>("inside");

    QTest::newRow("root itself") << "/tmp/x"
                                 << "/tmp/x" << true;
    QTest::newRow("child") << "/tmp/x"
                           << "/tmp/x/a/b" << true;
    QTest::newRow("trailing slash root") << "/tmp/x/"
                                         << "/tmp/x/a" << true;
    // A shared string prefix is not enough: "/tmp/xy/a" starts with "/tmp/x" but lies in a sibling
    // folder, so containment must end on a component boundary.
    QTest::newRow("sibling with prefix") << "/tmp/x"
                                         << "/tmp/xy/a" << false;
    QTest::newRow("parent") << "/tmp/x"
                            << "/tmp" << false;
    // ".." is folded before comparing: "/tmp/x/../y" becomes "/tmp/y", outside, while
    // "/tmp/x/a/../b" becomes "/tmp/x/b", inside.
    QTest::newRow("dotdot escape") << "/tmp/x"
                                   << "/tmp/x/../y" << false;
    QTest::newRow("dotdot staying") << "/tmp/x"
                                    << "/tmp/x/a/../b" << true;
    QTest::newRow("filesystem root") << "/"
                                     << "/etc" << true;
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

void TestPathSafety::insideResolvedSeesThroughLinks()
{
    // Layout under a fresh base: root/real is a folder, outside sits beside root, and root holds
    // three links: escape to outside, alias to root/real, and dangling to a name that does not
    // exist.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString root = base.filePath("root");
    const QString outside = base.filePath("outside");
    QVERIFY(QDir().mkpath(root + "/real"));
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QFile::link(outside, root + "/escape"));
    QVERIFY(QFile::link(root + "/real", root + "/alias"));
    QVERIFY(QFile::link(base.filePath("nowhere"), root + "/dangling"));

    // Lexically inside, really outside.
    QVERIFY(isInside(root, root + "/escape/file"));
    QVERIFY(!isInsideResolved(root, root + "/escape/file"));
    QVERIFY(!isInsideResolved(root, root + "/escape"));
    // Links that stay inside are fine, also for names not created yet.
    QVERIFY(isInsideResolved(root, root + "/alias/new/file"));
    QVERIFY(isInsideResolved(root, root + "/real/x"));
    // A dangling link is not followed, so its name is judged where it lies.
    QVERIFY(isInsideResolved(root, root + "/dangling"));
    // A root reached through a link is compared by its real place.
    QVERIFY(QFile::link(root, base.filePath("rootlink")));
    // rootlink is made only here, so the earlier checks ran with no link to root in base.
    QVERIFY(isInsideResolved(base.filePath("rootlink"), root + "/real/x"));
}

void TestPathSafety::linkTargets_data()
{
    // Each row gives the link's path relative to root and the raw target text stored for it.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("safe");

    QTest::newRow("sibling") << "a/link"
                             << "file" << true;
    // Targets resolve from the link's own folder: from root/a/b, "../../file" reaches root/file,
    // inside, while from root/a, "../../etc/passwd" reaches base/etc/passwd, outside.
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
    // ".." from root/a is root itself, which counts as inside.
    QTest::newRow("root itself") << "a/link"
                                 << ".." << true;
    // escape is a real link to outside made in setup, so "escape/x" is refused although its text
    // stays below root.
    QTest::newRow("through escaping link") << "link"
                                           << "escape/x" << false;
    QTest::newRow("empty") << "link"
                           << "" << false;
    // The link's own name is checked too; "../link" would sit outside root whatever it points to.
    QTest::newRow("unsafe link name") << "../link"
                                      << "file" << false;
}

void TestPathSafety::linkTargets()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, safe);
    // Every row gets a new base, so links made for one row never affect another.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString root = base.filePath("root");
    QVERIFY(QDir().mkpath(root + "/a/b"));
    QVERIFY(QDir().mkpath(base.filePath("outside")));
    QVERIFY(QFile::link(base.filePath("outside"), root + "/escape"));
    QCOMPARE(isSafeLinkTarget(root, link, target), safe);
}

QTEST_GUILESS_MAIN(TestPathSafety)
#include "test_path_safety.moc"
