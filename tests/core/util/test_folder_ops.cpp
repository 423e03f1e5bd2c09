/*
 * Tests the folder-tree and shell file operations against real files inside one temporary
 * directory. Each test builds a source and a destination tree with writeText, runs one operation,
 * then compares tree() snapshots of both sides, so a test checks what moved as well as what stayed
 * behind. ScriptedResolver stands in for the user when a name collides: it hands out queued
 * answers in order, records the file name of each existing target it is asked about, and cancels
 * once its queue is empty. init runs before every test function and data row, emptying src and dst
 * and clearing the global default resolver so no test sees state left by another.
 */
#include "core/util/conflict_resolver.h"
#include "core/util/folder_ops.h"
#include "core/util/shell_file_ops.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;

namespace {

// Answers conflict questions from a script and records what it was asked.
class ScriptedResolver : public ConflictResolver
{
public:
    // Consumed front to back: each askConflict call takes the first entry, so the list order must
    // match the order in which conflicts arise.
    QList<ConflictAnswer> answers;
    // Only file names are kept, so expected lists do not depend on the temporary path.
    QStringList asked; // existing targets, by file name

    // The source path is ignored. With an empty queue the answer is Cancel with the second field
    // false, which the tests rely on to stop an operation.
    ConflictAnswer askConflict(const QString &, const QString &existingTarget) override
    {
        // Recorded before the queue is checked, so a question that ends in the built-in cancel is
        // still listed.
        asked << QFileInfo(existingTarget).fileName();
        if (answers.isEmpty())
            return {ConflictChoice::Cancel, false};
        return answers.takeFirst();
    }
};

// Creates missing parent folders and truncates an existing file. Any failure aborts the whole run
// through qFatal, since every later comparison would be meaningless.
void writeText(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
}

// An absent or unreadable file yields the marker text "<missing>", so a comparison against the
// expected content fails visibly rather than matching an empty file.
QByteArray readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// "relative/path=content" for files, "relative/path/" for folders, sorted.
QStringList tree(const QString &root)
{
    // Hidden and System are included so entries such as ".hidden" are counted. Without
    // FollowSymlinks the iterator does not descend into linked folders.
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(root).relativeFilePath(it.filePath());
        // The link test comes first because a link to a folder also reports isDir; a link is shown
        // as "name->target" instead of its contents.
        if (it.fileInfo().isSymLink())
            out << rel + QStringLiteral("->") + it.fileInfo().symLinkTarget();
        else if (it.fileInfo().isDir())
            out << rel + u'/';
        else
            out << rel + u'=' + QString::fromUtf8(readText(it.filePath()));
    }
    // Sorting makes the result independent of directory order. A folder sorts before its children,
    // e.g. "sub/" before "sub/b.txt".
    out.sort();
    return out;
}

} // namespace

class TestFolderOps : public QObject
{
    Q_OBJECT

private:
    // One temporary directory serves every test and is removed when the test object is destroyed;
    // m_src and m_dst are its subfolders, recreated by the tests as needed.
    QTemporaryDir m_dir;
    QString m_src;
    QString m_dst;

private slots:
    // Runs before each test function and each data row. The folders are cleared with the very
    // function under test.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_src = m_dir.filePath(QStringLiteral("src"));
        m_dst = m_dir.filePath(QStringLiteral("dst"));
        bc::deleteFolderTree(m_src);
        bc::deleteFolderTree(m_dst);
        // m_dst may be a link created by destinationReachedThroughALink; QFile::remove deletes the
        // link itself.
        QFile::remove(m_dst); // a link left by a test
        // moveOrCopyWithoutResolverSkips installs a default resolver; clearing it here keeps a
        // failed run of that test from affecting later ones.
        setDefaultConflictResolver(nullptr);
    }

    // Mode 1 overwrites: a.txt and sub/b.txt take the new content, and the source keeps only the
    // emptied "sub/" folder.
    void moveFolderTreeModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expectedDst");
        QTest::addColumn<QStringList>("expectedSrc");

        // Source: a.txt=new, sub/b.txt=newb, sub/c.txt=c; destination: a.txt=old,
        // a (0).txt=zero, sub/b.txt=oldb.
        QTest::newRow("mode 1 replaces")
            << 1
            << QStringList{"a (0).txt=zero", "a.txt=new", "sub/", "sub/b.txt=newb", "sub/c.txt=c"}
            << QStringList{"sub/"};
        QTest::newRow("mode 2 keeps both")
            << 2
            << QStringList{"a (0).txt=zero", "a.txt=old", "sub/", "sub/b.txt=oldb", "sub/c.txt=c"}
            << QStringList{"a.txt=new", "sub/", "sub/b.txt=newb"};
        // Mode 3 numbers colliding names: "a (0).txt" is taken, so a.txt arrives as "a (1).txt";
        // in sub, "b (0).txt" is free and is used.
        QTest::newRow("mode 3 numbers")
            << 3 << QStringList{"a (0).txt=zero",     "a (1).txt=new",  "a.txt=old",  "sub/",
                                "sub/b (0).txt=newb", "sub/b.txt=oldb", "sub/c.txt=c"}
            << QStringList{"sub/"};
    }

    // A nullptr resolver is passed, so conflicts are settled by the mode alone; the error text is
    // printed if the call fails.
    void moveFolderTreeModes()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, expectedDst);
        QFETCH(QStringList, expectedSrc);
        writeText(m_src + QStringLiteral("/a.txt"), "new");
        writeText(m_src + QStringLiteral("/sub/b.txt"), "newb");
        writeText(m_src + QStringLiteral("/sub/c.txt"), "c");
        writeText(m_dst + QStringLiteral("/a.txt"), "old");
        writeText(m_dst + QStringLiteral("/a (0).txt"), "zero");
        writeText(m_dst + QStringLiteral("/sub/b.txt"), "oldb");
        QString error;
        QVERIFY2(moveFolderTree(nullptr, m_src, m_dst, mode, &error), qPrintable(error));
        QCOMPARE(tree(m_dst), expectedDst);
        QCOMPARE(tree(m_src), expectedSrc);
    }

    // Numbering starts at 0 and moves on when a number is taken. The first run stores "first" as
    // "a (0).txt"; the second finds (0) used and stores "second" as "a (1).txt". The source a.txt
    // is rewritten each round because the move removes it.
    void mode3CountsUpFromZero()
    {
        writeText(m_dst + QStringLiteral("/a.txt"), "old");
        for (const char *content : {"first", "second"}) {
            writeText(m_src + QStringLiteral("/a.txt"), content);
            QVERIFY(moveFolderTree(nullptr, m_src, m_dst, 3));
        }
        QCOMPARE(tree(m_dst), (QStringList{"a (0).txt=first", "a (1).txt=second", "a.txt=old"}));
    }

    // Mode 0 creates the missing destination levels "new/level" and carries hidden files and
    // nested folders along.
    void mode0MovesEverythingAtOnce()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "a");
        writeText(m_src + QStringLiteral("/.hidden"), "h");
        writeText(m_src + QStringLiteral("/sub/deep/d.txt"), "d");
        QVERIFY(moveFolderTree(nullptr, m_src, m_dst + QStringLiteral("/new/level"), 0));
        QCOMPARE(tree(m_dst + QStringLiteral("/new/level")),
                 (QStringList{".hidden=h", "a.txt=a", "sub/", "sub/deep/", "sub/deep/d.txt=d"}));
        QCOMPARE(tree(m_src), QStringList());
    }

    // In mode 0 the resolver is asked once about the colliding a.txt, and its Overwrite answer
    // replaces the old content.
    void mode0AsksAboutConflicts()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "new");
        writeText(m_dst + QStringLiteral("/a.txt"), "old");
        ScriptedResolver resolver;
        resolver.answers = {{ConflictChoice::Overwrite, false}};
        QVERIFY(moveFolderTree(&resolver, m_src, m_dst, 0));
        QCOMPARE(resolver.asked, QStringList{"a.txt"});
        QCOMPARE(readText(m_dst + QStringLiteral("/a.txt")), QByteArray("new"));
    }

    // A cancel makes the call return false with an error message and leaves both files exactly as
    // they were.
    void mode0ReportsCancel()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "new");
        writeText(m_dst + QStringLiteral("/a.txt"), "old");
        ScriptedResolver resolver; // no answers: cancels
        QString error;
        QVERIFY(!moveFolderTree(&resolver, m_src, m_dst, 0, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readText(m_dst + QStringLiteral("/a.txt")), QByteArray("old"));
        QCOMPARE(readText(m_src + QStringLiteral("/a.txt")), QByteArray("new"));
    }

    void moveFolderTreeFailures()
    {
        // A missing source fails before anything is created at the destination.
        QVERIFY(!moveFolderTree(nullptr, m_dir.filePath(QStringLiteral("missing")), m_dst, 1));
        QVERIFY(!QFileInfo::exists(m_dst)); // nothing created for a missing source
        // Mode 1 never deletes a folder to make room for a file.
        writeText(m_src + QStringLiteral("/x"), "file");
        writeText(m_dst + QStringLiteral("/x/keep.txt"), "keep");
        QString error;
        // Source "x" is a file while destination "x" is a folder holding keep.txt; the move fails
        // and neither side changes.
        QVERIFY(!moveFolderTree(nullptr, m_src, m_dst, 1, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(readText(m_dst + QStringLiteral("/x/keep.txt")), QByteArray("keep"));
        QCOMPARE(readText(m_src + QStringLiteral("/x")), QByteArray("file"));
        // A folder cannot be moved into itself.
        QVERIFY(!moveFolderTree(nullptr, m_src, m_src + QStringLiteral("/inner"), 1));
        QCOMPARE(readText(m_src + QStringLiteral("/x")), QByteArray("file"));
    }

    // m_dst is a link to "real"; the move goes through the link, and the content ends up in
    // "real".
    void destinationReachedThroughALink()
    {
        // The folder the caller names may be a link; only what lies below it is guarded.
        const QString real = m_dir.filePath(QStringLiteral("real"));
        bc::deleteFolderTree(real);
        QVERIFY(QDir().mkpath(real));
        QVERIFY(QFile::link(real, m_dst));
        writeText(m_src + QStringLiteral("/sub/a.txt"), "a");
        QString error;
        QVERIFY2(moveFolderTree(nullptr, m_src, m_dst, 1, &error), qPrintable(error));
        QCOMPARE(tree(real), (QStringList{"sub/", "sub/a.txt=a"}));
    }

    void deleteFolderTree()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "a");
        writeText(m_src + QStringLiteral("/.hidden/deep/b.txt"), "b");
        QDir().mkpath(m_src + QStringLiteral("/empty"));
        // A link to a folder outside: the link goes, what it points to stays.
        writeText(m_dst + QStringLiteral("/precious.txt"), "keep");
        QVERIFY(QFile::link(m_dst, m_src + QStringLiteral("/link-to-dst")));
        QVERIFY(QFile::link(m_dst + QStringLiteral("/precious.txt"),
                            m_src + QStringLiteral("/link-to-file")));
        // A trailing separator is accepted. The links inside are removed as links, so the folder
        // and file they point to survive.
        QVERIFY(bc::deleteFolderTree(m_src + u'/'));
        QVERIFY(!QFileInfo::exists(m_src));
        QCOMPARE(tree(m_dst), QStringList{"precious.txt=keep"});
        // A path that no longer exists gives false without doing anything.
        QVERIFY(!bc::deleteFolderTree(m_src)); // gone: false at once
        // A plain file is refused, and its content is checked to be untouched.
        QVERIFY(!bc::deleteFolderTree(m_dst + QStringLiteral("/precious.txt"))); // not a folder
        QCOMPARE(readText(m_dst + QStringLiteral("/precious.txt")), QByteArray("keep"));
    }

    // The check writes a scratch file whose name matches "*.$t$" and removes it again; a missing
    // folder or a plain file gives false.
    void folderWritable()
    {
        QVERIFY(isFolderWritable(m_dir.path()));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.$t$")}, QDir::Files),
                 QStringList()); // the scratch file is gone again
        QVERIFY(!isFolderWritable(m_dir.filePath(QStringLiteral("no-such-folder"))));
        writeText(m_dir.filePath(QStringLiteral("plain-file")), "x");
        QVERIFY(!isFolderWritable(m_dir.filePath(QStringLiteral("plain-file"))));
    }

    void hiddenTempFolder()
    {
        const QString base = m_dir.filePath(QStringLiteral("base"));
        QDir().mkpath(base);
        // Doubled trailing separators are accepted: the result's parent is still exactly base.
        const QString a = createHiddenTempFolder(base + QStringLiteral("//"));
        const QString b = createHiddenTempFolder(base);
        QVERIFY(!a.isEmpty());
        // Two calls on the same base must give different folders.
        QVERIFY(a != b);
        QCOMPARE(QFileInfo(a).absolutePath(), base);
        QVERIFY(QFileInfo(a).fileName().startsWith(QStringLiteral(".TmpDir")));
        QVERIFY(QFileInfo(a).isDir());
        // The ".TmpDir" prefix makes the folder hidden on Unix, where a leading dot hides an
        // entry.
        QVERIFY(QFileInfo(a).isHidden());
        // A base that does not exist gives an empty string instead of creating the missing levels.
        QCOMPARE(createHiddenTempFolder(m_dir.filePath(QStringLiteral("missing/base"))), QString());
    }

    // Missing parent folders are created, and an existing file is truncated to size 0.
    void emptyTextFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("new/folders/empty.txt"));
        QVERIFY(createEmptyTextFile(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        writeText(path, "content");
        QVERIFY(createEmptyTextFile(path));
        QCOMPARE(QFileInfo(path).size(), 0); // truncated
        QString error;
        writeText(m_dir.filePath(QStringLiteral("blocker")), "x");
        // "blocker" is a file, so a file cannot be created below it; the call fails and fills the
        // error text.
        QVERIFY(!createEmptyTextFile(m_dir.filePath(QStringLiteral("blocker/f.txt")), &error));
        QVERIFY(!error.isEmpty());
    }

    void moveOrCopyConflicts_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<bool>("rename");
        // The 100 + value encoding is decoded by moveOrCopyConflicts: "% 100" gives the choice and
        // ">= 100" the apply-to-all flag.
        QTest::addColumn<QList<int>>("answers"); // ConflictChoice values, 100 + value: for all
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("expectedDst");
        QTest::addColumn<QStringList>("expectedSrc");
        QTest::addColumn<QStringList>("asked");

        // Choices are stored as ints because the column type is QList<int>. First row: a.txt is
        // overwritten, b.txt skipped (B stays in the source), c.txt moves freely, dir is merged,
        // and d.txt becomes "d (2).txt", since shell renaming starts at 2, unlike mode 3's (0).
        const int overwrite = int(ConflictChoice::Overwrite);
        const int skip = int(ConflictChoice::Skip);
        const int rename = int(ConflictChoice::Rename);
        const int cancel = int(ConflictChoice::Cancel);
        // Source: a.txt=A, b.txt=B, c.txt=C, dir/d.txt=D; destination: a.txt=a, b.txt=b,
        // dir/d.txt=d (dir is merged, d.txt asked about).
        QTest::newRow("move, overwrite, skip, rename")
            << true << false << QList<int>{overwrite, skip, rename} << kShellOpOk
            << QStringList{"a.txt=A", "b.txt=b",         "c.txt=C",
                           "dir/",    "dir/d (2).txt=D", "dir/d.txt=d"}
            << QStringList{"b.txt=B"} << QStringList{"a.txt", "b.txt", "d.txt"};
        // One answer applies to every later conflict, so only a.txt is asked about, yet b.txt and
        // dir/d.txt are overwritten too; as a copy, the source stays complete.
        QTest::newRow("copy, overwrite for all")
            << false << false << QList<int>{100 + overwrite} << kShellOpOk
            << QStringList{"a.txt=A", "b.txt=B", "c.txt=C", "dir/", "dir/d.txt=D"}
            << QStringList{"a.txt=A", "b.txt=B", "c.txt=C", "dir/", "dir/d.txt=D"}
            << QStringList{"a.txt"};
        QTest::newRow("move, skip for all")
            << true << false << QList<int>{100 + skip} << kShellOpOk
            << QStringList{"a.txt=a", "b.txt=b", "c.txt=C", "dir/", "dir/d.txt=d"}
            << QStringList{"a.txt=A", "b.txt=B", "dir/", "dir/d.txt=D"} << QStringList{"a.txt"};
        // a.txt is skipped and b.txt cancels, so the call returns kShellOpCancelled. c.txt and
        // dir, which come later, are left in the source.
        QTest::newRow("move, cancel at the second")
            << true << false << QList<int>{skip, cancel} << kShellOpCancelled
            << QStringList{"a.txt=a", "b.txt=b", "dir/", "dir/d.txt=d"}
            << QStringList{"a.txt=A", "b.txt=B", "c.txt=C", "dir/", "dir/d.txt=D"}
            << QStringList{"a.txt", "b.txt"};
        // With rename set, every colliding item, including the folder dir, is given a "(2)" name
        // instead of being merged, and no question is asked.
        QTest::newRow("move with rename on collision asks nothing")
            << true << true << QList<int>{} << kShellOpOk
            << QStringList{"a (2).txt=A", "a.txt=a",         "b (2).txt=B", "b.txt=b",    "c.txt=C",
                           "dir (2)/",    "dir (2)/d.txt=D", "dir/",        "dir/d.txt=d"}
            << QStringList{} << QStringList{};
        // Same renaming as the move row, but as a copy the source keeps everything.
        QTest::newRow("copy with rename on collision")
            << false << true << QList<int>{} << kShellOpOk
            << QStringList{"a (2).txt=A", "a.txt=a",         "b (2).txt=B", "b.txt=b",    "c.txt=C",
                           "dir (2)/",    "dir (2)/d.txt=D", "dir/",        "dir/d.txt=d"}
            << QStringList{"a.txt=A", "b.txt=B", "c.txt=C", "dir/", "dir/d.txt=D"} << QStringList{};
    }

    // The four items are passed in the order a, b, c, dir, and that order fixes the order of
    // questions compared against asked.
    void moveOrCopyConflicts()
    {
        QFETCH(bool, move);
        QFETCH(bool, rename);
        QFETCH(QList<int>, answers);
        QFETCH(int, result);
        QFETCH(QStringList, expectedDst);
        QFETCH(QStringList, expectedSrc);
        QFETCH(QStringList, asked);
        writeText(m_src + QStringLiteral("/a.txt"), "A");
        writeText(m_src + QStringLiteral("/b.txt"), "B");
        writeText(m_src + QStringLiteral("/c.txt"), "C");
        writeText(m_src + QStringLiteral("/dir/d.txt"), "D");
        writeText(m_dst + QStringLiteral("/a.txt"), "a");
        writeText(m_dst + QStringLiteral("/b.txt"), "b");
        writeText(m_dst + QStringLiteral("/dir/d.txt"), "d");
        ScriptedResolver resolver;
        for (int a : answers)
            resolver.answers << ConflictAnswer{ConflictChoice(a % 100), a >= 100};
        const QStringList paths{m_src + QStringLiteral("/a.txt"), m_src + QStringLiteral("/b.txt"),
                                m_src + QStringLiteral("/c.txt"), m_src + QStringLiteral("/dir")};
        QCOMPARE(shellMoveOrCopy(&resolver, paths, m_dst, rename, move), result);
        QCOMPARE(tree(m_dst), expectedDst);
        QCOMPARE(tree(m_src), expectedSrc);
        QCOMPARE(resolver.asked, asked);
    }

    // With no resolver given and no default set, a conflict is skipped: the call still reports
    // kShellOpOk and the old content stays.
    void moveOrCopyWithoutResolverSkips()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "A");
        writeText(m_dst + QStringLiteral("/a.txt"), "a");
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src + QStringLiteral("/a.txt")}, m_dst, false, true),
                 kShellOpOk);
        QCOMPARE(readText(m_dst + QStringLiteral("/a.txt")), QByteArray("a"));
        ScriptedResolver resolver;
        resolver.answers = {{ConflictChoice::Overwrite, false}};
        // Once a default resolver is installed, a nullptr argument falls back to it, so its
        // Overwrite answer replaces a.txt.
        setDefaultConflictResolver(&resolver);
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src + QStringLiteral("/a.txt")}, m_dst, false, true),
                 kShellOpOk);
        setDefaultConflictResolver(nullptr);
        QCOMPARE(readText(m_dst + QStringLiteral("/a.txt")), QByteArray("A"));
    }

    void moveOrCopyRefusals()
    {
        writeText(m_src + QStringLiteral("/inner/x.txt"), "x");
        // Into itself or below itself: refused, nothing changes.
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src}, m_src + QStringLiteral("/inner"), false, true),
                 kShellOpFailed);
        // Copying a folder onto itself also fails; the tree check below shows nothing changed.
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src}, m_src, false, false), kShellOpFailed);
        QCOMPARE(tree(m_src), (QStringList{"inner/", "inner/x.txt=x"}));
        // A missing source is a failure; the other items still go.
        writeText(m_src + QStringLiteral("/y.txt"), "y");
        // The missing first item makes the overall result kShellOpFailed, but y.txt is still
        // moved.
        QCOMPARE(
            shellMoveOrCopy(nullptr,
                            {m_src + QStringLiteral("/nothing"), m_src + QStringLiteral("/y.txt")},
                            m_dst, false, true),
            kShellOpFailed);
        QCOMPARE(tree(m_dst), QStringList{"y.txt=y"});
        // A file never replaces a folder, even when the user says overwrite.
        writeText(m_src + QStringLiteral("/inner2"), "file");
        writeText(m_dst + QStringLiteral("/inner2/keep.txt"), "keep");
        ScriptedResolver resolver;
        resolver.answers = {{ConflictChoice::Overwrite, false}};
        // Even with an Overwrite answer, the file "inner2" cannot replace the folder of the same
        // name, and keep.txt survives.
        QCOMPARE(
            shellMoveOrCopy(&resolver, {m_src + QStringLiteral("/inner2")}, m_dst, false, true),
            kShellOpFailed);
        QCOMPARE(readText(m_dst + QStringLiteral("/inner2/keep.txt")), QByteArray("keep"));
    }

    // Copying a file into its own folder creates "a (2).txt"; moving it into its own folder leaves
    // the tree unchanged and still reports kShellOpOk.
    void copyOntoItselfMakesACopy()
    {
        writeText(m_src + QStringLiteral("/a.txt"), "A");
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src + QStringLiteral("/a.txt")}, m_src, false, false),
                 kShellOpOk);
        QCOMPARE(tree(m_src), (QStringList{"a (2).txt=A", "a.txt=A"}));
        QCOMPARE(shellMoveOrCopy(nullptr, {m_src + QStringLiteral("/a.txt")}, m_src, false, true),
                 kShellOpOk);
        QCOMPARE(tree(m_src), (QStringList{"a (2).txt=A", "a.txt=A"}));
    }

    void recycleBin()
    {
        QTemporaryDir home;
        // Redirecting XDG_DATA_HOME makes trashed items land under home/Trash/files, the
        // freedesktop trash layout, rather than in the real user trash.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
        writeText(m_src + QStringLiteral("/a.txt"), "A");
        writeText(m_src + QStringLiteral("/dir/b.txt"), "B");
        writeText(m_dst + QStringLiteral("/outside.txt"), "keep");
        // Items are named relative to the folder, which may end in a separator; the two entries
        // "a.txt" and "dir" appear as two entries in the trash.
        QVERIFY(shellDeleteToRecycleBin(m_src + u'/', {"a.txt", "dir"}));
        QCOMPARE(tree(m_src), QStringList());
        const QStringList trashed = QDir(home.path() + QStringLiteral("/Trash/files"))
                                        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(trashed.size(), 2);
        // Only entries of the folder: names that reach elsewhere are refused.
        writeText(m_src + QStringLiteral("/c.txt"), "C");
        // "../dst/outside.txt", ".." and "" are refused and make the result false, but the valid
        // c.txt in the same call is still trashed.
        QVERIFY(!shellDeleteToRecycleBin(m_src, {"../dst/outside.txt", "..", "", "c.txt"}));
        QCOMPARE(readText(m_dst + QStringLiteral("/outside.txt")), QByteArray("keep"));
        QVERIFY(!QFileInfo::exists(m_src + QStringLiteral("/c.txt")));
        // A name that does not exist also gives false.
        QVERIFY(!shellDeleteToRecycleBin(m_src, {"never-there.txt"}));
        qunsetenv("XDG_DATA_HOME");
    }
};

// Runs without a GUI application object. The .moc include is needed because Q_OBJECT classes are
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFolderOps)
#include "test_folder_ops.moc"
