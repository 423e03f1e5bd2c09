// The extract job without a window: both engines (the real console archiver and the real
// 7z.so) on real archives in temporary folders, questions answered from a script.
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "core/browse/selection.h"
#include "core/engine/jobs/extract_job.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/settings/strings.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::engine;
using test::readTree;
using test::Tree;
using test::writeTree;

namespace {

// Drives ExtractJob without a window against both engines: the console archiver named by BC_ARC
// for .arc, and the library for .7z and .zip, as wholeArchive checks through backend(). init
// writes kSource under src in a fresh temporary folder. Each test packs what it needs from there,
// runs a job built by request or selectionRequest with scripted answers, and compares the
// resulting trees. Many tests snapshot the whole temporary folder beforehand and compare it
// afterwards, so any leftover staging or half-made folder fails them. kSource is what full-path
// extraction gives; kFlat is the same four files with their folders dropped.
const Tree kSource = {
    {"a.txt", "hello"},
    {"docs/readme.md", "readme text"},
    {"docs/b.txt", "b text"},
    {"docs/deep/x.bin", "x"},
};

const Tree kFlat = {
    {"a.txt", "hello"}, {"readme.md", "readme text"}, {"b.txt", "b text"}, {"x.bin", "x"}};

// Only the suffix decides the engine in these tests.
bool isConsole(const QString &archive)
{
    return archive.endsWith(QLatin1String(".arc"));
}

} // namespace

class TestExtractJob : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    // The path of m_tmp, cached by init so helpers can build paths by plain concatenation.
    QString m_dir;

    QString dest() const { return m_dir + QStringLiteral("/out"); }
    // name may hold subfolders, e.g. "src/a.txt".
    QString path(const QString &name) const { return m_dir + u'/' + name; }

    // Makes `name` (".7z", ".zip" by 7zz, ".arc" by the console archiver) of the folder
    // "src", holding the tops given.
    bool makeArchive(const QString &name, const QString &password = {},
                     const QString &tops = QStringLiteral("a.txt docs"))
    {
        // The console archiver runs in the temporary folder with -dp pointing at src, so entries
        // are stored relative to src. 7zz instead runs inside src and writes ../name. tops is
        // pasted unquoted, so "a.txt docs" becomes two arguments.
        if (isConsole(name)) {
            // An empty password adds no switch, giving an unencrypted archive.
            const QString pw = password.isEmpty() ? QString() : QStringLiteral(" -hp") + password;
            return test::runShell(m_dir, qEnvironmentVariable("BC_ARC") + " a " + name + ' ' +
                                             tops + " -dp\"$PWD/src\"" + pw + " -y >/dev/null");
        }
        const QString pw = password.isEmpty() ? QString() : QStringLiteral(" -p") + password;
        return test::runShell(m_dir + QStringLiteral("/src"),
                              "7zz a -bd ../" + name + ' ' + tops + pw + " >/dev/null");
    }

    ExtractRequest request(const QString &archive) const
    {
        ExtractRequest r;
        r.archive = path(archive);
        r.destination = dest();
        // Overwrite is the default, so a prefilled destination raises no conflict question unless
        // a test switches to Query.
        r.overwrite = OverwriteMode::Overwrite;
        return r;
    }

    // The selection as the window hands it: library paths and the archiver's list file.
    ExtractRequest selectionRequest(const QString &archive, const QStringList &names) const
    {
        ExtractRequest r = request(archive);
        // Only names are set on the rows. They feed makeListFile, whose result becomes
        // consoleNames, while selection carries the same names for the library.
        OwningList<ViewRow> rows;
        for (const QString &name : names) {
            auto row = std::make_unique<ViewRow>();
            row->name = name;
            rows.push_back(std::move(row));
        }
        r.selection = names;
        // The list file lies in the temporary folder, not in dest(), so it never shows up in
        // readTree(dest()).
        r.consoleNames = makeListFile(rows, QString(), path(QStringLiteral("sel.lst")));
        return r;
    }

    // Rows for both engines.
    static void engineRows()
    {
        // Shared by the data functions of tests that run once per engine: s.7z for the library,
        // s.arc for the console archiver.
        QTest::addColumn<QString>("archive");
        QTest::newRow("library") << "s.7z";
        QTest::newRow("console") << "s.arc";
    }

private slots:
    void init()
    {
        // Remade for each test, so every test starts with nothing but src.
        m_tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid());
        m_dir = m_tmp->path();
        QVERIFY(writeTree(m_dir + QStringLiteral("/src"), kSource));
    }

    void cleanup() { m_tmp.reset(); }

    void wholeArchive_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("pathMode");
        QTest::addColumn<Tree>("expected");
        // 3 archive types × 2 destination states × 2 path modes gives 12 rows.
        for (const char *archive : {"s.7z", "s.zip", "s.arc"}) {
            for (bool existing : {false, true}) {
                const QByteArray row = QByteArray(archive) + (existing ? " existing" : " new");
                QTest::newRow((row + " full path").constData())
                    << archive << existing << int(PathMode::FullPath) << kSource;
                QTest::newRow((row + " without path").constData())
                    << archive << existing << int(PathMode::WithoutPath) << kFlat;
            }
        }
    }
    void wholeArchive()
    {
        QFETCH(QString, archive);
        QFETCH(bool, existing);
        QFETCH(int, pathMode);
        QFETCH(Tree, expected);
        QVERIFY(makeArchive(archive));
        if (existing) {
            // A file already in the destination must survive, so it is added to the expected tree
            // too.
            QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}}));
            expected.insert(QStringLiteral("keep.txt"), "mine");
        }
        ScriptedQuestions questions;
        ExtractRequest r = request(archive);
        r.pathMode = PathMode(pathMode);
        // Trailing separators are added on purpose: job.destination() must still report plain
        // dest().
        r.destination = dest() + QStringLiteral("//");
        ExtractJob job(r, questions);
        QCOMPARE(job.backend(), isConsole(archive) ? Backend::Console : Backend::Library);
        QSignalSpy progress(&job, &ArchiveJob::progressChanged);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // Exactly the archive's files: no staging folder is left behind.
        QCOMPARE(readTree(dest()), expected);
        QCOMPARE(job.destination(), dest());
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
        QVERIFY(questions.passwordAsks.isEmpty());
        // At least one progress report is required, from either engine.
        QVERIFY(!progress.isEmpty());
        // What the information window shows.
        QVERIFY(!job.summary().outputFiles.isEmpty());
        QVERIFY(!job.summary().outputSize.isEmpty());
    }

    void selectedEntriesFromAnInnerFolder_data() { engineRows(); }
    void selectedEntriesFromAnInnerFolder()
    {
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        ScriptedQuestions questions;
        ExtractRequest r = selectionRequest(
            archive, {QStringLiteral("docs/readme.md"), QStringLiteral("docs/deep/*")});
        // With innerFolder "docs", the "docs/" prefix is cut from the extracted paths, giving
        // readme.md and deep/x.bin.
        r.innerFolder = QStringLiteral("docs");
        ExtractJob job(r, questions);
        // Asks for the selection's size; only the library run is held to a single sizeChanged
        // report below.
        job.setSelectionSizeShown(true);
        QSignalSpy sizes(&job, &ArchiveJob::sizeChanged);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(readTree(dest()), Tree({{"readme.md", "readme text"}, {"deep/x.bin", "x"}}));
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
        if (!isConsole(archive)) {
            // The selection's unpacked total: 11 + 1 bytes.
            QCOMPARE(sizes.size(), 1);
            QVERIFY2(sizes.first().first().toString().startsWith(QLatin1String("12 ")),
                     qPrintable(sizes.first().first().toString()));
        }
    }

    void oneNameForTheArchiver_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "two words.txt";
        // A quote inside must not end the argument and split the name in two.
        QTest::newRow("quotes") << "say \"hi\" -o-.txt";
    }
    void oneNameForTheArchiver()
    {
        // Viewing one entry of an ".arc": the archiver gets the name itself, no list file.
        QFETCH(QString, name);
        QVERIFY(writeTree(m_dir + QStringLiteral("/src"), {{name, "one"}, {"other.txt", "no"}}));
        // The name goes in as its own argument without a shell, so blanks and quotes reach the
        // archiver intact.
        QStringList arguments{"a", "n.arc", name, "other.txt", "-dp" + m_dir + "/src", "-y"};
        QVERIFY(test::runProgram(m_dir, qEnvironmentVariable("BC_ARC"), arguments));
        ScriptedQuestions questions;
        ExtractRequest r = request(QStringLiteral("n.arc"));
        // consoleNames holds the entry name itself rather than the path of a list file.
        r.consoleNames = name;
        r.merge = false;
        ExtractJob job(r, questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // Only the named entry comes out. other.txt staying behind shows the name was not split at
        // a blank or a quote.
        QCOMPARE(readTree(dest()), Tree({{name, "one"}}));
        QVERIFY(questions.errors.isEmpty());
    }

    void singleStreamsAreExtractedWhole()
    {
        // The window shows a ".gz" with its one entry selected.
        QVERIFY(test::runShell(m_dir, QStringLiteral("gzip -c src/a.txt > a.txt.gz")));
        ScriptedQuestions questions;
        ExtractRequest r = request(QStringLiteral("a.txt.gz"));
        // A made-up selection that must be ignored: extractsSelection reports false, and the whole
        // stream comes out as a.txt.
        r.selection = {QStringLiteral("anything")};
        ExtractJob job(r, questions);
        QVERIFY(!job.extractsSelection());
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(readTree(dest()), Tree({{"a.txt", "hello"}}));
    }

    void passwordAskedAndAnswered_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("given");
        QTest::addColumn<QList<QString>>("answers");
        QTest::addColumn<int>("asks");
        // Per archive: no password given, a wrong one given, or a wrong answer followed by the
        // right one, expecting 1, 1 and 2 asks.
        for (const char *archive : {"e.7z", "e.arc"}) {
            const QByteArray a(archive);
            QTest::newRow((a + " none given").constData())
                << archive << QString() << QList<QString>{"secret"} << 1;
            QTest::newRow((a + " wrong given").constData())
                << archive << "nope" << QList<QString>{"secret"} << 1;
            QTest::newRow((a + " wrong answer, then the right one").constData())
                << archive << QString() << QList<QString>{"nope", "secret"} << 2;
        }
    }
    void passwordAskedAndAnswered()
    {
        QFETCH(QString, archive);
        QFETCH(QString, given);
        QFETCH(QList<QString>, answers);
        QFETCH(int, asks);
        QVERIFY(makeArchive(archive, QStringLiteral("secret")));
        // keep.txt is already in the destination, so the comparison below shows a stopped attempt
        // removed nothing and left nothing of its own.
        QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}}));
        ScriptedQuestions questions;
        for (const QString &answer : answers)
            questions.passwords.push_back(answer);
        ExtractRequest r = request(archive);
        r.password = given;
        ExtractJob job(r, questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // QStringList(asks, path) holds asks copies of the archive path; the "wrong answer, then
        // the right one" row expects the path twice.
        QCOMPARE(questions.passwordAsks, QStringList(asks, path(archive)));
        // The job keeps the password that finally worked.
        QCOMPARE(job.password(), QStringLiteral("secret"));
        Tree expected = kSource;
        expected.insert(QStringLiteral("keep.txt"), "mine");
        // Nothing of a stopped attempt is left over.
        QCOMPARE(readTree(dest()), expected);
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
    }

    void passwordQuestionCancelledLeavesDestination_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("existing");
        for (const char *archive : {"e.7z", "e.arc"}) {
            for (const char *given : {"", "wrong"}) {
                for (bool existing : {true, false}) {
                    // *given is true only for the non-empty "wrong", which names the row.
                    const QByteArray row = QByteArray(archive) + (*given ? " wrong" : " none") +
                                           (existing ? " existing" : " new");
                    QTest::newRow(row.constData()) << archive << given << existing;
                }
            }
        }
    }
    void passwordQuestionCancelledLeavesDestination()
    {
        QFETCH(QString, archive);
        QFETCH(QString, given);
        QFETCH(bool, existing);
        QVERIFY(makeArchive(archive, QStringLiteral("secret")));
        // A new destination two levels below dest(), so the checks below show that neither level,
        // nor dest() itself, stays after cancelling.
        const QString target = existing ? dest() : dest() + QStringLiteral("/new/deeper");
        if (existing)
            QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}}));
        const Tree before = readTree(m_dir);
        ScriptedQuestions questions; // the password question is cancelled
        ExtractRequest r = request(archive);
        r.password = given;
        r.destination = target;
        ExtractJob job(r, questions);
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        // Asked exactly once, whether no password or a wrong one was given.
        QCOMPARE(questions.passwordAsks, QStringList{path(archive)});
        QCOMPARE(readTree(m_dir), before);
        QVERIFY(!existing || QFileInfo(dest()).isDir());
        QVERIFY(existing || !QFileInfo::exists(dest()));
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
    }

    void killLeavesDestinationAsItWas_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("existing");
        for (const char *archive : {"big.7z", "big.arc"}) {
            const QByteArray a(archive);
            QTest::newRow((a + " existing").constData()) << archive << true << true;
            QTest::newRow((a + " new").constData()) << archive << true << false;
            // The scratch row turns merge off; there dest() does not exist beforehand.
            QTest::newRow((a + " scratch folder").constData()) << archive << false << false;
        }
    }
    void killLeavesDestinationAsItWas()
    {
        QFETCH(QString, archive);
        QFETCH(bool, merge);
        QFETCH(bool, existing);
        // Large enough that the kill comes long before the end.
        QVERIFY(test::runShell(m_dir + QStringLiteral("/src"),
                               QStringLiteral("head -c 150000000 /dev/zero > zeros.bin")));
        QVERIFY(makeArchive(archive, {}, QStringLiteral("a.txt zeros.bin")));
        // Removed once packed, so the 150,000,000-byte file exists only inside the archive and
        // stays out of the before/after snapshot.
        QVERIFY(QFile::remove(m_dir + QStringLiteral("/src/zeros.bin")));
        // A file of the archive's name too: it is replaced only once the run is complete.
        if (existing)
            QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}, {"a.txt", "mine too"}}));
        const Tree before = readTree(m_dir);
        ScriptedQuestions questions;
        ExtractRequest r = request(archive);
        r.merge = merge;
        // The scratch flag is on exactly when merge is off.
        r.scratchDestination = !merge;
        ExtractJob job(r, questions);
        // The kill comes while the engine works: once the library has written bytes, at
        // the archiver's first report (it writes this archive in a few milliseconds).
        const bool console = job.backend() == Backend::Console;
        connect(&job, &ArchiveJob::progressChanged, &job, [&job, console](qint64 done) {
            if (done > 0 || console)
                job.kill();
        });
        // A current-file report kills the job too, so whichever signal comes first stops it.
        connect(&job, &ArchiveJob::fileChanged, &job, [&job] { job.kill(); });
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        QVERIFY(job.wasKilled());
        QCOMPARE(readTree(m_dir), before);
        // dest() may remain only in the existing rows; the new and scratch rows must leave no
        // folder.
        QCOMPARE(QFileInfo::exists(dest()), existing);
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
    }

    void killedJobIsDestroyedWhileItRuns_data() { engineRows(); }
    void killedJobIsDestroyedWhileItRuns()
    {
        // The window may go while an extraction runs: the workers stop, the staging
        // folder and the folder made for the destination go.
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        const Tree before = readTree(m_dir);
        ScriptedQuestions questions;
        {
            // The job is destroyed at the closing brace while isRunning still holds. Its
            // destruction must stop the work and remove what it made, which the snapshot
            // comparison checks.
            ExtractJob job(request(archive), questions);
            job.start();
            QVERIFY(job.isRunning());
        }
        QCOMPARE(readTree(m_dir), before);
    }

    void queryAsksPerConflict_data() { engineRows(); }
    void queryAsksPerConflict()
    {
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        QVERIFY(writeTree(dest(), {{"a.txt", "old"}, {"docs/b.txt", "old b"}}));
        ScriptedQuestions questions;
        // Two conflicts arise, for a.txt and docs/b.txt. The answers are used in the order asked:
        // the first overwrites, the second skips.
        questions.conflicts = {{ConflictChoice::Overwrite, false}, {ConflictChoice::Skip, false}};
        ExtractRequest r = request(archive);
        r.overwrite = OverwriteMode::Query;
        ExtractJob job(r, questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(questions.conflictAsks.size(), 2);
        const Tree after = readTree(dest());
        // One answer replaced its file, the other kept the old one.
        const bool aFirst = questions.conflictAsks.first().endsWith(QLatin1String("a.txt"));
        QCOMPARE(after.value("a.txt"), aFirst ? QByteArray("hello") : QByteArray("old"));
        QCOMPARE(after.value("docs/b.txt"), aFirst ? QByteArray("old b") : QByteArray("b text"));
    }

    void noArchive_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QStringList>("notices");
        // The library tells it in the middle of the window, the archiver in a box.
        QTest::newRow("library") << "junk.7z" << QStringList()
                                 << QStringList{strings().strlFileNoArchive};
        QTest::newRow("console") << "junk.arc"
                                 << QStringList{"File junk.arc not archive or damaged"}
                                 << QStringList();
    }
    void noArchive()
    {
        QFETCH(QString, archive);
        QFETCH(QStringList, errors);
        QFETCH(QStringList, notices);
        // 5000 'j' bytes carry no archive signature; the extension alone picks the engine.
        QVERIFY(writeTree(m_dir, {{archive, QByteArray(5000, 'j')}}));
        const Tree before = readTree(m_dir);
        ScriptedQuestions questions;
        ExtractJob job(request(archive), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(questions.errors, errors);
        QCOMPARE(questions.notices, notices);
        // errorText is the first message shown, whether it went out as an error or as a notice.
        QCOMPARE(job.errorText(), (errors + notices).first());
        QVERIFY(questions.passwordAsks.isEmpty());
        QCOMPARE(readTree(m_dir), before);
    }

    void damagedArchive_data() { engineRows(); }
    void damagedArchive()
    {
        QFETCH(QString, archive);
        // Random bytes barely compress, so the archive is about 300,000 bytes long and the seek
        // below stays inside it.
        QVERIFY(test::runShell(m_dir + QStringLiteral("/src"),
                               QStringLiteral("head -c 300000 /dev/urandom > r.bin")));
        QVERIFY(makeArchive(archive, {}, QStringLiteral("r.bin")));
        QFile file(path(archive));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Inside the packed data, past the signature and the headers at the start.
        QVERIFY(file.seek(150000));
        QVERIFY(file.write(QByteArray(64, '\x5a')) == 64);
        file.close();
        // keep.txt together with the snapshot shows the failed run removed nothing and merged
        // nothing.
        QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}}));
        const Tree before = readTree(m_dir);
        ScriptedQuestions questions;
        ExtractJob job(request(archive), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(readTree(m_dir), before);
        QVERIFY(questions.passwordAsks.isEmpty());
        // The only entry is the broken one: nothing to merge, and it is named.
        QCOMPARE(questions.errors.size(), 1);
        QVERIFY2(questions.errors.first().startsWith(QLatin1String("Extraction failed: ")) &&
                     questions.errors.first().contains(QLatin1String("r.bin")),
                 qPrintable(questions.errors.first()));
        QVERIFY(questions.notices.isEmpty());
    }

    void damagedEntryLeavesTheSoundOnes_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("switches");
        QTest::addColumn<bool>("existing");
        for (bool existing : {false, true}) {
            const QByteArray where = existing ? " into a folder with files" : " into a new folder";
            // Stored, so the entry's bytes can be found; the 7z is not solid, so the other
            // entries stay decodable.
            QTest::newRow(("7z" + where).constData()) << "d.7z"
                                                      << "-mx0 -ms=off" << existing;
            QTest::newRow(("zip" + where).constData()) << "d.zip"
                                                       << "-mx0" << existing;
            // Through the console archiver: it goes on past the broken entry.
            QTest::newRow(("arc" + where).constData()) << "d.arc"
                                                       << "-m0" << existing;
        }
    }
    void damagedEntryLeavesTheSoundOnes()
    {
        QFETCH(QString, archive);
        QFETCH(QString, switches);
        QFETCH(bool, existing);
        Tree files;
        // Twelve files, f01.txt to f12.txt, each "body of <name>" plus 200 copies of a letter that
        // differs per file. The first 200 bytes of each are therefore unique and can be found in a
        // stored archive.
        for (int i = 1; i <= 12; ++i) {
            const QString name = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
            files.insert(name,
                         QByteArray("body of ") + name.toLatin1() + QByteArray(200, char('a' + i)));
        }
        // The console archiver packs small files into one shared block, whose damage fails
        // them all; a file of a block's size has a run of its own.
        if (isConsole(archive))
            files[QStringLiteral("f07.txt")].append(QByteArray(4 << 20, 'z'));
        QVERIFY(writeTree(m_dir + QStringLiteral("/twelve"), files));
        // The console command packs '*' from inside twelve with -dp; the 7zz command packs "."
        // with the row's switches. Both write the archive beside the folder.
        const QString pack = isConsole(archive)
                                 ? qEnvironmentVariable("BC_ARC") + " a ../" + archive +
                                       " '*' -dp\"$PWD\" " + switches + " -y >/dev/null"
                                 : "7zz a -bd " + switches + " ../" + archive + " . >/dev/null";
        QVERIFY(test::runShell(m_dir + QStringLiteral("/twelve"), pack));
        QFile file(path(archive));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // The first 200 bytes of f07.txt locate its stored data; at > 0 shows the switches really
        // stored it uncompressed.
        const qsizetype at = bytes.indexOf(files.value(QStringLiteral("f07.txt")).left(200));
        QVERIFY(at > 0);
        // The byte 100 bytes into f07's data is XORed with 0x55, which changes it whatever its
        // value, breaking only that entry.
        bytes[at + 100] = char(bytes.at(at + 100) ^ 0x55);
        QVERIFY(file.seek(0) && file.write(bytes) == bytes.size());
        file.close();

        Tree expected = files;
        // f07.txt must be missing; the other eleven must come out as packed.
        expected.remove(QStringLiteral("f07.txt"));
        if (existing) {
            // The user's own file stays; an older copy of a sound entry is overwritten.
            QVERIFY(writeTree(dest(), {{"keep.txt", "mine"}, {"f01.txt", "old"}}));
            expected.insert(QStringLiteral("keep.txt"), "mine");
        }
        ScriptedQuestions questions;
        ExtractJob job(request(archive), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        // Eleven files as they were packed, the broken one absent, no staging folder left.
        QCOMPARE(readTree(dest()), expected);
        QCOMPARE(questions.errors.size(), 1);
        const QString message = questions.errors.first();
        QVERIFY2(message.startsWith(QLatin1String("Extraction failed: ")) &&
                     message.contains(QLatin1String("f07.txt")),
                 qPrintable(message));
        // The message may name only the broken entry; no sound file name, keep.txt included, may
        // appear in it.
        for (const QString &sound : expected.keys())
            QVERIFY2(!message.contains(sound), qPrintable(message));
        QCOMPARE(job.errorText(), message);
        QVERIFY(questions.notices.isEmpty() && questions.passwordAsks.isEmpty());
    }

    void libraryTellsSizeAndCurrentFile_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QStringList>("names");
        // kSource.keys() is every path in the archive, so any of them may be reported during a
        // whole extraction.
        QTest::newRow("whole archive") << QStringList() << kSource.keys();
        QTest::newRow("selection")
            << QStringList{"docs/*"}
            << QStringList{"docs/readme.md", "docs/b.txt", "docs/deep/x.bin"};
    }
    void libraryTellsSizeAndCurrentFile()
    {
        QFETCH(QStringList, selection);
        QFETCH(QStringList, names);
        QVERIFY(makeArchive(QStringLiteral("s.7z")));
        ScriptedQuestions questions;
        ExtractJob job(selection.isEmpty() ? request(QStringLiteral("s.7z"))
                                           : selectionRequest(QStringLiteral("s.7z"), selection),
                       questions);
        job.setSelectionSizeShown(true);
        QSignalSpy sizes(&job, &ArchiveJob::sizeChanged);
        QSignalSpy files(&job, &ArchiveJob::fileChanged);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // The unpacked total, as the information window shows it afterwards.
        QCOMPARE(sizes.size(), 1);
        // The single size report must equal the text the summary gives afterwards.
        QCOMPARE(sizes.first().first().toString(), job.summary().outputSize);
        QVERIFY(!files.isEmpty());
        for (const QList<QVariant> &file : std::as_const(files))
            QVERIFY2(names.contains(file.first().toString()), qPrintable(file.first().toString()));
    }

    void refusedEntriesAreToldButTheRestIsKept()
    {
        // A hand-built tar holding one plain entry and one whose name climbs out of the
        // destination with "..".
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("good.txt"), "good");
        tar.addFile(QStringLiteral("../evil.txt"), "evil");
        QVERIFY(writeTree(m_dir, {{"t.tar", tar.finish()}}));
        ScriptedQuestions questions;
        ExtractJob job(request(QStringLiteral("t.tar")), questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(readTree(dest()), Tree({{"good.txt", "good"}}));
        // m_dir is the parent of dest(), where "../evil.txt" would have landed.
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/evil.txt")));
        // The refusal is told once as a notice, and the job still succeeds with the good entry.
        QCOMPARE(questions.notices.size(), 1);
        QVERIFY2(questions.notices.first().startsWith(
                     QLatin1String("Some entries were not extracted: ")),
                 qPrintable(questions.notices.first()));
    }

    void destinationThatCannotBeWritten()
    {
        QVERIFY(makeArchive(QStringLiteral("s.7z")));
        ScriptedQuestions questions;
        ExtractRequest r = request(QStringLiteral("s.7z"));
        // src/a.txt is a file, so no folder can be made below it.
        r.destination = m_dir + QStringLiteral("/src/a.txt/out");
        const Tree before = readTree(m_dir);
        ExtractJob job(r, questions);
        // prepareDestination reports the failure on its own, before exec; exec then fails with a
        // single error and leaves the tree as it was.
        QVERIFY(!job.prepareDestination());
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(questions.errors, QStringList{"Folder is read-only or no right"});
        QCOMPARE(readTree(m_dir), before);
    }

    void straightIntoAFolderWithTheInnerFolderLifted_data() { engineRows(); }
    void straightIntoAFolderWithTheInnerFolderLifted()
    {
        // Dragging out of the archive folder "docs": no staging, no merge.
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        ScriptedQuestions questions;
        ExtractRequest r = selectionRequest(
            archive, {QStringLiteral("docs/readme.md"), QStringLiteral("docs/deep/*")});
        // Merge off with a scratch destination: the entries go straight to dest(), with the inner
        // folder "docs" cut off as in selectedEntriesFromAnInnerFolder.
        r.merge = false;
        r.scratchDestination = true;
        r.innerFolder = QStringLiteral("docs");
        ExtractJob job(r, questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(readTree(dest()), Tree({{"readme.md", "readme text"}, {"deep/x.bin", "x"}}));
    }
};

QTEST_GUILESS_MAIN(TestExtractJob)
#include "test_extract_job.moc"
