// --extract-here without a window: real archives made by 7zz and the console archiver,
// extracted by the real engines beside themselves in a temporary folder.
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "core/commandline/extract_here.h"
#include "core/commandline/extract_here_plan.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::commandline;
using bc::engine::JobOutcome;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::writeTree;

// Exercises the command-line extract-here path end to end: each test builds real archives in its
// own temporary folder, runs ExtractHere on their paths with ScriptedQuestions answering in place
// of the user, then checks the per-archive results, the exit status, the folder each archive went
// to and the files written there. init gives every test a fresh QTemporaryDir and cleanup deletes
// it, so the numbered names a test expects depend only on what that test wrote. makeArchive shells
// out to 7zz, tar or the archiver named by BC_ARC, so those tools must be available. The metatype
// declaration lets ListEntryBatch serve as a QTest data column.
Q_DECLARE_METATYPE(bc::ListEntryBatch)

namespace {

// One top folder "proj" holding everything; archived with tops "proj", it is the single-top case
// whose content (kProjectContent) lands directly in the new folder rather than under a nested
// "proj".
const Tree kProject = {
    {"proj/a.txt", "alpha"},
    {"proj/sub/b.txt", "beta"},
};
// What a kProject archive should leave in its new folder once the single top folder is stripped.
const Tree kProjectContent = {{"a.txt", "alpha"}, {"sub/b.txt", "beta"}};

// Two tops, a file and a folder, so extraction has to create a folder named after the archive and
// put the whole tree inside it unchanged.
const Tree kLoose = {
    {"top.txt", "top"},
    {"docs/readme.md", "readme"},
};

// Builds a listing entry for the topFolder rows; only the path and the folder flag are set, since
// those are all the rows vary.
console::ListEntry entry(const QString &path, bool isFolder = false)
{
    console::ListEntry e;
    e.path = path;
    e.isFolder = isFolder;
    return e;
}

} // namespace

class TestExtractHere : public QObject
{
    Q_OBJECT
private:
    // Held by pointer so init can create a new folder for each test and cleanup can delete it
    // before the next one.
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_dir;

    QString path(const QString &name) const { return m_dir + u'/' + name; }

    // Makes archive `name` in the temporary folder from the folder "src" with `tree`:
    // ".arc" by the console archiver, anything else by 7zz. `switches` go to 7zz.
    bool makeArchive(const QString &name, const Tree &tree, const QString &tops,
                     const QString &switches = {})
    {
        // The source tree sits beside the archive under "src-" plus the archive name, so each
        // archive gets its own source folder and none collides with the folders the extraction
        // creates.
        const QString src = path(QStringLiteral("src-") + name);
        if (!writeTree(src, tree))
            return false;
        // The console archiver runs in the temporary folder and gets the source folder through
        // -dp; its output is discarded.
        if (name.endsWith(QLatin1String(".arc")))
            return test::runShell(m_dir, qEnvironmentVariable("BC_ARC") + " a " + name + ' ' +
                                             tops + " -dp\"" + src + "\" -y >/dev/null");
        // tar runs inside the source folder and writes the archive one level up, into the
        // temporary folder, so the stored paths start at `tops`.
        if (name.endsWith(QLatin1String(".tar.gz")) || name.endsWith(QLatin1String(".tgz")))
            return test::runShell(src, "tar czf ../" + name + ' ' + tops);
        // 7zz also runs inside the source folder so stored paths begin at `tops`; -bd turns off
        // its progress indicator.
        return test::runShell(src,
                              "7zz a -bd " + switches + " ../" + name + ' ' + tops + " >/dev/null");
    }

    Tree treeOf(const QString &name) const { return readTree(path(name)); }

private slots:
    void init()
    {
        // A new folder per test, so the "(n)" numbering in one test is not affected by another.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_dir = m_tmp->path();
    }
    void cleanup() { m_tmp.reset(); }

    // Each row gives a listing and the single top folder expected from it, or an empty string when
    // there is none. "./proj\\a.txt" still yields "proj", so leading "./" and backslashes are
    // treated as ordinary separators; a lone file, two different tops, an empty listing and
    // entries above the root all yield nothing.
    void topFolder_data()
    {
        QTest::addColumn<ListEntryBatch>("entries");
        QTest::addColumn<QString>("top");
        QTest::newRow("folder entry and files below")
            << ListEntryBatch{entry("proj", true), entry("proj/a.txt"), entry("proj/s/b")}
            << "proj";
        QTest::newRow("files below, no folder entry")
            << ListEntryBatch{entry("proj/a.txt"), entry("proj/b.txt")} << "proj";
        QTest::newRow("backslashes and ./") << ListEntryBatch{entry("./proj\\a.txt")} << "proj";
        QTest::newRow("empty folder alone") << ListEntryBatch{entry("proj", true)} << "proj";
        QTest::newRow("two tops") << ListEntryBatch{entry("proj/a"), entry("b.txt")} << "";
        QTest::newRow("one file") << ListEntryBatch{entry("a.txt")} << "";
        QTest::newRow("nothing") << ListEntryBatch{} << "";
        QTest::newRow("parent") << ListEntryBatch{entry("../x"), entry("../y")} << "";
    }
    void topFolder()
    {
        QFETCH(ListEntryBatch, entries);
        QFETCH(QString, top);
        QCOMPARE(singleTopFolder(entries), top);
    }

    void newFolderNames()
    {
        QVERIFY(writeTree(m_dir, {{"a/keep", "k"}, {"a (1)", "a file"}}));
        QVERIFY(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("a (2)"))));
        QString error;
        QCOMPARE(makeNewFolder(m_dir, QStringLiteral("a"), &error), path(QStringLiteral("a (3)")));
        QCOMPARE(makeNewFolder(m_dir, QStringLiteral("b"), &error), path(QStringLiteral("b")));
        QVERIFY(QDir(path(QStringLiteral("a (3)"))).isEmpty());
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));
        // folderNameFor removes only the last extension of an ordinary name ("a.b.zip" gives
        // "a.b"), but removes a whole compressed-tar ending, in any case ("a.TBZ2" gives "a"), and
        // keeps a name that has no extension.
        QCOMPARE(folderNameFor(QStringLiteral("/x/a.b.zip")), QStringLiteral("a.b"));
        QCOMPARE(folderNameFor(QStringLiteral("/x/a.tar.gz")), QStringLiteral("a"));
        QCOMPARE(folderNameFor(QStringLiteral("/x/a.TBZ2")), QStringLiteral("a"));
        QCOMPARE(folderNameFor(QStringLiteral("/x/noext")), QStringLiteral("noext"));
    }

    // Columns: the archive to create, its source tree, the tops handed to the archiver, the folder
    // expected beside the archive and the tree expected inside it. A single top folder is renamed
    // after the archive ("release.zip" holding "proj" gives "release" containing a.txt), while a
    // single file still gets a folder of its own ("one").
    void extractsBesideArchive_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<Tree>("tree");
        QTest::addColumn<QString>("tops");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<Tree>("expected");
        QTest::newRow("7z, one top folder of the same name") << "proj.7z" << kProject << "proj"
                                                             << "proj" << kProjectContent;
        QTest::newRow("zip, one top folder of another name") << "release.zip" << kProject << "proj"
                                                             << "release" << kProjectContent;
        QTest::newRow("arc, one top folder") << "proj.arc" << kProject << "proj"
                                             << "proj" << kProjectContent;
        QTest::newRow("7z, several tops") << "loose.7z" << kLoose << "top.txt docs"
                                          << "loose" << kLoose;
        QTest::newRow("arc, several tops") << "loose.arc" << kLoose << "top.txt docs"
                                           << "loose" << kLoose;
        // Compressed tars give the tar's tree, in a folder without the tar ending.
        QTest::newRow("tar.gz, several tops") << "loose.tar.gz" << kLoose << "top.txt docs"
                                              << "loose" << kLoose;
        QTest::newRow("tgz, one top folder of another name") << "release.tgz" << kProject << "proj"
                                                             << "release" << kProjectContent;
        QTest::newRow("7z, one file") << "one.7z" << Tree{{"x.txt", "x"}} << "x.txt"
                                      << "one" << Tree{{"x.txt", "x"}};
    }
    void extractsBesideArchive()
    {
        QFETCH(QString, archive);
        QFETCH(Tree, tree);
        QFETCH(QString, tops);
        QFETCH(QString, folder);
        QFETCH(Tree, expected);
        // Archive creation has to succeed first, otherwise the checks below would fail for the
        // wrong reason.
        QVERIFY(makeArchive(archive, tree, tops));
        ScriptedQuestions questions;
        // Built with questions only; the cancel test below passes a second argument that receives
        // each job.
        ExtractHere runner(questions);
        const QList<ExtractHereResult> results = runner.run({path(archive)});
        // One result per archive passed in; an exit status of 0 here means every archive succeeded
        // and no error was reported to the questions object.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().outcome, JobOutcome::Succeeded);
        QCOMPARE(results.first().folder, path(folder));
        QCOMPARE(treeOf(folder), expected);
        QCOMPARE(ExtractHere::exitStatus(results), 0);
        QCOMPARE(questions.errors, QStringList());
    }

    // What is there already is never merged into nor overwritten.
    void existingNamesKept()
    {
        // "proj" already exists as a folder with a user file and "proj (1)" exists as a file, so
        // the extraction has to go to "proj (2)" and leave both untouched, without asking any
        // conflict question.
        QVERIFY(makeArchive(QStringLiteral("proj.7z"), kProject, QStringLiteral("proj")));
        QVERIFY(writeTree(path(QStringLiteral("proj")), {{"a.txt", "mine"}}));
        QVERIFY(writeTree(m_dir, {{"proj (1)", "a file of that name"}}));
        ScriptedQuestions questions;
        ExtractHere runner(questions);
        const auto results = runner.run({path(QStringLiteral("proj.7z"))});
        QCOMPARE(results.first().outcome, JobOutcome::Succeeded);
        QCOMPARE(results.first().folder, path(QStringLiteral("proj (2)")));
        QCOMPARE(treeOf(QStringLiteral("proj (2)")), kProjectContent);
        QCOMPARE(treeOf(QStringLiteral("proj")), (Tree{{"a.txt", "mine"}}));
        QCOMPARE(questions.conflictAsks, QStringList());
    }

    // A damaged archive fails with a message and no folder left behind; the others are
    // still extracted and the exit status tells.
    void damagedArchiveAmongOthers()
    {
        // good.7z succeeds; cut.7z is cut to half its size; crc.zip is stored uncompressed (-mx0)
        // so its payload appears as raw bytes in the file; missing.7z is never created; good.arc
        // succeeds after the others.
        QVERIFY(makeArchive(QStringLiteral("good.7z"), kLoose, QStringLiteral("top.txt docs")));
        QVERIFY(makeArchive(QStringLiteral("cut.7z"), kLoose, QStringLiteral("top.txt docs")));
        const Tree payload{{"data.txt", QByteArray(4000, 'Q')}};
        QVERIFY(makeArchive(QStringLiteral("crc.zip"), payload, QStringLiteral("data.txt"),
                            QStringLiteral("-mx0")));
        QVERIFY(makeArchive(QStringLiteral("good.arc"), kProject, QStringLiteral("proj")));
        // Halving the size removes the end of the archive, so the 7z engine cannot read it.
        QVERIFY(QFile::resize(path(QStringLiteral("cut.7z")),
                              QFileInfo(path(QStringLiteral("cut.7z"))).size() / 2));
        {
            QFile zip(path(QStringLiteral("crc.zip")));
            QVERIFY(zip.open(QIODevice::ReadWrite));
            QByteArray bytes = zip.readAll();
            // The first run of 100 'Q' bytes lies inside the stored payload of 4000 'Q's; changing
            // the byte 50 past its start leaves the zip structure intact but makes the data
            // disagree with its checksum. at > 0 also fails the test when the run is missing
            // (indexOf returns -1).
            const qsizetype at = bytes.indexOf(QByteArray(100, 'Q'));
            QVERIFY(at > 0);
            bytes[at + 50] = 'R';
            QVERIFY(zip.seek(0));
            QCOMPARE(zip.write(bytes), bytes.size());
        }
        ScriptedQuestions questions;
        ExtractHere runner(questions);
        const auto results =
            runner.run({path(QStringLiteral("good.7z")), path(QStringLiteral("cut.7z")),
                        path(QStringLiteral("crc.zip")), path(QStringLiteral("missing.7z")),
                        path(QStringLiteral("good.arc"))});
        // Results come back in the order the archives were given, and one failure is enough for
        // exit status 1.
        QCOMPARE(results.size(), 5);
        QCOMPARE(results.at(0).outcome, JobOutcome::Succeeded);
        QCOMPARE(results.at(1).outcome, JobOutcome::Failed);
        QCOMPARE(results.at(2).outcome, JobOutcome::Failed);
        QCOMPARE(results.at(3).outcome, JobOutcome::Failed);
        QCOMPARE(results.at(4).outcome, JobOutcome::Succeeded);
        QCOMPARE(ExtractHere::exitStatus(results), 1);
        QCOMPARE(treeOf(QStringLiteral("good")), kLoose);
        // "good" is taken by then: the second good archive gets the next name.
        QCOMPARE(results.at(4).folder, path(QStringLiteral("good (1)")));
        QCOMPARE(treeOf(QStringLiteral("good (1)")), kProjectContent);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("cut"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("crc"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("missing"))));
        // At least one error per failed archive; the joined messages are printed if the check
        // fails.
        QVERIFY2(questions.errors.size() >= 3, qPrintable(questions.errors.join(u'\n')));
    }

    // Names encrypted too: the listing asks once, the extraction uses that answer.
    void passwordAskedOnce()
    {
        // -mhe=on encrypts the headers too, so even the listing that decides on the top folder
        // needs the password.
        QVERIFY(makeArchive(QStringLiteral("secret.7z"), kLoose, QStringLiteral("top.txt docs"),
                            QStringLiteral("-psesame -mhe=on")));
        ScriptedQuestions questions;
        questions.passwords.push_back(QStringLiteral("sesame"));
        ExtractHere runner(questions);
        const auto results = runner.run({path(QStringLiteral("secret.7z"))});
        QCOMPARE(results.first().outcome, JobOutcome::Succeeded);
        // The password is asked exactly once, although listing and extraction both need it.
        QCOMPARE(questions.passwordAsks.size(), 1);
        QCOMPARE(treeOf(QStringLiteral("secret")), kLoose);
    }

    void passwordDeclinedDoesNotStopTheRest()
    {
        QVERIFY(makeArchive(QStringLiteral("secret.7z"), kLoose, QStringLiteral("top.txt docs"),
                            QStringLiteral("-psesame -mhe=on")));
        QVERIFY(makeArchive(QStringLiteral("open.7z"), kLoose, QStringLiteral("top.txt docs")));
        // The declined archive ends as Cancelled, not Failed, and no "secret" folder remains; the
        // next archive still runs and succeeds.
        ScriptedQuestions questions; // no password scripted: the question is cancelled
        ExtractHere runner(questions);
        const auto results =
            runner.run({path(QStringLiteral("secret.7z")), path(QStringLiteral("open.7z"))});
        QCOMPARE(results.at(0).outcome, JobOutcome::Cancelled);
        QCOMPARE(results.at(1).outcome, JobOutcome::Succeeded);
        QCOMPARE(ExtractHere::exitStatus(results), 1);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("secret"))));
    }

    // The window's progress dialog runs the jobs; its cancel stops this archive and the rest.
    void cancelStopsTheRest()
    {
        QVERIFY(makeArchive(QStringLiteral("a.7z"), kLoose, QStringLiteral("top.txt docs")));
        QVERIFY(makeArchive(QStringLiteral("b.7z"), kLoose, QStringLiteral("top.txt docs")));
        ScriptedQuestions questions;
        QStringList shown;
        // The callback receives each job in place of the window's progress dialog; starting and
        // then killing it acts as a user cancel during the first archive.
        ExtractHere runner(questions, [&shown](engine::ArchiveJob &job, const QString &archive) {
            shown << QFileInfo(archive).fileName();
            job.start();
            job.kill();
        });
        const auto results =
            runner.run({path(QStringLiteral("a.7z")), path(QStringLiteral("b.7z"))});
        // Only a.7z reached the callback, so after the cancel b.7z is never started, yet it still
        // gets a Cancelled result, and neither folder remains.
        QCOMPARE(shown, QStringList{"a.7z"});
        QCOMPARE(results.at(0).outcome, JobOutcome::Cancelled);
        QCOMPARE(results.at(1).outcome, JobOutcome::Cancelled);
        QCOMPARE(ExtractHere::exitStatus(results), 1);
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("a"))));
        QVERIFY(!QFileInfo::exists(path(QStringLiteral("b"))));
    }

    // Hostile entries (a climbing name, an absolute one, a link out and a file through
    // it): the extract job's path safety keeps everything inside the new folder.
    void hostileEntriesStayInside_data()
    {
        // Rows hold raw archive bytes built in memory: a zip with a climbing name, an absolute
        // name and an ordinary file, and a tar whose link "out" points two levels up, followed by
        // a file written through that link.
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("zip") << "evil.zip"
                             << sevenzip::testing::makeStoredZip(
                                    {{QStringLiteral("../evil.txt"), "evil"},
                                     {QStringLiteral("/abs.txt"), "abs"},
                                     {QStringLiteral("ok.txt"), "ok"}});
        sevenzip::testing::TarBuilder tar;
        tar.addSymlink(QStringLiteral("out"), QStringLiteral("../.."));
        tar.addFile(QStringLiteral("out/pwn.txt"), "pwn");
        tar.addFile(QStringLiteral("ok.txt"), "ok");
        QTest::newRow("tar") << "evil.tar" << tar.finish();
    }
    void hostileEntriesStayInside()
    {
        QFETCH(QString, archive);
        QFETCH(QByteArray, bytes);
        // The archive sits in "sub" so that anything escaping the new folder by one or two levels
        // lands where the listings below would notice it.
        QVERIFY(sevenzip::testing::writeFile(path(QStringLiteral("sub/") + archive), bytes));
        ScriptedQuestions questions;
        ExtractHere runner(questions);
        const auto results = runner.run({path(QStringLiteral("sub/") + archive)});
        // Only the result count is checked; whether the job reports success is left open, and the
        // test asserts only where files end up.
        QCOMPARE(results.size(), 1);
        // The temporary folder must still hold nothing but "sub", so nothing escaped upwards or to
        // an absolute path.
        QCOMPARE(QDir(m_dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"sub"});
        // Beside the archive only the new "evil" folder may appear; hidden and system entries are
        // listed too so that a stray link or dotfile is caught.
        QStringList beside =
            QDir(path(QStringLiteral("sub")))
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        beside.sort();
        QCOMPARE(beside, (QStringList{"evil", archive}));
        const Tree inside = treeOf(QStringLiteral("sub/evil"));
        // out/pwn.txt may exist only if "out" is a real folder rather than the planted link, so
        // the file cannot have been written through it.
        QVERIFY(!inside.contains(QStringLiteral("out/pwn.txt")) ||
                !QFileInfo(path(QStringLiteral("sub/evil/out"))).isSymLink());
        // The ordinary entry is still extracted despite the hostile ones next to it.
        QCOMPARE(inside.value(QStringLiteral("ok.txt")), QByteArray("ok"));
    }
};

// Runs the tests with a core application and no GUI, matching --extract-here used without a
// window.
QTEST_GUILESS_MAIN(TestExtractHere)
#include "test_extract_here.moc"
