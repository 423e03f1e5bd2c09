// The add job without a window: every engine the table gives for an add, on real files,
// checked with the real "arc" and Debian's 7zz.
#include "common/isolated_environment.h"
#include "common/scripted_questions.h"
#include "core/engine/jobs/add_job.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

using namespace bc;
using namespace bc::engine;

namespace {

// Result of one external tool run, with stdout and stderr merged into one text so a failure
// message can be printed whatever channel the tool used.
struct ToolRun
{
    // Stays -1 when the tool times out, since that path returns a default ToolRun, and is set to
    // -1 when the tool crashes, so only a normal exit can ever read as 0.
    int exitCode = -1;
    QString out;
};

ToolRun runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that prompts, for example for a missing password, reads end of input at once instead
    // of waiting forever.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    // Two minutes at most; on timeout the result is {-1, ""}, which every check on exitCode == 0
    // treats as a failure.
    if (!p.waitForFinished(120000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

ToolRun sevenZip(const QStringList &args)
{
    // If 7zz is not on PATH the program name is empty, the start fails and the run reports -1.
    return runTool(QStandardPaths::findExecutable(QStringLiteral("7zz")), args);
}

ToolRun arc(const QStringList &args)
{
    // The arc binary under test is named by BC_ARC; init refuses to run any test without it.
    return runTool(qEnvironmentVariable("BC_ARC"), args);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first, so paths like docs/deep/d.txt work in one call; a failed
    // mkpath shows up as a failed open.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // True only if every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Incompressible, so that adding it takes long enough to be killed on the way.
bool writeRandomFile(const QString &path, int megabytes, quint32 seed)
{
    // For 16 megabytes this is 16777216 bytes, filled as 4194304 quint32 words; the same seed
    // gives the same bytes on every run.
    QByteArray bytes(megabytes * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                     bytes.size() / int(sizeof(quint32)));
    return writeFile(path, bytes);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file and an empty file both read as an empty array, so a comparison cannot tell
    // them apart.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList filesIn(const QString &folder)
{
    // Only plain files, hidden ones included so stray dot files count, sorted by name; subfolders
    // are not listed, and a missing folder gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The listing of the tool that reads the type: "arc" its own, 7zz every other.
ToolRun listing(const QString &archive, const QString &password = QString())
{
    // With no password the argument is a bare "-p".
    if (archive.endsWith(QLatin1String(".arc")))
        return arc({"l", archive, "-p" + password});
    return sevenZip({"l", "-p" + password, archive});
}

ToolRun tested(const QString &archive, const QString &password = QString())
{
    // "t" tests the archive; arc also gets "-y" so it answers its own prompts.
    if (archive.endsWith(QLatin1String(".arc")))
        return arc({"t", archive, "-p" + password, "-y"});
    return sevenZip({"t", "-p" + password, archive});
}

} // namespace

// Each test gets a fresh isolated tree from init and loses it in cleanup, so archives and
// leftovers of one test never reach the next.
class TestAddJob : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    QString m_src;  // a.txt, b.txt, docs/c.txt, docs/deep/d.txt
    QString m_out;  // where archives go
    QString m_work; // the private working folder

    // Builds a request over m_src; a trailing slash marks a folder entry and is removed, so
    // "docs/" becomes the folder entry "docs". The date is taken from the file or folder on disk.
    AddRequest request(const QString &type, const QString &archive, const QStringList &names)
    {
        AddRequest r;
        r.archive = archive;
        r.type = type;
        r.folder = m_src;
        r.workFolder = m_work;
        for (const QString &name : names) {
            auto entry = std::make_unique<ViewRow>();
            entry->isFolder = name.endsWith(u'/');
            entry->name = entry->isFolder ? name.chopped(1) : name;
            entry->date = QFileInfo(m_src + u'/' + entry->name).lastModified();
            r.selection.push_back(std::move(entry));
        }
        return r;
    }

    // Nothing of a run may stay in the private working folder: the list names the
    // user's files.
    QStringList listFilesLeft() const { return filesIn(m_work + "/Tmp_view"); }

private slots:
    void init()
    {
        // A new environment for every test; the previous one was dropped by cleanup.
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        m_src = m_env->filePath("src");
        m_out = m_env->filePath("out");
        // The working folder is not created here; noListFileStartsNothing puts a plain file at
        // this path.
        m_work = m_env->filePath("work");
        QVERIFY(writeFile(m_src + "/a.txt", "alpha\n"));
        QVERIFY(writeFile(m_src + "/b.txt", "beta\n"));
        QVERIFY(writeFile(m_src + "/docs/c.txt", "gamma\n"));
        QVERIFY(writeFile(m_src + "/docs/deep/d.txt", "delta\n"));
        QVERIFY(QDir().mkpath(m_out));
        // Without BC_ARC every arc() call would start an empty program name.
        QVERIFY(!qEnvironmentVariable("BC_ARC").isEmpty());
    }
    void cleanup() { m_env.reset(); }

    void addsANewArchiveByEachEngine_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("backend");
        // The expected engine is stored as an int, so the column needs no registered enum type.
        const int console = int(Backend::Console);
        const int library = int(Backend::Library);
        QTest::newRow("arc") << "arc" << QString() << console;
        QTest::newRow("arc, password") << "arc"
                                       << "secret" << console;
        // A "rar" request goes through the console engine; the row name says the result is a zip.
        QTest::newRow("rar, written as zip") << "rar" << QString() << console;
        QTest::newRow("7z") << "7z" << QString() << library;
        QTest::newRow("zip, password") << "zip"
                                       << "secret" << library;
    }
    void addsANewArchiveByEachEngine()
    {
        QFETCH(QString, type);
        QFETCH(QString, password);
        QFETCH(int, backend);
        // E.g. m_out/new.7z; the out folder must afterwards hold exactly this one file, so no work
        // file or renamed copy may stay beside it.
        const QString archive = m_out + "/new." + type;
        // One file and one folder; the listing below must show both nested files of docs, so the
        // folder is taken recursively.
        AddRequest r = request(type, archive, {"a.txt", "docs/"});
        r.password = password;
        ScriptedQuestions questions;
        AddJob job(std::move(r), questions);
        // The engine is already chosen when the job is built, before exec.
        QCOMPARE(int(job.backend()), backend);
        // Made before exec so every progress report of the run is caught.
        QSignalSpy progress(&job, &ArchiveJob::progressChanged);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QVERIFY2(questions.errors.isEmpty(), qPrintable(questions.errors.join('\n')));
        QVERIFY2(questions.notices.isEmpty(), qPrintable(questions.notices.join('\n')));
        QVERIFY(job.engineStarted());
        QVERIFY(job.errorText().isEmpty());
        QVERIFY(!progress.isEmpty());
        QCOMPARE(filesIn(m_out), QStringList{"new." + type});
        // An empty Tmp_view proves the list of the user's file names was removed after the run.
        QCOMPARE(listFilesLeft(), QStringList{});

        const ToolRun test = tested(archive, password);
        QVERIFY2(test.exitCode == 0, qPrintable(test.out));
        // A password row must also fail with a wrong password, which shows the content really is
        // protected.
        if (!password.isEmpty())
            QVERIFY(tested(archive, "wrong").exitCode != 0);
        const ToolRun list = listing(archive, password);
        for (const char *name : {"a.txt", "docs/c.txt", "docs/deep/d.txt"})
            QVERIFY2(list.out.contains(name), qPrintable(list.out));
        // The console archiver's summary is what the information window shows.
        if (job.backend() == Backend::Console) {
            // The summary names the archive the user asked for.
            QCOMPARE(job.summary().archiveName, archive);
            QVERIFY(!job.summary().outputFiles.isEmpty());
        }
    }

    void updatesAnExistingArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("arc") << "arc";
        QTest::newRow("7z") << "7z";
        QTest::newRow("zip") << "zip";
    }
    void updatesAnExistingArchive()
    {
        QFETCH(QString, type);
        const QString archive = m_out + "/old." + type;
        // The archive is first made by the tool itself with only a.txt; the extraction below
        // expects a.txt and b.txt at the top level.
        const ToolRun made = type == "arc" ? arc({"a", archive, "a.txt", "-dp" + m_src, "-y"})
                                           : sevenZip({"a", "-bd", archive, m_src + "/a.txt"});
        QVERIFY2(made.exitCode == 0, qPrintable(made.out));
        // Changed after the archive was made, so the extracted content shows whether the entry was
        // replaced.
        QVERIFY(writeFile(m_src + "/a.txt", "alpha, edited\n"));

        ScriptedQuestions questions;
        AddJob job(request(type, archive, {"a.txt", "b.txt"}), questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QVERIFY2(questions.errors.isEmpty(), qPrintable(questions.errors.join('\n')));
        QVERIFY(questions.notices.isEmpty());
        QCOMPARE(filesIn(m_out), QStringList{"old." + type});
        QVERIFY(tested(archive).exitCode == 0);

        const QString into = m_env->filePath("check");
        // Both tools extract into the fresh folder "check" beside src and out.
        const ToolRun x = type == "arc" ? arc({"x", archive, "-dp" + into, "-y"})
                                        : sevenZip({"x", "-y", "-o" + into, archive});
        QVERIFY2(x.exitCode == 0, qPrintable(x.out));
        // The edited text proves a.txt was replaced, not kept from the old archive.
        QCOMPARE(readFile(into + "/a.txt"), QByteArray("alpha, edited\n"));
        QCOMPARE(readFile(into + "/b.txt"), QByteArray("beta\n"));
    }

    void addsOneFileIntoAnArcArchive()
    {
        // Renaming inside an ".arc" archive puts a file back under its new name this way.
        const QString archive = m_out + "/one.arc";
        // a.txt goes in first and must still be there after the job adds the one file.
        QCOMPARE(arc({"a", archive, "a.txt", "-dp" + m_src, "-y"}).exitCode, 0);
        AddRequest r;
        r.archive = archive;
        r.type = "arc";
        // Only c.txt from docs is added, placed under "inner" inside the archive.
        r.oneFile = "c.txt";
        r.folder = m_src + "/docs";
        r.innerFolder = "inner";
        ScriptedQuestions questions;
        AddJob job(std::move(r), questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QVERIFY(questions.errors.isEmpty());
        const ToolRun list = arc({"l", archive});
        QVERIFY2(list.out.contains("inner/c.txt") && list.out.contains("a.txt"),
                 qPrintable(list.out));
        // d.txt lives in docs/deep; its absence shows that only the named file was taken, not its
        // folder.
        QVERIFY2(!list.out.contains("d.txt"), qPrintable(list.out));
        QCOMPARE(filesIn(m_out), QStringList{"one.arc"});
    }

    void aKillLeavesTheArchiveAsItWas_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("destroyed"); // the job goes away instead of being killed
        // Each type appears twice, e.g. "arc, killed" and "arc, destroyed".
        for (const bool destroyed : {false, true}) {
            const char *how = destroyed ? ", destroyed" : ", killed";
            QTest::addRow("arc%s", how) << "arc" << destroyed;
            QTest::addRow("rar, the user's file under the work name%s", how) << "rar" << destroyed;
            QTest::addRow("7z%s", how) << "7z" << destroyed;
        }
    }
    // A 16 MB incompressible file is added to an existing archive and the job is stopped
    // mid-write; the user's archive must then be either unchanged or whole and new.
    void aKillLeavesTheArchiveAsItWas()
    {
        QFETCH(QString, type);
        QFETCH(bool, destroyed);
        const QString archive = m_out + "/keep." + type;
        // "rar" is a zip under the user's name.
        const ToolRun made = type == "arc" ? arc({"a", archive, "a.txt", "-dp" + m_src, "-y"})
                             : type == "rar"
                                 ? sevenZip({"a", "-bd", "-tzip", archive, m_src + "/a.txt"})
                                 : sevenZip({"a", "-bd", archive, m_src + "/a.txt"});
        QVERIFY2(made.exitCode == 0, qPrintable(made.out));
        // The archive's bytes before the job, to tell afterwards whether it was replaced.
        const QByteArray before = readFile(archive);
        QVERIFY(writeRandomFile(m_src + "/big.bin", 16, 7));

        ScriptedQuestions questions;
        AddRequest r = request(type, archive, {"big.bin"});
        r.compressionIndex = 5;
        // On the heap because the destroyed rows end it with deleteLater; the QPointer turns null
        // once it is gone.
        auto *job = new AddJob(std::move(r), questions);
        QPointer<AddJob> alive(job);
        bool underWay = false;
        // Both triggers can fire many times; underWay lets only the first one stop the job.
        const auto stop = [&] {
            if (underWay)
                return;
            underWay = true;
            if (destroyed)
                job->deleteLater();
            else
                job->kill();
        };
        // Stopped once the write is surely under way: the archiver's work file is there,
        // or the library has reported progress.
        QTimer poll;
        // The job is the context object, so this connection ends once the job is destroyed.
        // "arcwork*.tmp" in the out folder is the work file the test takes as the console
        // archiver's.
        connect(&poll, &QTimer::timeout, job, [&] {
            if (!QDir(m_out).entryList({"arcwork*.tmp"}, QDir::Files | QDir::Hidden).isEmpty())
                stop();
        });
        connect(job, &ArchiveJob::progressChanged, job, [&](qint64 done, qint64) {
            // Only the library engine triggers here; the console engine is stopped by the work
            // file poll.
            if (job->backend() == Backend::Library && done > 0)
                stop();
        });
        // Polls every 5 ms.
        poll.start(5);
        QEventLoop loop;
        connect(job, &ArchiveJob::finished, &loop, &QEventLoop::quit);
        // A destroyed job may never emit finished, so its destruction also ends the wait.
        connect(job, &QObject::destroyed, &loop, &QEventLoop::quit);
        job->start();
        loop.exec();
        // Fails if the job ended before any stop was issued.
        QVERIFY(underWay);
        // On a busy machine the engine may have written the archive before the stop reached
        // it: then the archive is whole and new, and a killed job says it succeeded.
        const bool replaced = readFile(archive) != before;
        if (destroyed) {
            // deleteLater must really have deleted the job.
            QVERIFY(!alive);
        } else {
            // A killed job must say Cancelled, unless the archive was already replaced, then
            // Succeeded.
            QCOMPARE(job->outcome(), replaced ? JobOutcome::Succeeded : JobOutcome::Cancelled);
            QVERIFY(job->wasKilled());
            // Killed rows still own the job; nothing else deletes it.
            delete job;
        }
        QVERIFY2(questions.errors.isEmpty(), qPrintable(questions.errors.join('\n')));
        QVERIFY(questions.notices.isEmpty());
        // A replaced archive must pass the tool's test and hold big.bin.
        if (replaced) {
            const ToolRun tested = type == "arc" ? arc({"t", archive}) : sevenZip({"t", archive});
            QVERIFY2(tested.exitCode == 0, qPrintable(tested.out));
            const ToolRun listed = type == "arc" ? arc({"l", archive}) : sevenZip({"l", archive});
            QVERIFY2(listed.out.contains("big.bin"), qPrintable(listed.out));
        }
        // No work file may be left beside the archive.
        QCOMPARE(filesIn(m_out), QStringList{"keep." + type});
        QCOMPARE(listFilesLeft(), QStringList{});
    }

    void aFailureEndsWithItsMessage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("setup");
        // With "ERROR:" only the start of the message is checked, since the rest is the archiver's
        // own text.
        QTest::addColumn<QString>("message"); // "ERROR:" for the archiver's own line
        // True: the message must go to notices; false: to errors.
        QTest::addColumn<bool>("asNotice");   // in the middle of the window, not a box
        QTest::newRow("arc without the archive's password") << "arc"
                                                            << "locked"
                                                            << "ERROR:" << false;
        QTest::newRow("rar over a file that is no archive") << "rar"
                                                            << "not an archive"
                                                            << "ERROR:" << false;
        QTest::newRow("7z with a wrong password")
            << "7z"
            << "locked"
            << "Error opening the archive. Check that the passwords match" << true;
        QTest::newRow("7z, update of a missing archive")
            << "7z"
            << "update"
            << "Nothing to update: the archive old.7z does not exist." << true;
    }
    void aFailureEndsWithItsMessage()
    {
        QFETCH(QString, type);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QFETCH(bool, asNotice);
        const QString archive = m_out + "/old." + type;
        AddRequest r = request(type, archive, {"b.txt"});
        if (setup == "locked") {
            const ToolRun made =
                type == "arc"
                    ? arc({"a", archive, "a.txt", "-dp" + m_src, "-hpsecret", "-y"})
                    : sevenZip({"a", "-bd", "-psecret", "-mhe=on", archive, m_src + "/a.txt"});
            QVERIFY2(made.exitCode == 0, qPrintable(made.out));
            r.password = type == "arc" ? QString() : QStringLiteral("wrong");
        } else if (setup == "not an archive") {
            // A plain file under the .rar name.
            QVERIFY(writeFile(archive, "my own file, not an archive"));
        } else {
            // Update mode with no archive at all at that path.
            r.mode = AddUpdateMode::Update;
        }
        // In the update row the archive does not exist, so this is empty and must stay empty,
        // meaning no archive is created.
        const QByteArray before = readFile(archive);
        const QStringList filesBefore = filesIn(m_out);

        ScriptedQuestions questions;
        AddJob job(std::move(r), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        // The message must land in exactly one list, once, with the other list empty.
        const QStringList &told = asNotice ? questions.notices : questions.errors;
        QCOMPARE(told.size(), 1);
        QCOMPARE((asNotice ? questions.errors : questions.notices), QStringList{});
        // The job's error text is the very message shown.
        QCOMPARE(job.errorText(), told.first());
        if (message == "ERROR:")
            QVERIFY2(told.first().startsWith(message), qPrintable(told.first()));
        else
            QCOMPARE(told.first(), message);
        QCOMPARE(readFile(archive), before);
        QCOMPARE(filesIn(m_out), filesBefore);
        QCOMPARE(listFilesLeft(), QStringList{});
    }

    void noListFileStartsNothing()
    {
        // The working folder cannot hold the list: nothing runs, and the dialog may stay.
        QVERIFY(writeFile(m_work, "a file where the working folder should be"));
        ScriptedQuestions questions;
        AddJob job(request("arc", m_out + "/new.arc", {"a.txt"}), questions);
        // engineStarting must never fire, since the list could not be written.
        QSignalSpy starting(&job, &AddJob::engineStarting);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QVERIFY(!job.engineStarted());
        QCOMPARE(starting.size(), 0);
        // The message names the list path under the working folder.
        QCOMPARE(questions.errors, QStringList{"Cannot open file " + m_work + "/Tmp_view"});
        QCOMPARE(filesIn(m_out), QStringList{});
    }

    void rarIsKeptUnderTheWorkNameWhenItsNameWasTaken()
    {
        // A file that takes the user's name while the archiver runs is not ours to replace.
        const QString archive = m_out + "/x.rar";
        const QByteArray foreign("came meanwhile, keep it");
        ScriptedQuestions questions;
        AddJob job(request("rar", archive, {"a.txt", "docs/"}), questions);
        // Runs once the engine is starting, so the foreign file takes the user's name before the
        // job can rename its result onto it.
        connect(&job, &AddJob::engineStarting, &job, [&] { QVERIFY(writeFile(archive, foreign)); });
        QCOMPARE(job.exec(), JobOutcome::Failed);
        const QString kept = "The archive could not be renamed to " + archive +
                             "; it was kept as " + m_out + "/x.zip";
        QCOMPARE(questions.errors, QStringList{kept});
        QCOMPARE(job.errorText(), kept);
        // The foreign file is left untouched.
        QCOMPARE(readFile(archive), foreign);
        // The kept x.zip must be a valid archive.
        QCOMPARE(sevenZip({"t", m_out + "/x.zip"}).exitCode, 0);
        // A failed run leaves the summary without an archive name.
        QVERIFY(job.summary().archiveName.isEmpty());
    }
};

// Runs the tests under a core application, without any window.
QTEST_GUILESS_MAIN(TestAddJob)
#include "test_add_job.moc"
