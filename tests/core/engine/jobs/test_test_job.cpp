// The Test command's job without a window: real archives tested by the real arc and the
// real 7z.so, questions answered from a script.
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "core/engine/jobs/test_job.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace bc;
using namespace bc::engine;

namespace {

// Reads the whole file, or gives an empty array when it cannot be opened. The tests compare these
// bytes before and after a job to show that the archive was not rewritten.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if the file opens and every byte is written, so a short write counts as a failure.
// WriteOnly truncates an existing file, so the old contents never outlive the new ones.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Spoils 16 bytes at `at`, or in the middle of the file when it is negative.
bool spoil(const QString &path, qsizetype at = -1)
{
    // The archive is read whole, changed in memory and written back in one go. A negative `at`
    // picks the middle, so a 5000-byte file is spoilt at bytes 2500 to 2515.
    QByteArray bytes = readAll(path);
    // damagedArchiveFails passes the result of indexOf. When the marker is not found, that is -1,
    // and the middle of the file is spoilt instead.
    if (at < 0)
        at = bytes.size() / 2;
    // Too short for 16 bytes from `at`: nothing is written and the caller's QVERIFY fails.
    if (bytes.size() < at + 16)
        return false;
    // Inverting every bit means each of the 16 bytes differs from what it was, whatever its value.
    for (qsizetype i = at; i < at + 16; ++i)
        bytes[i] = char(~bytes.at(i));
    return writeAll(path, bytes);
}

// Full paths of every file and folder below `folder`, hidden ones included. Sorting lets two
// listings taken at different times compare equal regardless of iteration order.
QStringList folderListing(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next();
    names.sort();
    return names;
}

} // namespace

// Each test row runs in a fresh temporary folder. Its src holds a.bin and sub/b.txt, and archives
// are built from them by shell commands.
class TestTestJob : public QObject
{
    Q_OBJECT
private:
    // Owns the temporary folder. Resetting it in cleanup deletes the folder with everything the
    // row made.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The archive's folder, named "work dir" so that every path handed to the job and the shell
    // holds a space.
    QString m_folder;
    // Full path of the built arc, taken from BC_ARC. It replaces the word ARC in scripts.
    QString m_arc;
    // a.bin is 200000 bytes and `seq 1 20000` prints 108894 bytes, so this is 308894.
    qint64 m_unpacked = 0; // a.bin and sub/b.txt

    // Joins onto the work folder, not onto the temporary folder's root as m_dir->filePath would.
    QString path(const QString &name) const { return m_folder + u'/' + name; }

    // Every occurrence of ARC becomes the arc's path, so a script may use that word only where the
    // program goes. The line runs with the work folder as its current folder.
    bool make(const QString &script)
    {
        QString line = script;
        line.replace(QLatin1String("ARC"), m_arc);
        return test::runShell(m_folder, line);
    }

    // An empty password means none is known, so on an encrypted archive the job has to ask. The
    // last field keeps its default.
    TestRequest request(const QString &name, const QString &password = {}) const
    {
        return {m_folder, name, password, {}};
    }

private slots:
    // Runs once before all rows. It fails early if BC_ARC is missing or names a different arc from
    // the one beside this test, which is the one the job starts.
    void initTestCase()
    {
        m_arc = qEnvironmentVariable("BC_ARC");
        QVERIFY2(QFileInfo(m_arc).isExecutable(), "BC_ARC must name the built arc");
        // The job starts the arc of the program's folder, where this test is built.
        QCOMPARE(QFileInfo(QCoreApplication::applicationDirPath() + "/arc").canonicalFilePath(),
                 QFileInfo(m_arc).canonicalFilePath());
        // Processes started later inherit the C locale, so the archiver's messages match the
        // literal strings below.
        qputenv("LC_ALL", "C");
    }

    // Runs before every row, so each archive is built from the same two sources.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->filePath("work dir");
        QVERIFY(QDir().mkpath(m_folder + "/src/sub"));
        // 200000 random bytes plus the numbers 1 to 20000, one per line. Both files are made by
        // the shell, which must succeed.
        QVERIFY(test::runShell(m_folder, "head -c 200000 /dev/urandom > src/a.bin && "
                                         "seq 1 20000 > src/sub/b.txt"));
        // Measured from disk rather than assumed, so the expected input size follows whatever the
        // commands produced.
        m_unpacked = QFileInfo(m_folder + "/src/a.bin").size() +
                     QFileInfo(m_folder + "/src/sub/b.txt").size();
    }

    // Deleting the folder here keeps one row's archives and extracted files out of the next.
    void cleanup() { m_dir.reset(); }

    // The backend follows the archive type: arc, bz2 and xz go to the console archiver, 7z and zip
    // to the library. `files` is the file count as the summary prints it.
    void soundArchivePasses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("script");
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("files");
        QTest::newRow("arc") << "t.arc"
                             << "ARC a t.arc a.bin sub -dp\"$PWD/src\" -y >/dev/null"
                             << Backend::Console << "2";
        QTest::newRow("bz2") << "b.txt.bz2"
                             << "bzip2 -c src/sub/b.txt > b.txt.bz2" << Backend::Console << "1";
        QTest::newRow("xz") << "b.txt.xz"
                            << "xz -c src/sub/b.txt > b.txt.xz" << Backend::Console << "1";
        QTest::newRow("7z") << "t.7z"
                            << "cd src && 7zz a -bd ../t.7z a.bin sub >/dev/null"
                            << Backend::Library << "2";
        QTest::newRow("zip") << "t.zip"
                             << "cd src && 7zz a -bd -tzip ../t.zip a.bin sub >/dev/null"
                             << Backend::Library << "2";
    }
    void soundArchivePasses()
    {
        QFETCH(QString, name);
        QFETCH(QString, script);
        QFETCH(Backend, backend);
        QFETCH(QString, files);
        // Builds the archive from src before the job is made, since the job is constructed on an
        // existing file.
        QVERIFY(make(script));
        ScriptedQuestions questions;
        TestJob job(request(name), questions);
        // Checked before exec, so the backend is already settled when the job is constructed.
        QCOMPARE(job.backend(), backend);
        // Made before exec so that every progress emission of the run is recorded.
        QSignalSpy progress(&job, &ArchiveJob::progressChanged);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QVERIFY(questions.passwordAsks.isEmpty());
        QCOMPARE(job.errorText(), QString());

        const console::OperationSummary &summary = job.summary();
        QCOMPARE(summary.archiveName, path(name));
        QCOMPARE(summary.outputFiles, files);
        // Library summaries give sizes in plain bytes; console ones carry the archiver's own
        // figures.
        if (backend == Backend::Library) {
            // The source is the unpacked total, the result the packed one, in bytes here.
            QCOMPARE(summary.inputFiles, files);
            QCOMPARE(summary.inputSize, QString::number(m_unpacked) + " bytes");
            QVERIFY(summary.outputSize.endsWith(" bytes"));
            QVERIFY(summary.realTime.endsWith(" ms"));
            QCOMPARE(summary.cpuTime, QStringLiteral("c"));
            // The bar ends full on the decoded bytes.
            QVERIFY(!progress.isEmpty());
            const QList<QVariant> last = progress.last();
            // The last emission has done equal to total and a positive total, so the bar finishes
            // full.
            QCOMPARE(last.at(0).toLongLong(), last.at(1).toLongLong());
            QVERIFY(last.at(1).toLongLong() > 0);
        } else {
            // t.arc holds both files, while bzip2 and xz compress only b.txt, so for those rows
            // the original is 108894 bytes.
            const qint64 original =
                name == "t.arc" ? m_unpacked : QFileInfo(m_folder + "/src/sub/b.txt").size();
            // As the archiver prints it, with its digit grouping.
            QCOMPARE(summary.inputSize, QLocale(QLocale::English).toString(original) + " bytes");
        }
    }

    // Damaged data fails the test with the message the user has always seen: an error
    // box for the console archiver, a notice in the window for the library.
    void damagedArchiveFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notice");
        QTest::newRow("arc") << "t.arc"
                             << "ARC a t.arc a.bin sub -dp\"$PWD/src\" -y >/dev/null"
                             << "Archive %1 damaged"
                             << "";
        QTest::newRow("bz2") << "b.txt.bz2"
                             << "bzip2 -c src/sub/b.txt > b.txt.bz2"
                             << "Archive %1 damaged"
                             << "";
        QTest::newRow("xz") << "b.txt.xz"
                            << "xz -c src/sub/b.txt > b.txt.xz"
                            << "Archive %1 damaged"
                            << "";
        // Stored, so the marker's bytes can be spoilt in the archive itself.
        QTest::newRow("7z") << "t.7z"
                            << "cd src && 7zz a -bd -m0=Copy -ms=off ../t.7z a.bin sub >/dev/null"
                            << ""
                            << "The archive %1 failed the test: sub/c.txt: CRC error";
        QTest::newRow("zip") << "t.zip"
                             << "cd src && 7zz a -bd -tzip -mx0 ../t.zip a.bin sub >/dev/null"
                             << ""
                             << "The archive %1 failed the test: sub/c.txt: CRC error";
    }
    void damagedArchiveFails()
    {
        QFETCH(QString, name);
        QFETCH(QString, script);
        QFETCH(QString, error);
        QFETCH(QString, notice);
        // c.txt begins with the marker. Stored 7z and zip keep it readable in the archive, so
        // inverting it breaks only c.txt and the CRC error names sub/c.txt.
        QVERIFY(make("{ echo BADDATA-MARKER; seq 1 500; } > src/sub/c.txt && " + script));
        const QString archive = path(name);
        const QByteArray marker("BADDATA-MARKER");
        const qsizetype at = readAll(archive).indexOf(marker);
        QVERIFY(spoil(archive, at));
        // Kept so that the final check can show the test did not alter the damaged archive.
        const QByteArray damaged = readAll(archive);

        ScriptedQuestions questions;
        TestJob job(request(name), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        // Rows with an error text expect an error box, the others a notice; either way the text
        // gets the archive's full path.
        const QString expected = (error.isEmpty() ? notice : error).arg(archive);
        QCOMPARE(job.errorText(), expected);
        QCOMPARE(questions.errors, error.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(questions.notices, notice.isEmpty() ? QStringList() : QStringList{expected});
        QVERIFY(questions.passwordAsks.isEmpty());
        // A failed test leaves the summary at its default, with no partial figures.
        QCOMPARE(job.summary(), console::OperationSummary());
        QCOMPARE(readAll(archive), damaged);
    }

    void fileThatIsNoArchiveFails_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("notice");
        QTest::newRow("arc") << "junk.arc"
                             << "File %1 damaget or not archive"
                             << "";
        QTest::newRow("bz2") << "junk.bz2"
                             << "File %1 damaget or not archive"
                             << "";
        QTest::newRow("xz") << "junk.xz"
                            << "File %1 damaget or not archive"
                            << "";
        QTest::newRow("7z") << "junk.7z"
                            << ""
                            << "File is not archive or corrupted";
        QTest::newRow("zip") << "junk.zip"
                             << ""
                             << "File is not archive or corrupted";
    }
    void fileThatIsNoArchiveFails()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QString, notice);
        // 5000 bytes of the letter j, which no archive format starts with.
        QVERIFY(writeAll(path(name), QByteArray(5000, 'j')));
        ScriptedQuestions questions;
        TestJob job(request(name), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        // The library's notice holds no %1, so only the console error text gets the path.
        const QString expected = error.isEmpty() ? notice : error.arg(path(name));
        QCOMPARE(job.errorText(), expected);
        QCOMPARE(questions.errors, error.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(questions.notices, notice.isEmpty() ? QStringList() : QStringList{expected});
        QCOMPARE(job.summary(), console::OperationSummary());
    }

    // Asked for the archive by its path; a wrong answer asks again; the right one tests
    // the archive and is what the window keeps; a cancel at the question ends quietly.
    void passwordIsAskedUntilRightOrCancelled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("known");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("passes");
        // Each of the four archives is crossed with the five cases in the loop, giving 20 rows.
        // With -mhe=on even the names are encrypted; "7z data" encrypts only the contents.
        const QList<std::tuple<const char *, const char *, const char *>> archives{
            {"arc", "locked.arc", "ARC a locked.arc a.bin sub -dp\"$PWD/src\" -hpsecret -y"},
            {"7z names", "enc.7z", "cd src && 7zz a -bd -mhe=on -psecret ../enc.7z a.bin sub"},
            {"7z data", "enc.7z", "cd src && 7zz a -bd -psecret ../enc.7z a.bin sub"},
            {"zip AES-256", "enc.zip",
             "cd src && 7zz a -bd -tzip -mem=AES256 -psecret ../enc.zip a.bin sub"},
        };
        for (const auto &[label, name, script] : archives) {
            // The archiver's output is discarded, so only the exit status decides whether make
            // succeeds.
            const QString make = QString::fromLatin1(script) + " >/dev/null";
            QTest::newRow(qPrintable(QString("%1, right").arg(label)))
                << name << make << "" << QStringList{"secret"} << true;
            QTest::newRow(qPrintable(QString("%1, wrong then right").arg(label)))
                << name << make << "" << QStringList{"wrong", "secret"} << true;
            QTest::newRow(qPrintable(QString("%1, cancelled").arg(label)))
                << name << make << "" << QStringList{} << false;
            // A known but wrong password still leads to one question, answered right.
            QTest::newRow(qPrintable(QString("%1, wrong given, right asked").arg(label)))
                << name << make << "wrong" << QStringList{"secret"} << true;
            // A known right password is used without any question.
            QTest::newRow(qPrintable(QString("%1, right given").arg(label)))
                << name << make << "secret" << QStringList{} << true;
        }
    }
    void passwordIsAskedUntilRightOrCancelled()
    {
        QFETCH(QString, name);
        QFETCH(QString, script);
        QFETCH(QString, known);
        QFETCH(QStringList, answers);
        QFETCH(bool, passes);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        // Answers are given in order. Once they run out, the next question counts as a cancel, as
        // the count below expects.
        for (const QString &answer : answers)
            questions.passwords.push_back(answer);
        TestJob job(request(name, known), questions);
        QCOMPARE(job.exec(), passes ? JobOutcome::Succeeded : JobOutcome::Cancelled);
        // Until the right one is given, every attempt asks; a cancel is the last answer.
        const qsizetype asked = passes ? answers.size() : answers.size() + 1;
        // Every question names the archive by its full path.
        QCOMPARE(questions.passwordAsks, QStringList(asked, path(name)));
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        if (passes) {
            // The job keeps the password that opened the archive, so the window can reuse it.
            QCOMPARE(job.password(), QStringLiteral("secret"));
            QCOMPARE(job.summary().outputFiles, QStringLiteral("2"));
            QCOMPARE(job.summary().archiveName, path(name));
        } else {
            QCOMPARE(job.summary(), console::OperationSummary());
        }
    }

    // A kill stops the engine at once; nothing is asked or shown, nothing is written.
    void killLeavesEverythingAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("whileAsked");
        const QString arc = "ARC a t.arc a.bin sub -dp\"$PWD/src\" -y >/dev/null";
        const QString sevenZip = "cd src && 7zz a -bd ../t.7z a.bin sub >/dev/null";
        const QString lockedArc = "ARC a t.arc a.bin -dp\"$PWD/src\" -hpsecret -y >/dev/null";
        const QString locked7z = "cd src && 7zz a -bd -mhe=on -psecret ../t.7z a.bin >/dev/null";
        QTest::newRow("arc, running") << "t.arc" << arc << false;
        QTest::newRow("7z, running") << "t.7z" << sevenZip << false;
        QTest::newRow("arc, at the question") << "t.arc" << lockedArc << true;
        QTest::newRow("7z, at the question") << "t.7z" << locked7z << true;
    }
    void killLeavesEverythingAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QString, script);
        QFETCH(bool, whileAsked);
        QVERIFY(make(script));
        const QByteArray before = readAll(path(name));
        const QStringList listing = folderListing(m_folder);

        // The kill comes from the password dialog's side while it is open.
        struct KillingQuestions : ScriptedQuestions
        {
            ArchiveJob *job = nullptr;
            std::optional<QString> askPassword(const QString &archive) override
            {
                job->kill();
                passwords.push_back(QStringLiteral("secret"));
                return ScriptedQuestions::askPassword(archive);
            }
        } questions;
        TestJob job(request(name), questions);
        // Set after construction and before start, since askPassword can only be reached once the
        // job runs.
        questions.job = &job;
        QSignalSpy finished(&job, &ArchiveJob::finished);
        job.start();
        // For an unencrypted archive the kill comes straight after start, while the engine is
        // working.
        if (!whileAsked)
            job.kill();
        // wait returns false if finished was already emitted before it started waiting, so a count
        // of one is accepted as well.
        QVERIFY(finished.wait(30000) || finished.size() == 1);
        // Exactly once: a kill must not lead to a second finished signal.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(job.outcome(), JobOutcome::Cancelled);
        // Only the question rows reach askPassword, and then once.
        QCOMPARE(questions.passwordAsks.size(), whileAsked ? 1 : 0);
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QCOMPARE(job.summary(), console::OperationSummary());
        // The archive's bytes and the folder's contents are unchanged, so a killed test writes
        // nothing and leaves nothing behind.
        QCOMPARE(readAll(path(name)), before);
        QCOMPARE(folderListing(m_folder), listing);
    }

    // Destroying a running job stops its engine and waits for it.
    void destroyingARunningJobStopsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("script");
        QTest::newRow("arc") << "t.arc"
                             << "ARC a t.arc a.bin sub -dp\"$PWD/src\" -y >/dev/null";
        QTest::newRow("7z") << "t.7z"
                            << "cd src && 7zz a -bd ../t.7z a.bin sub >/dev/null";
    }
    void destroyingARunningJobStopsIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, script);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        // Held by unique_ptr so that it can be destroyed while its engine runs.
        auto job = std::make_unique<TestJob>(request(name), questions);
        QSignalSpy finished(job.get(), &ArchiveJob::finished);
        job->start();
        // Without this check the reset could follow a job that had already ended, and the row
        // would prove nothing.
        QVERIFY(job->isRunning());
        job.reset();
        // Nothing of the destroyed job arrives later.
        QTest::qWait(200);
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QVERIFY(questions.passwordAsks.isEmpty());
    }

    // Without the console archiver the test fails with the exit status's text.
    void missingArchiverFails()
    {
        QVERIFY(make("ARC a t.arc a.bin -dp\"$PWD/src\" -y >/dev/null"));
        QTemporaryDir empty;
        ScriptedQuestions questions;
        TestRequest missing = request("t.arc");
        // The job looks for arc in this empty folder instead of the test's own.
        missing.programFolder = empty.path();
        TestJob job(missing, questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        // The text that a failed start of the archiver produces.
        const QString expected = QStringLiteral("The archiver stopped unexpectedly.");
        QCOMPARE(job.errorText(), expected);
        QCOMPARE(questions.errors, QStringList{expected});
        // As with damage, the failed run leaves no summary.
        QCOMPARE(job.summary(), console::OperationSummary());
    }

    // An error that is not damage names the archive and adds the archiver's own line.
    void otherConsoleErrorShowsTheArchiversLine()
    {
        ScriptedQuestions questions;
        // gone.arc is never made, so the archiver fails for a reason other than damage.
        TestJob job(request("gone.arc"), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(questions.errors.size(), 1);
        const QString text = questions.errors.first();
        // Only the beginning is fixed; what follows ERROR: is the archiver's own line and is left
        // unchecked.
        QVERIFY2(text.startsWith("Testing " + path("gone.arc") + " failed\nERROR: "),
                 qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(TestTestJob)
#include "test_test_job.moc"
