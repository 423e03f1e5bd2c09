/*
 * Tests ListJob against real archives. Shell scripts build each archive in a fresh temporary
 * folder, using the console archiver named by BC_ARC, 7zz, gzip, xz or tar. Each job gets the
 * archive path, an optional password and a ScriptedQuestions. ScriptedQuestions answers password
 * questions from a prepared list and records every ask, error box and notice. A Recorder on the
 * job's signals turns the entries of the last attempt into text lines. Those lines are compared
 * with lists built around kDate. Other cases cover kills and destroying a running job, and one
 * checks how ArchiveModel builds its tree from stored entries.
 */
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "core/browse/archive_model.h"
#include "core/browse/list_entries.h"
#include "core/engine/engine_table.h"
#include "core/engine/jobs/list_job.h"
#include "core/settings/strings.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace bc;
using engine::JobOutcome;
using engine::ListJob;

namespace {

// Path of the console archiver, taken from the environment. initTestCase stops the run when it is
// empty.
QString arcProgram()
{
    return qEnvironmentVariable("BC_ARC");
}

// One entry as a line that shows everything the window stores of it.
QString describe(const console::ListEntry &entry)
{
    // An invalid date prints as "-", so a stream with no stored time still compares as text. The
    // local ISO form matches kDate, because touch in init sets local times.
    const QString date =
        entry.date.isValid() ? entry.date.toLocalTime().toString(Qt::ISODate) : QStringLiteral("-");
    // Folders carry no size. A file holding "hello" at the fixture time prints as "F a.txt 5
    // 2024-02-29T13:14:16".
    return entry.isFolder ? QStringLiteral("D %1 %2").arg(entry.path, date)
                          : QStringLiteral("F %1 %2 %3").arg(entry.path).arg(entry.size).arg(date);
}

// What one run of a job said, in order.
struct Recorder
{
    // The connections have no context object, so they stay for as long as the job emits.
    explicit Recorder(ListJob &job)
    {
        QObject::connect(&job, &ListJob::attemptStarted, [this] {
            // Counting tries lets the password tests check how many passes the job made.
            ++attempts;
            // Clearing here leaves only the entries of the attempt that got through after a
            // password retry.
            entries.clear();
        });
        QObject::connect(&job, &ListJob::entriesFound, [this](const ListEntryBatch &batch) {
            ++batches;
            for (const console::ListEntry &entry : batch)
                entries << describe(entry);
        });
        QObject::connect(&job, &ListJob::finished, [this] { ++finishes; });
    }

    // Batches may arrive in any order, so tests compare a sorted copy. The expected lists in the
    // data functions are written already sorted, with "D" lines before "F" lines.
    QStringList sorted() const
    {
        QStringList copy = entries;
        copy.sort();
        return copy;
    }

    int attempts = 0;
    int batches = 0;
    int finishes = 0;
    QStringList entries; // of the last attempt
};

// Matches the time touch gives every fixture file and folder in init, in the form describe prints.
const QString kDate = QStringLiteral("2024-02-29T13:14:16");

} // namespace

class TestListJob : public QObject
{
    Q_OBJECT
private:
    // Made anew in init and dropped in cleanup, so every test starts from the same fixture tree.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Runs a fixture script in the folder; ARC stands for the console archiver.
    bool make(const QString &script) const
    {
        // Every occurrence of "ARC" is replaced, so a script may hold that text only where the
        // archiver's path belongs.
        QString line = script;
        line.replace(QLatin1String("ARC"), arcProgram());
        // The shell runs in the temporary folder, so "$PWD" in a script names that folder.
        return test::runShell(m_dir->path(), line);
    }

private slots:
    void initTestCase() { QVERIFY2(!arcProgram().isEmpty(), "BC_ARC names the archiver"); }

    void init()
    {
        // A fresh folder for each test function and each data row.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Files older than the folders holding them, all of one known time.
        QVERIFY(make(QStringLiteral(
            "mkdir -p src/docs/deep && printf 'hello' > src/a.txt && "
            "printf 'readme text' > src/docs/readme.md && printf 'x' > src/docs/deep/x.bin && "
            "touch -d '2024-02-29 13:14:16' src/a.txt src/docs/readme.md src/docs/deep/x.bin "
            "src/docs/deep src/docs")));
    }

    // Deletes the temporary folder and everything the test made in it.
    void cleanup() { m_dir.reset(); }

    // Each row gives an archive name, the script that makes it, and the sorted entry lines a
    // listing must give.
    void listsWithTheEngineOfTheTable_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("entries");
        const QStringList tree{"D docs " + kDate, "D docs/deep " + kDate, "F a.txt 5 " + kDate,
                               "F docs/deep/x.bin 1 " + kDate, "F docs/readme.md 11 " + kDate};
        QTest::newRow("arc by the archiver")
            << "t.arc"
            << "ARC a \"$PWD/t.arc\" a.txt docs \"-dp$PWD/src\" -y" << tree;
        // 7zz runs inside src, so stored names start at a.txt and docs, like the archiver row's.
        QTest::newRow("7z by the library")
            << "t.7z"
            << "cd src && 7zz a -bd ../t.7z a.txt docs >/dev/null" << tree;
        QTest::newRow("zip by the library")
            << "t.zip"
            << "cd src && 7zz a -bd ../t.zip a.txt docs >/dev/null" << tree;
        // The archiver names the stream after the archive.
        QTest::newRow("gz by the archiver") << "readme.md.gz"
                                            << "gzip -c src/docs/readme.md > readme.md.gz"
                                            << QStringList{"F readme.md 11 " + kDate};
        // No stored name and no date: the archive's name without ".xz" stands in.
        QTest::newRow("nameless xz by the library")
            << "notes.txt.xz"
            << "xz -c src/a.txt > notes.txt.xz" << QStringList{"F notes.txt 5 -"};
    }
    // Each format must list the same tree in a single attempt, with no question, box or notice.
    void listsWithTheEngineOfTheTable()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QFETCH(QStringList, entries);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        // An empty password in the request, so any password prompt would show in
        // questions.passwordAsks.
        ListJob job({path(archive), QString()}, questions);
        Recorder seen(job);
        // exec runs the job to its end and returns the outcome.
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(seen.sorted(), entries);
        QCOMPARE(seen.attempts, 1);
        QCOMPARE(seen.finishes, 1);
        QVERIFY(questions.passwordAsks.isEmpty());
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QVERIFY(job.errorText().isEmpty());
    }

    // The fields given are date, size, folder flag and path. "docs/deep" exists only through the
    // file's path.
    void storedEntriesMakeTheTree()
    {
        // A file before its folders, a folder with a trailing separator.
        const QDateTime when(QDate(2024, 2, 29), QTime(13, 14, 16));
        ArchiveModel model;
        model.startListing();
        // A file with no date and no folder entries of its own: its path must make both docs and
        // deep.
        addListEntry(model, {{}, 1, false, QStringLiteral("docs/deep/x.bin")});
        // The trailing separator must merge with the docs folder the file already made, not add a
        // fourth folder.
        addListEntry(model, {when, 0, true, QStringLiteral("docs/")});
        // The size is over the 32-bit range, so the check below shows it is kept whole.
        addListEntry(model, {when, 5000000000LL, false, QStringLiteral("big.iso")});
        // Three folders and two files: the file entries are x.bin and big.iso, and the "docs/"
        // entry adds no folder.
        QCOMPARE(int(model.folderList().size()), 3); // the root, docs, deep
        QCOMPARE(int(model.fileList().size()), 2);
        // Folder 0 is the root; its only subfolder is docs.
        const qint32 docs = model.subfolderIds(0).at(0);
        // docs takes its date from its own entry, though the file created it first.
        QCOMPARE(model.folder(docs).modified, when);
        const qint32 deep = model.subfolderIds(docs).at(0);
        QCOMPARE(int(model.fileIndexes(deep).size()), 1);
        // The root's only file is big.iso.
        const auto &big = model.fileList().at(model.fileIndexes(0).at(0));
        QCOMPARE(big.size, 5000000000LL);
    }

    // The outcome column is an int, and the test compares it with the job's outcome cast to int.
    void asksForThePasswordUntilItFits_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("answers"); // "" stands for Cancel
        QTest::addColumn<int>("outcome");
        const QString arc = "ARC a \"$PWD/locked.arc\" a.txt \"-dp$PWD/src\" -hpsecret -y";
        const QString sevenZip =
            "cd src && 7zz a -bd -mhe=on -psecret ../locked.7z a.txt >/dev/null";
        // Four rows for each archive: right at once, wrong then right, cancelled, wrong then
        // cancelled. The 7z script hides names with -mhe=on, so even listing needs the password.
        for (const auto &[name, script] : {std::pair{QStringLiteral("locked.arc"), arc},
                                           std::pair{QStringLiteral("locked.7z"), sevenZip}}) {
            QTest::addRow("%s, right at once", qPrintable(name))
                << name << script << QStringList{"secret"} << int(JobOutcome::Succeeded);
            QTest::addRow("%s, wrong then right", qPrintable(name))
                << name << script << QStringList{"wrong", "secret"} << int(JobOutcome::Succeeded);
            QTest::addRow("%s, cancelled", qPrintable(name))
                << name << script << QStringList{""} << int(JobOutcome::Cancelled);
            QTest::addRow("%s, wrong then cancelled", qPrintable(name))
                << name << script << QStringList{"wrong", ""} << int(JobOutcome::Cancelled);
        }
    }
    void asksForThePasswordUntilItFits()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QFETCH(QStringList, answers);
        QFETCH(int, outcome);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        // An empty answer becomes nullopt, which stands for Cancel.
        for (const QString &answer : std::as_const(answers))
            questions.passwords.push_back(answer.isEmpty() ? std::nullopt
                                                           : std::optional<QString>(answer));
        // No password in the request, so the first attempt runs without one and every answer comes
        // from a question.
        ListJob job({path(archive), QString()}, questions);
        Recorder seen(job);
        QCOMPARE(int(job.exec()), outcome);
        // One ask per scripted answer, each naming the archive path. {"wrong", "secret"} expects
        // two asks.
        QCOMPARE(questions.passwordAsks, QStringList(answers.size(), path(archive)));
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QCOMPARE(seen.finishes, 1);
        if (outcome == int(JobOutcome::Succeeded)) {
            // One attempt without a password, one per answer.
            QCOMPARE(seen.attempts, answers.size() + 1);
            QCOMPARE(seen.entries, QStringList{"F a.txt 5 " + kDate});
            // The job keeps the password that worked.
            QCOMPARE(job.password(), QStringLiteral("secret"));
        } else {
            // A cancel starts no attempt. {"wrong", ""} makes two: one without a password and one
            // with "wrong".
            QCOMPARE(seen.attempts, answers.size());
            // Cleared by the last attempt's start and never filled, since that attempt failed.
            QVERIFY(seen.entries.isEmpty());
        }
    }

    void aPasswordGivenBeforeIsUsedWithoutAsking_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        QTest::newRow("arc") << "locked.arc"
                             << "ARC a \"$PWD/locked.arc\" a.txt \"-dp$PWD/src\" -hpsecret -y";
        QTest::newRow("7z") << "locked.7z"
                            << "cd src && 7zz a -bd -mhe=on -psecret ../locked.7z a.txt >/dev/null";
    }
    void aPasswordGivenBeforeIsUsedWithoutAsking()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        // The password comes with the request, so the first attempt already uses it.
        ListJob job({path(archive), QStringLiteral("secret")}, questions);
        Recorder seen(job);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // No question is asked when the given password fits.
        QVERIFY(questions.passwordAsks.isEmpty());
        QCOMPARE(seen.entries, QStringList{"F a.txt 5 " + kDate});
    }

    void filesNoEngineOpens_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("errorBox"); // else a notice in the window
        QTest::addColumn<QString>("message");
        // The strings table's message, expected as is in every row but the last two.
        const QString noArchive = strings().strlFileNoArchive;
        // Random bytes no format reads. Through the library this ends as a notice, not an error
        // box.
        QTest::newRow("zip, library: a notice")
            << "junk.zip"
            << "head -c 4000 /dev/urandom > junk.zip" << false << noArchive;
        QTest::newRow("arc, archiver: an error box")
            << "junk.arc"
            << "head -c 4000 /dev/urandom > junk.arc" << true << noArchive;
        QTest::newRow("gz, archiver: an error box")
            << "junk.gz"
            << "head -c 4000 /dev/urandom > junk.gz" << true << noArchive;
        // The first 60 bytes of a real archive, made and then cut in the same script.
        QTest::newRow("truncated arc")
            << "cut.arc"
            << "ARC a \"$PWD/full.arc\" a.txt \"-dp$PWD/src\" -y >/dev/null && "
               "head -c 60 full.arc > cut.arc"
            << true << noArchive;
        // The archiver cannot read it and says why; an empty archive would hide that.
        QTest::newRow("missing arc")
            << "missing.arc"
            << "true" << true
            << noArchive + "\nERROR: cannot open " + "%1: No such file or directory";
        // No format claims the name or the content: back to the folder without a word.
        QTest::newRow("no format claims it")
            << "notes.qqq"
            << "printf 'plain words\\n' > notes.qqq" << false << QString();
    }
    void filesNoEngineOpens()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QFETCH(bool, errorBox);
        QFETCH(QString, message);
        // Puts the real path into the "missing arc" message. Other messages hold no "%1" and stay
        // as they are.
        message.replace(QLatin1String("%1"), path(archive));
        QVERIFY(make(script));
        ScriptedQuestions questions;
        ListJob job({path(archive), QString()}, questions);
        Recorder seen(job);
        // Every row fails, and the error text must equal the message exactly.
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(job.errorText(), message);
        // An empty message means nothing may be shown at all.
        const QStringList shown = message.isEmpty() ? QStringList() : QStringList{message};
        // The message appears exactly once, either in errors or in notices as the row says, and
        // the other list stays empty.
        QCOMPARE(questions.errors, errorBox ? shown : QStringList());
        QCOMPARE(questions.notices, errorBox ? QStringList() : shown);
        QVERIFY(questions.passwordAsks.isEmpty());
        // No entry of a file that is no archive reaches the window.
        QVERIFY(seen.entries.isEmpty());
    }

    // A cut-off archive lists the entries before the break and says it is damaged; a
    // whole one says nothing.
    void aCutOffArchiveListsWhatItCanAndSaysSo_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("damaged");
        // Six random 64 KiB files barely compress, so half of the compressed file breaks off
        // partway through the members.
        const QString tar = "mkdir -p src && for i in 0 1 2 3 4 5; do head -c 65536 /dev/urandom "
                            "> src/f$i.bin; done && tar -cf plain.tar -C src . && ";
        QTest::newRow("whole tar.gz")
            << "t.tar.gz" << tar + "gzip -c plain.tar > t.tar.gz" << false;
        QTest::newRow("cut tar.gz")
            << "t.tar.gz"
            << tar + "gzip -c plain.tar > full && head -c $(( $(stat -c %s full) / 2 )) full "
                     "> t.tar.gz"
            << true;
        QTest::newRow("cut tar.xz")
            << "t.tar.xz"
            << tar + "xz -c plain.tar > full && head -c $(( $(stat -c %s full) / 2 )) full "
                     "> t.tar.xz"
            << true;
    }
    void aCutOffArchiveListsWhatItCanAndSaysSo()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QFETCH(bool, damaged);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        ListJob job({path(archive), QString()}, questions);
        Recorder seen(job);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // Only the file lines of f0.bin to f5.bin count. The ".*" allows whatever prefix tar
        // stored from "-C src .".
        const QStringList files = seen.entries.filter(QRegularExpression("^F .*f[0-5]\\.bin "));
        // Damaged lists at least one and fewer than all six files; whole lists all six. The
        // failure message shows what was listed.
        QVERIFY2(damaged ? files.size() >= 1 && files.size() < 6 : files.size() == 6,
                 qPrintable(seen.entries.join('\n')));
        // The damaged notice names the archive's full path and must appear exactly once.
        const QString said =
            QStringLiteral("The archive %1 is damaged or incomplete.").arg(path(archive));
        QCOMPARE(questions.notices, damaged ? QStringList{said} : QStringList());
        QVERIFY(questions.errors.isEmpty());
    }

    void killEndsCancelledAndNothingFollows_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        // Enough entries for several batches from either engine.
        const QString many = "mkdir many && cd many && seq -f 'entry-with-a-longish-name-%05g' "
                             "1 12000 | xargs touch && cd .. && ";
        QTest::newRow("arc") << "many.arc"
                             << many + "ARC a \"$PWD/many.arc\" many \"-dp$PWD\" -m0 -y >/dev/null";
        // 7zz with -mx0 stores without compression.
        QTest::newRow("zip") << "many.zip" << many + "7zz a -bd -mx0 many.zip many >/dev/null";
    }
    void killEndsCancelledAndNothingFollows()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QVERIFY(make(script));
        // The archive bytes before the run, to show that listing and killing leave the file as it
        // was.
        const QByteArray before = [&] {
            QFile file(path(archive));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!before.isEmpty());

        ScriptedQuestions questions;
        ListJob job({path(archive), QString()}, questions);
        int batchesAfterKill = 0;
        // With the job as context object, the slot runs in the job's thread. The first batch
        // sleeps and then kills. Any later batch while wasKilled is true is counted, and none may
        // be.
        connect(&job, &ListJob::entriesFound, &job, [&] {
            if (job.wasKilled()) {
                ++batchesAfterKill;
                return;
            }
            // The workers read on meanwhile: what they hand over next is already on its
            // way when the kill comes.
            QThread::msleep(300);
            job.kill();
        });
        // A kill during the listing ends the job cancelled, with no message and no error text.
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        QCOMPARE(batchesAfterKill, 0);
        QVERIFY(questions.errors.isEmpty());
        QVERIFY(questions.notices.isEmpty());
        QVERIFY(job.errorText().isEmpty());
        QFile file(path(archive));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);

        // A kill before anything was read ends the same way.
        QSignalSpy finished(&job, &ListJob::finished);
        // The same job runs again and is killed at once.
        job.start();
        job.kill();
        // Waits up to 30 seconds. Exactly one finished must come, with the outcome Cancelled.
        QVERIFY(finished.wait(30000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(job.outcome(), JobOutcome::Cancelled);
    }

    void destroyingARunningJobStopsIt_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("script");
        // A locked archive with no scripted answers, so a question asked after the reset would
        // show in passwordAsks.
        QTest::newRow("arc") << "locked.arc"
                             << "ARC a \"$PWD/locked.arc\" a.txt \"-dp$PWD/src\" -hpsecret -y";
        QTest::newRow("7z") << "t.7z"
                            << "cd src && 7zz a -bd ../t.7z a.txt docs >/dev/null";
    }
    void destroyingARunningJobStopsIt()
    {
        QFETCH(QString, archive);
        QFETCH(QString, script);
        QVERIFY(make(script));
        ScriptedQuestions questions;
        auto job =
            std::make_unique<ListJob>(engine::ListRequest{path(archive), QString()}, questions);
        QSignalSpy finished(job.get(), &ListJob::finished);
        job->start();
        // start returns while the job is still running.
        QVERIFY(job->isRunning());
        // Destroys the running job.
        job.reset();
        // Nothing of the gone job arrives later.
        QTest::qWait(200);
        // finished never came, neither during destruction nor in the wait.
        QCOMPARE(finished.size(), 0);
        QVERIFY(questions.passwordAsks.isEmpty());
        QVERIFY(questions.errors.isEmpty());
    }
};

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestListJob)
#include "test_list_job.moc"
