/*
 * Runs LibraryAddThread through adds that must fail, and checks that each ends once with the
 * expected outcome and message. Each must also leave the output folder, and any existing archive,
 * byte for byte as before. init gives every slot a fresh isolated environment with old.txt and
 * new.txt in src and an empty out folder. make7zz builds reference archives from old.txt with the
 * 7zz tool, and runAdd runs an add and collects its end signal, outcome, message and count. The
 * cases cover unfit passwords, non-archives, unknown types, updating a missing archive, unreadable
 * or unsuitable sources, unsupported encryption, blocked or locked folders, and stops.
 */
#include "add_test_support.h"
#include "common/tree_fixture.h"

#include <QDeadlineTimer>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bc;
using namespace bc::test;
using bc::sevenzip::testing::readFile;
using bc::sevenzip::testing::run7zz;
using Outcome = LibraryAddThread::Outcome;

namespace {

// The exact message expected whenever an existing archive cannot be opened: a wrong password, a
// missing one, or a file that is not an archive at all.
const QString kOpenError =
    QStringLiteral("Error opening the archive. Check that the passwords match");

} // namespace

class TestLibraryAddFailures : public QObject
{
    Q_OBJECT
private:
    // Recreated in init and released in cleanup, so every slot starts from fresh src and out
    // folders.
    std::unique_ptr<IsolatedEnvironment> env;
    QString src, out;

    // Shorthand for addParams with src as the source folder and the archive placed inside out.
    LibraryAddParams params(const QString &type, const QList<EntryRow> &selection,
                            const QString &archiveName)
    {
        return addParams(type, selection, src, out + '/' + archiveName);
    }

    // Packs old.txt from src into archive with 7zz (-bd without progress output, -y answering
    // yes), plus extra options such as a password. It is true only when 7zz exits with 0.
    bool make7zz(const QString &archive, const QStringList &options)
    {
        return run7zz(QStringList{"a", "-bd", "-y"} + options + QStringList{archive, "old.txt"},
                      src)
                   .exitCode == 0;
    }

    // The end every failure shares: one end signal (the job waits for it), the folder
    // holding nothing but what it held before.
    void expectEnd(const AddRun &run, Outcome outcome, const QStringList &before)
    {
        QVERIFY(run.ended);
        QCOMPARE(run.outcome, outcome);
        // An endCount of exactly 1 rules out a second end signal from the same run.
        QCOMPARE(run.endCount, 1);
        QCOMPARE(folderEntries(out), before);
    }

private slots:
    void initTestCase()
    {
        // A write into a pipe whose reader has gone must come back as EPIPE, not end the
        // test process.
        std::signal(SIGPIPE, SIG_IGN);
    }

    void init()
    {
        env = std::make_unique<IsolatedEnvironment>();
        QVERIFY(env->isValid());
        src = env->filePath("src");
        out = env->filePath("out");
        QVERIFY(writeTree(src, {{"old.txt", "old"}, {"new.txt", "new"}}));
        QVERIFY(QDir().mkpath(out));
    }
    void cleanup() { env.reset(); }

    // Each row pairs 7zz options for the existing archive with the password handed to the add. "-p
    // secret" sets a password with two leading blanks, so a plain secret must not open it.
    // "-mhe=on" also encrypts the names, and "-mem=AES256" selects AES for zip.
    void aPasswordThatDoesNotFitLeavesTheArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("password");
        QTest::newRow("7z data, wrong") << "7z" << QStringList{"-psecret"} << "wrong";
        QTest::newRow("7z data, none") << "7z" << QStringList{"-psecret"} << "";
        QTest::newRow("7z data, trimmed") << "7z" << QStringList{"-p  secret"} << "secret";
        QTest::newRow("7z names, wrong") << "7z" << QStringList{"-psecret", "-mhe=on"} << "wrong";
        QTest::newRow("7z names, none") << "7z" << QStringList{"-psecret", "-mhe=on"} << "";
        QTest::newRow("zip ZipCrypto, wrong") << "zip" << QStringList{"-psecret"} << "wrong";
        QTest::newRow("zip AES, wrong")
            << "zip" << QStringList{"-psecret", "-mem=AES256"} << "wrong";
    }
    void aPasswordThatDoesNotFitLeavesTheArchive()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, options);
        QFETCH(QString, password);
        const QString archive = out + "/arch." + type;
        QVERIFY(make7zz(archive, options));
        // The bytes are read before the add, so the final compare proves the failed add did not
        // touch the file.
        const QByteArray bytes = readFile(archive);
        LibraryAddParams p = params(type, {{"new.txt", false, {}}}, "arch." + type);
        p.password = password;
        const AddRun run = runAdd(std::move(p));
        expectEnd(run, Outcome::OpenFailed, {"arch." + type});
        QCOMPARE(run.message, kOpenError);
        QCOMPARE(readFile(archive), bytes);
    }

    // A plain text file at the archive path must count as an open failure and keep its content,
    // instead of being replaced by a new archive.
    void notAnArchiveAtThePath()
    {
        QVERIFY(writeTree(out, {{"arch.7z", "plain text, not an archive"}}));
        const AddRun run = runAdd(params("7z", {{"new.txt", false, {}}}, "arch.7z"));
        expectEnd(run, Outcome::OpenFailed, {"arch.7z"});
        QCOMPARE(run.message, kOpenError);
        QCOMPARE(readFile(out + "/arch.7z"), QByteArray("plain text, not an archive"));
    }

    // rar and arc get the same UnknownType end as a name no format matches, with no file created
    // in out.
    void noWritableFormatForTheType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("rar") << "rar";
        QTest::newRow("arc") << "arc";
        QTest::newRow("unknown") << "nosuchtype";
    }
    void noWritableFormatForTheType()
    {
        QFETCH(QString, type);
        const AddRun run = runAdd(params(type, {{"new.txt", false, {}}}, "arch"));
        expectEnd(run, Outcome::UnknownType, {});
        QCOMPARE(run.message, QStringLiteral("Archive format error"));
    }

    void updateOfANewArchiveCreatesNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("update") << int(AddUpdateMode::Update);
        QTest::newRow("sync") << int(AddUpdateMode::Sync);
    }
    // Update and Sync only refresh entries an archive already has. With no archive at the path,
    // the add must end with NothingToUpdate, create nothing, and name the archive in its message.
    void updateOfANewArchiveCreatesNothing()
    {
        QFETCH(int, mode);
        LibraryAddParams p = params("7z", {{"new.txt", false, {}}}, "arch.7z");
        p.mode = AddUpdateMode(mode);
        const AddRun run = runAdd(std::move(p));
        expectEnd(run, Outcome::NothingToUpdate, {});
        QVERIFY(run.message.contains("arch.7z"));
    }

    // Rows cover creating a new archive and replacing an existing one, in several types, while one
    // selected source does not exist.
    void aSourceThatCannotBeReadStopsTheWrite_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("type");
        QTest::newRow("new 7z") << false << "7z";
        QTest::newRow("existing 7z") << true << "7z";
        QTest::newRow("existing zip") << true << "zip";
        QTest::newRow("new tar") << false << "tar";
    }
    void aSourceThatCannotBeReadStopsTheWrite()
    {
        QFETCH(bool, existing);
        QFETCH(QString, type);
        const QString archive = out + "/arch." + type;
        if (existing)
            QVERIFY(make7zz(archive, {}));
        const QByteArray bytes = readFile(archive);
        const AddRun run =
            runAdd(params(type, {{"new.txt", false, {}}, {"gone.txt", false, {}}}, "arch." + type));
        expectEnd(run, Outcome::Failed, existing ? QStringList{"arch." + type} : QStringList{});
        QVERIFY2(run.message.startsWith("The archive was not written: ") &&
                     run.message.contains(src + "/gone.txt"),
                 qPrintable(run.message));
        QCOMPARE(readFile(archive), bytes);
    }

    // gzip, xz and bzip2 are expected to refuse two files or a folder with one fixed message,
    // creating nothing.
    void oneFileFormatsTakeOneFile_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<EntryRow>>("selection");
        QTest::newRow("gzip, two files")
            << "gzip" << QList<EntryRow>{{"new.txt", false, {}}, {"old.txt", false, {}}};
        QTest::newRow("xz, a folder") << "xz" << QList<EntryRow>{{"dir", true, {}}};
        QTest::newRow("bzip2, two files")
            << "bzip2" << QList<EntryRow>{{"new.txt", false, {}}, {"old.txt", false, {}}};
    }
    void oneFileFormatsTakeOneFile()
    {
        QFETCH(QString, type);
        QFETCH(QList<EntryRow>, selection);
        // dir gets real content, so the refusal comes from the format and not from a missing
        // source.
        QVERIFY(writeTree(src, {{"dir/inside.txt", "inside"}}));
        const AddRun run = runAdd(params(type, selection, "arch"));
        expectEnd(run, Outcome::Failed, {});
        QCOMPARE(run.message,
                 "The archive was not written: the " + type + " format holds one file only.");
    }

    void aPasswordForAFormatWithoutEncryption_data()
    {
        QTest::addColumn<QString>("type");
        QTest::newRow("tar") << "tar";
        QTest::newRow("wim") << "wim";
        QTest::newRow("gzip") << "gzip";
    }
    void aPasswordForAFormatWithoutEncryption()
    {
        // Writing the files unencrypted would pass for the protection the user asked for.
        QFETCH(QString, type);
        // The archive name has no extension, so the type supplies it. The run must fail with a
        // message mentioning "cannot encrypt", and nothing may be written.
        LibraryAddParams p = params(type, {{"new.txt", false, {}}}, "arch");
        p.password = "secret";
        const AddRun run = runAdd(std::move(p));
        expectEnd(run, Outcome::Failed, {});
        QVERIFY2(run.message.startsWith("The archive was not written: ") &&
                     run.message.contains("cannot encrypt"),
                 qPrintable(run.message));
    }

    void aFolderThatCannotTakeTheArchive()
    {
        // "blocker" is a file, so no archive can be created below it.
        QVERIFY(writeTree(out, {{"blocker", "x"}}));
        // The archive path runs through blocker, a plain file, so the archive cannot be created.
        // The message names that path, and only blocker stays in out.
        LibraryAddParams p = params("7z", {{"new.txt", false, {}}}, "blocker/arch.7z");
        const AddRun run = runAdd(std::move(p));
        expectEnd(run, Outcome::Failed, {"blocker"});
        QVERIFY2(run.message.startsWith("The archive was not written: ") &&
                     run.message.contains("blocker/arch.7z"),
                 qPrintable(run.message));
    }

    void permissionsRefuseTheWrite_data()
    {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only folder of the archive") << true;
        QTest::newRow("unreadable source file") << false;
    }
    // Either out is made read-only (owner read and search only), so the archive cannot be replaced
    // there, or new.txt loses all permissions, so it cannot be read. The message must name the
    // archive or the locked file accordingly.
    void permissionsRefuseTheWrite()
    {
        QFETCH(bool, readOnlyFolder);
        // The superuser ignores file modes, so the add would not fail and the case is skipped.
        if (::geteuid() == 0)
            QSKIP("permissions do not bind the superuser");
        const QString archive = out + "/arch.7z";
        QVERIFY(make7zz(archive, {}));
        const QByteArray bytes = readFile(archive);
        const QString locked = readOnlyFolder ? out : src + "/new.txt";
        const QFileDevice::Permissions was = QFile::permissions(locked);
        QVERIFY(QFile::setPermissions(locked, readOnlyFolder
                                                  ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                  : QFileDevice::Permissions()));
        const AddRun run = runAdd(params("7z", {{"new.txt", false, {}}}, "arch.7z"));
        // Permissions are restored before any check. A failing QVERIFY returns at once and would
        // otherwise leave a locked folder for cleanup to remove.
        QFile::setPermissions(locked, was);
        expectEnd(run, Outcome::Failed, {"arch.7z"});
        QVERIFY2(run.message.startsWith("The archive was not written: ") &&
                     run.message.contains(readOnlyFolder ? archive : locked),
                 qPrintable(run.message));
        QCOMPARE(readFile(archive), bytes);
    }

    void aStopBeforeTheStart_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new archive") << false;
        QTest::newRow("existing archive") << true;
    }
    // A kill flag that is already true when the run starts must end with Stopped and an empty
    // message, creating nothing and keeping an existing archive as it was.
    void aStopBeforeTheStart()
    {
        QFETCH(bool, existing);
        const QString archive = out + "/arch.7z";
        if (existing)
            QVERIFY(make7zz(archive, {}));
        const QByteArray bytes = readFile(archive);
        const AddRun run = runAdd(params("7z", {{"new.txt", false, {}}}, "arch.7z"),
                                  std::make_shared<std::atomic<bool>>(true));
        expectEnd(run, Outcome::Stopped, existing ? QStringList{"arch.7z"} : QStringList{});
        QCOMPARE(run.message, QString());
        QCOMPARE(readFile(archive), bytes);
    }

    void aStopWhileWriting()
    {
        // The library reads a named pipe as one of the files: while it waits for data, the
        // write is surely under way. The stop comes then, before the data. (The 7z handler
        // stores a file of size 0 without reading it; zip reads it.)
        const QString type = QStringLiteral("zip");
        const QString archive = out + "/arch." + type;
        QVERIFY(make7zz(archive, {}));
        const QByteArray bytes = readFile(archive);
        const QString pipe = src + "/pipe";
        // The pipe is readable and writable by the owner only. It must open for writing before the
        // library can read any data from it.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // Shared with the add; the callback below sets it once the library holds the pipe open.
        auto kill = std::make_shared<std::atomic<bool>>(false);
        bool reached = false;
        ssize_t written = 0;
        int writeError = 0;
        const AddRun run =
            runAdd(params(type, {{"new.txt", false, {}}, {"pipe", false, {}}}, "arch." + type),
                   kill, [&](const QThread *thread) {
                       // Opening the writing end succeeds once the library holds the reading end.
                       QDeadlineTimer guard(60000);
                       int fd = -1;
                       // Polls until the pipe opens, the add's thread finishes, or 60 s pass. With
                       // O_NONBLOCK, opening the writing end fails at once while no reader holds
                       // the pipe, instead of blocking the loop.
                       while (fd < 0 && !guard.hasExpired() && !thread->isFinished()) {
                           fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                           if (fd < 0)
                               QThread::msleep(5);
                       }
                       // The pipe never got a reader, so reached stays false and the QVERIFY after
                       // the run fails.
                       if (fd < 0)
                           return;
                       reached = true;
                       // The stop is raised before any data is written, so it arrives while the
                       // library still waits on the pipe.
                       kill->store(true);
                       const QByteArray data(4096, 'p');
                       written = ::write(fd, data.constData(), data.size());
                       // errno is saved at once, because close and later calls may overwrite it.
                       writeError = written < 0 ? errno : 0;
                       ::close(fd);
                   });
        QVERIFY(reached);
        // The library may have closed the pipe on the stop before the data came.
        QVERIFY2(written == 4096 || (written < 0 && writeError == EPIPE),
                 qPrintable(QString::number(written) + u' ' + QString::number(writeError)));
        // The stopped zip run must leave out holding only the original archive, with its bytes
        // unchanged.
        expectEnd(run, Outcome::Stopped, {"arch." + type});
        QCOMPARE(readFile(archive), bytes);
    }
};

QTEST_GUILESS_MAIN(TestLibraryAddFailures)
#include "test_library_add_failures.moc"
