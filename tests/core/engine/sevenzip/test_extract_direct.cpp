// The library writing straight into a destination that already holds files: what meets
// the user's entries goes to the side folder, nothing is written through a link, and a
// stopped run takes back what it made.
#include "common/file_size_limit.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "core/engine/pathsafety/dir_handle.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/workers/library_extract_thread.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace bc;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

namespace {

struct Run
{
    QStringList events;
    QStringList skips;
    bool ended = false;
};

} // namespace

class TestExtractDirect : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dest;
    QString m_aside;
    QString m_sentinel;

    QString path(const QString &name) const { return m_tmp->filePath(name); }

    // Runs the thread into m_dest with m_aside as the side folder (without `direct`, into
    // m_dest as a folder of its own).
    Run extract(const QString &archive, bool replaceFiles = false, bool direct = true)
    {
        Run run;
        LibraryExtractThread thread(
            archive, std::nullopt, {}, m_dest,
            {QStringLiteral("no archive"), QStringLiteral("failed"), QStringLiteral("skipped")});
        if (direct)
            thread.setConflictFolder(m_aside, replaceFiles);
        connect(&thread, &LibraryExtractThread::failed, this,
                [&run](const QString &text) { run.events << QStringLiteral("failed ") + text; });
        connect(&thread, &LibraryExtractThread::skipped, this, [&run](const QString &text) {
            run.events << QStringLiteral("skipped");
            run.skips << text;
        });
        connect(&thread, &LibraryExtractThread::extracted, this,
                [&run] { run.events << QStringLiteral("extracted"); });
        connect(&thread, &QThread::finished, this, [&run] { run.ended = true; });
        thread.start();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(run.ended, 60000); }();
        return run;
    }

    Tree destinationWithoutSideFolder() const
    {
        Tree tree = readTree(m_dest);
        const QString prefix = QFileInfo(m_aside).fileName() + u'/';
        for (auto it = tree.begin(); it != tree.end();)
            it = it.key().startsWith(prefix) ? tree.erase(it) : std::next(it);
        return tree;
    }

private slots:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_dest = path(QStringLiteral("dest"));
        m_aside = m_dest + QStringLiteral("/.stage");
        m_sentinel = path(QStringLiteral("sentinel"));
        QVERIFY(writeTree(m_sentinel, {{"keep.txt", "keep"}}));
        QVERIFY(QDir().mkpath(m_aside));
    }
    void cleanup() { m_tmp.reset(); }

    void whatMeetsTheUsersEntriesGoesAside()
    {
        // The user's file, a link to a folder elsewhere, and a file where the archive has
        // a folder.
        QVERIFY(writeTree(m_dest, {{"a.txt", "mine"}, {"f", "a file"}}));
        QVERIFY(QFile::link(m_sentinel, m_dest + QStringLiteral("/lnk")));
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("a.txt"), "archive a");
        tar.addFile(QStringLiteral("lnk/pwn.txt"), "through the link");
        tar.addFile(QStringLiteral("f/x.txt"), "x");
        tar.addFile(QStringLiteral("new/y.txt"), "y");
        tar.addFile(QStringLiteral("new/y.txt"), "y again"); // the same run's own: replaced
        tar.addSymlink(QStringLiteral("s"), QStringLiteral("new/y.txt"));
        // Leads out through the user's link: refused, wherever it would go.
        tar.addSymlink(QStringLiteral("esc"), QStringLiteral("lnk/keep.txt"));
        tar.addFile(QStringLiteral("../evil.txt"), "evil");
        QVERIFY(writeTree(m_tmp->path(), {{"t.tar", tar.finish()}}));

        const Run run = extract(path(QStringLiteral("t.tar")));
        QCOMPARE(run.events, (QStringList{"skipped", "extracted"}));
        QVERIFY2(run.skips.first().contains(QLatin1String("esc")), qPrintable(run.skips.first()));
        QVERIFY2(run.skips.first().contains(QLatin1String("../evil.txt")),
                 qPrintable(run.skips.first()));

        QCOMPARE(readTree(m_sentinel), Tree({{"keep.txt", "keep"}}));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("evil.txt"))));
        // What met nothing is in place; the user's entries are untouched.
        QCOMPARE(
            destinationWithoutSideFolder(),
            Tree({{"a.txt", "mine"}, {"f", "a file"}, {"new/y.txt", "y again"}, {"s", "y again"}}));
        QVERIFY(QFileInfo(m_dest + QStringLiteral("/lnk")).isSymLink());
        QCOMPARE(QFileInfo(m_dest + QStringLiteral("/s")).symLinkTarget(),
                 m_dest + QStringLiteral("/new/y.txt"));
        // The rest waits for the merge.
        QCOMPARE(
            readTree(m_aside),
            Tree({{"a.txt", "archive a"}, {"lnk/pwn.txt", "through the link"}, {"f/x.txt", "x"}}));
    }

    void replacedFilesChangeOnlyOnceTheRunIsComplete_data()
    {
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("complete") << false;
        QTest::newRow("failed") << true;
    }
    void replacedFilesChangeOnlyOnceTheRunIsComplete()
    {
        QFETCH(bool, diskFull);
        // The user's file, a link to a file elsewhere, a folder where the archive has a file.
        QVERIFY(writeTree(m_dest,
                          {{"a.txt", "mine"}, {"d/inner.txt", "inner"}, {"old/x.txt", "mine x"}}));
        QVERIFY(QFile::link(m_sentinel + QStringLiteral("/keep.txt"),
                            m_dest + QStringLiteral("/victim.txt")));
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("a.txt"), "first a");
        tar.addFile(QStringLiteral("a.txt"), "archive a"); // the later one wins
        tar.addFile(QStringLiteral("victim.txt"), "archive victim");
        tar.addFile(QStringLiteral("d"), "archive d");
        tar.addHardlink(QStringLiteral("copy.txt"), QStringLiteral("a.txt"));
        // Into folders the user had, new names and taken ones alike.
        tar.addFile(QStringLiteral("old/x.txt"), "archive x");
        tar.addFile(QStringLiteral("old/new.txt"), "new");
        tar.addFile(QStringLiteral("fresh.txt"), "fresh");
        // A link of the same name as a file: the link is made last and stays.
        tar.addSymlink(QStringLiteral("both.txt"), QStringLiteral("a.txt"));
        tar.addFile(QStringLiteral("both.txt"), "file");
        if (diskFull)
            tar.addFile(QStringLiteral("big.bin"), QByteArray(3 << 20, 'b'));
        QVERIFY(writeTree(m_tmp->path(), {{"t.tar", tar.finish()}}));
        const Tree before = destinationWithoutSideFolder();

        Run run;
        {
            test::FileSizeLimit limit(1000000);
            QVERIFY(limit.isValid());
            run = extract(path(QStringLiteral("t.tar")), true);
        }
        QCOMPARE(readTree(m_sentinel), Tree({{"keep.txt", "keep"}}));
        if (diskFull) {
            // Nothing of the user's changed, and no temporary file is left.
            QCOMPARE(run.events.size(), 1);
            QVERIFY2(run.events.first().startsWith(QLatin1String("failed ")),
                     qPrintable(run.events.first()));
            QCOMPARE(destinationWithoutSideFolder(), before);
            QVERIFY(QFileInfo(m_dest + QStringLiteral("/victim.txt")).isSymLink());
            return;
        }
        QCOMPARE(run.events, QStringList{"extracted"});
        // Replaced by a rename: the link itself gave way, not what it points to.
        QCOMPARE(destinationWithoutSideFolder(), Tree({{"a.txt", "archive a"},
                                                       {"both.txt", "archive a"},
                                                       {"copy.txt", "archive a"},
                                                       {"d/inner.txt", "inner"},
                                                       {"fresh.txt", "fresh"},
                                                       {"old/new.txt", "new"},
                                                       {"old/x.txt", "archive x"},
                                                       {"victim.txt", "archive victim"}}));
        QVERIFY(!QFileInfo(m_dest + QStringLiteral("/victim.txt")).isSymLink());
        QVERIFY(QFileInfo(m_dest + QStringLiteral("/both.txt")).isSymLink());
        // A folder is never replaced by a file: that one waits for the merge.
        QCOMPARE(readTree(m_aside), Tree({{"d", "archive d"}}));
    }

    void aLaterFileOfTheSameNameWinsWithoutLinks()
    {
        // No link in the archive: the files written beside the user's are committed in the
        // order written, with no index of their names.
        QVERIFY(writeTree(m_dest, {{"a.txt", "mine"}, {"d/inner.txt", "inner"}}));
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("a.txt"), "first a");
        tar.addFile(QStringLiteral("d"), "first d");
        tar.addFile(QStringLiteral("a.txt"), "second a");
        tar.addFile(QStringLiteral("d"), "second d");
        QVERIFY(writeTree(m_tmp->path(), {{"t.tar", tar.finish()}}));

        const Run run = extract(path(QStringLiteral("t.tar")), true);
        QCOMPARE(run.events, QStringList{"extracted"});
        QCOMPARE(destinationWithoutSideFolder(),
                 Tree({{"a.txt", "second a"}, {"d/inner.txt", "inner"}}));
        // The user's folder stays; the later file waits for the merge, and no temporary
        // file is left anywhere.
        QCOMPARE(readTree(m_aside), Tree({{"d", "second d"}}));
        QCOMPARE(QDir(m_dest).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{".stage", "a.txt", "d"}));
    }

    void foldersKeepTheirOwnersTimesAndModes_data()
    {
        QTest::addColumn<bool>("replaceFiles");
        QTest::newRow("written in place") << false;
        QTest::newRow("written beside, then renamed") << true;
    }
    void foldersKeepTheirOwnersTimesAndModes()
    {
        QFETCH(bool, replaceFiles);
        // A folder the run made takes the archive's time and mode, the user's keeps its.
        QVERIFY(writeTree(m_dest, {{"old/keep.txt", "k"}}));
        QVERIFY(::chmod(QFile::encodeName(m_dest + QStringLiteral("/old")).constData(), 0755) == 0);
        QVERIFY(writeTree(path(QStringLiteral("src")),
                          {{"old/in.txt", "in"}, {"made/file.txt", "file"}}));
        const QString made = path(QStringLiteral("src/made"));
        QVERIFY(::chmod(QFile::encodeName(made + QStringLiteral("/file.txt")).constData(), 0640) ==
                0);
        QVERIFY(::chmod(QFile::encodeName(made).constData(), 0750) == 0);
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("src/old/in.txt"))).constData(),
                        0604) == 0);
        QVERIFY(::chmod(QFile::encodeName(path(QStringLiteral("src/old"))).constData(), 0700) == 0);
        QVERIFY(test::runShell(path(QStringLiteral("src")),
                               QStringLiteral("touch -d '2001-02-03 04:05:06' made/file.txt made "
                                              "old/in.txt old && 7zz a -bd ../t.7z old made "
                                              ">/dev/null")));

        const Run run = extract(path(QStringLiteral("t.7z")), replaceFiles);
        QCOMPARE(run.events, QStringList{"extracted"});
        QCOMPARE(destinationWithoutSideFolder(),
                 Tree({{"old/keep.txt", "k"}, {"old/in.txt", "in"}, {"made/file.txt", "file"}}));
        const QDateTime archived =
            QDateTime::fromString(QStringLiteral("2001-02-03T04:05:06"), Qt::ISODate);
        const QFileInfo file(m_dest + QStringLiteral("/made/file.txt"));
        const QFileInfo madeFolder(m_dest + QStringLiteral("/made"));
        QCOMPARE(file.lastModified(), archived);
        QCOMPARE(madeFolder.lastModified(), archived);
        const mode_t umask = pathsafety::currentUmask();
        const auto modeOf = [](const QString &p) {
            struct stat st
            {};
            return ::stat(QFile::encodeName(p).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        };
        QCOMPARE(modeOf(file.filePath()), int((0640 & ~umask) | 0600));
        QCOMPARE(modeOf(madeFolder.filePath()), int((0750 & ~umask) | 0700));
        // A file into the user's folder takes the archive's, whichever way it was written.
        const QString inUsers = m_dest + QStringLiteral("/old/in.txt");
        QCOMPARE(QFileInfo(inUsers).lastModified(), archived);
        QCOMPARE(modeOf(inUsers), int((0604 & ~umask) | 0600));
        // The user's folder keeps its mode, and its time is not the archive's.
        QCOMPARE(modeOf(m_dest + QStringLiteral("/old")), 0755);
        QVERIFY(QFileInfo(m_dest + QStringLiteral("/old")).lastModified() != archived);
    }

    void aFolderWrittenIntoStaysARealFolder_data()
    {
        // Entries: "path=data" a file, "path>target" a link, "path=>target" a hard link;
        // "@" in a target stands for the sentinel folder outside. The folders written into
        // are held open between entries: a later entry of the same name must not turn one
        // into a way out, nor its files into a file.
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("expected"); // "path=data", below the destination
        QTest::addColumn<bool>("direct");
        const QList<std::tuple<const char *, QStringList, QStringList>> rows = {
            {"link over the folder", {"d/a.txt=a", "d>@", "d/b.txt=b"}, {"d/a.txt=a", "d/b.txt=b"}},
            {"relative link over a deeper folder",
             {"d/e/a.txt=a", "d/e>../../../sentinel", "d/e/b.txt=b", "d/f.txt=f"},
             {"d/e/a.txt=a", "d/e/b.txt=b", "d/f.txt=f"}},
            {"link over the parent, then a sibling",
             {"d/e/a.txt=a", "d>@", "d/g/b.txt=b", "d/e/c.txt=c"},
             {"d/e/a.txt=a", "d/g/b.txt=b", "d/e/c.txt=c"}},
            {"file over the folder",
             {"d/a.txt=a", "d=a file", "d/b.txt=b"},
             {"d/a.txt=a", "d/b.txt=b"}},
            {"hard link over the folder",
             {"d/a.txt=a", "d=>d/a.txt", "d/b.txt=b"},
             {"d/a.txt=a", "d/b.txt=b"}},
            {"link, then files through it",
             {"top.txt=t", "l>@", "l/in.txt=in", "d/x.txt=x"},
             {"top.txt=t", "d/x.txt=x", "l/in.txt=in"}},
        };
        for (const auto &[name, entries, expected] : rows) {
            QTest::addRow("%s, new folder", name) << entries << expected << false;
            QTest::addRow("%s, into a destination", name) << entries << expected << true;
        }
    }
    void aFolderWrittenIntoStaysARealFolder()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, expected);
        QFETCH(bool, direct);
        sevenzip::testing::TarBuilder tar;
        for (QString entry : std::as_const(entries)) {
            entry.replace(u'@', m_sentinel);
            if (const qsizetype hard = entry.indexOf(QLatin1String("=>")); hard > 0)
                tar.addHardlink(entry.left(hard), entry.mid(hard + 2));
            else if (const qsizetype eq = entry.indexOf(u'='); eq > 0)
                tar.addFile(entry.left(eq), entry.mid(eq + 1).toUtf8());
            else
                tar.addSymlink(entry.section(u'>', 0, 0), entry.section(u'>', 1));
        }
        QVERIFY(writeTree(m_tmp->path(), {{"t.tar", tar.finish()}}));

        const Run run = extract(path(QStringLiteral("t.tar")), false, direct);
        // Into a new folder the entries that met a folder are told; into a destination
        // they may wait below the side folder for the merge instead.
        QVERIFY(!run.events.isEmpty());
        QCOMPARE(run.events.last(), QStringLiteral("extracted"));
        if (!direct)
            QCOMPARE(run.events, (QStringList{"skipped", "extracted"}));
        QCOMPARE(readTree(m_sentinel), Tree({{"keep.txt", "keep"}}));
        Tree wanted;
        for (const QString &entry : std::as_const(expected))
            wanted.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1).toUtf8());
        QCOMPARE(destinationWithoutSideFolder(), wanted);
        for (const QString &folder : {QStringLiteral("d"), QStringLiteral("d/e")}) {
            const QFileInfo info(m_dest + u'/' + folder);
            QVERIFY2(!info.exists() || (info.isDir() && !info.isSymLink()), qPrintable(folder));
        }
    }

    void aFailedRunTakesBackWhatItMade()
    {
        QVERIFY(writeTree(m_dest, {{"keep.txt", "mine"}, {"one.txt", "mine too"}}));
        const Tree before = destinationWithoutSideFolder();
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("new/two.txt"), "two");
        tar.addFile(QStringLiteral("one.txt"), "archive one");
        tar.addFile(QStringLiteral("new/deeper/three.txt"), QByteArray(3 << 20, 't'));
        tar.addFile(QStringLiteral("four.txt"), "four");
        QVERIFY(writeTree(m_tmp->path(), {{"t.tar", tar.finish()}}));

        Run run;
        {
            // The third file meets a full disk, after two were written.
            test::FileSizeLimit limit(1000000);
            QVERIFY(limit.isValid());
            run = extract(path(QStringLiteral("t.tar")));
        }
        QCOMPARE(run.events.size(), 1);
        QVERIFY2(run.events.first().startsWith(QLatin1String("failed ")) &&
                     run.events.first().contains(QLatin1String("three.txt")),
                 qPrintable(run.events.first()));
        // The files and folders it made are gone, the user's are as they were.
        QCOMPARE(destinationWithoutSideFolder(), before);
    }
};

QTEST_GUILESS_MAIN(TestExtractDirect)
#include "test_extract_direct.moc"
