// Reading and writing archive comments: real `arc` on archives made in a temporary folder.
#include "archive_contents.h"
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "core/engine/jobs/comment_job.h"
#include "core/settings/strings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace bc;
using namespace bc::engine;

// Exercises the comment job against the real console archiver named by BC_ARC, on archives each
// test builds afresh in its own temporary folder. init makes a plain t.arc, an enc.arc packed with
// -hpsecret and a t.zip packed by 7zz, all holding a.txt, plus an empty work folder that every
// request names as its working folder. Each test runs a CommentJob with a ScriptedQuestions that
// records the errors, notices and password questions it receives. It then checks the outcome, the
// comment, the archive's bytes or entries, and what is left in the work folder. The metatype
// declaration lets JobOutcome be used as a data column.
Q_DECLARE_METATYPE(bc::engine::JobOutcome)

namespace {

// Empty when BC_ARC is unset; initTestCase fails the run in that case, so the helpers below can
// count on a program path.
QString arcProgram()
{
    return qEnvironmentVariable("BC_ARC");
}

} // namespace

class TestCommentJob : public QObject
{
    Q_OBJECT
private:
    // Remade by init and dropped by cleanup, so every test sees freshly made archives and its
    // folder goes away afterwards.
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString work() const { return m_dir->filePath(QStringLiteral("work")); }

    // Every "ARC" in the script becomes the quoted archiver path, so a path with blanks stays one
    // shell word. The script runs in the temporary folder, which is what "$PWD" in init refers to.
    bool make(const QString &script) const
    {
        QString line = script;
        line.replace(QLatin1String("ARC"), QLatin1Char('"') + arcProgram() + QLatin1Char('"'));
        return test::runShell(m_dir->path(), line);
    }

    // Archive names are relative to the temporary folder. text and changed default to empty and
    // false, which is what a read passes.
    CommentRequest request(const QString &archive, CommentAction action, const QString &text = {},
                           bool changed = false) const
    {
        CommentRequest r;
        r.archive = path(archive);
        r.action = action;
        r.text = text;
        r.changed = changed;
        r.workFolder = work();
        return r;
    }

    // Nothing of the comment is left in the working folder.
    void verifyWorkFolderEmpty() const
    {
        QDir dir(work());
        const QStringList left =
            dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Entries may stay, hidden ones included, only where QDir::isEmpty holds for them, so
        // empty subfolders pass. The offending name becomes the failure message.
        for (const QString &name : left)
            QVERIFY2(QDir(dir.filePath(name)).isEmpty(), qPrintable(name));
    }

private slots:
    void initTestCase() { QVERIFY2(!arcProgram().isEmpty(), "BC_ARC names the archiver"); }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(make("mkdir -p src work && printf 'hello' > src/a.txt && "
                     "ARC a \"$PWD/t.arc\" a.txt \"-dp$PWD/src\" -y >/dev/null && "
                     "ARC a \"$PWD/enc.arc\" a.txt \"-dp$PWD/src\" -hpsecret -y >/dev/null && "
                     "cd src && 7zz a -bd -tzip ../t.zip a.txt >/dev/null"));
    }

    void cleanup() { m_dir.reset(); }

    // What is written is read back as it was typed, in any script.
    void writtenCommentReadsBack()
    {
        ScriptedQuestions questions;
        // A freshly made archive has no comment, and reading it is still a success with an empty
        // string rather than a failure.
        CommentJob none(request("t.arc", CommentAction::Read), questions);
        QCOMPARE(none.exec(), JobOutcome::Succeeded);
        QCOMPARE(none.comment(), QString());

        // Cyrillic letters, an inner newline, double quotes and a trailing newline must all come
        // back unchanged.
        const QString text = QStringLiteral("Привет, archive\nsecond line \"quoted\"\n");
        CommentJob write(request("t.arc", CommentAction::Write, text, true), questions);
        QCOMPARE(write.exec(), JobOutcome::Succeeded);

        CommentJob read(request("t.arc", CommentAction::Read), questions);
        QCOMPARE(read.backend(), std::optional(Backend::Console));
        QCOMPARE(read.exec(), JobOutcome::Succeeded);
        QCOMPARE(read.comment(), text);
        // One questions object served all three jobs, so this holds for the whole sequence.
        QVERIFY(questions.errors.isEmpty() && questions.passwordAsks.isEmpty());
        verifyWorkFolderEmpty();
        // The archive's entries are untouched.
        QCOMPARE(test::archiveEntries(path("t.arc"), arcProgram()), QStringList{"a.txt"});
    }

    // Runs that have nothing to do start no archiver and change nothing.
    void nothingToDo_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<JobOutcome>("outcome");
        // Both zip rows are cancelled, whatever the action. The arc row writes "new text" with
        // changed false, so it succeeds without touching the file.
        QTest::newRow("zip comment read")
            << "t.zip" << int(CommentAction::Read) << false << JobOutcome::Cancelled;
        QTest::newRow("zip comment write")
            << "t.zip" << int(CommentAction::Write) << true << JobOutcome::Cancelled;
        QTest::newRow("arc comment unchanged")
            << "t.arc" << int(CommentAction::Write) << false << JobOutcome::Succeeded;
    }

    void nothingToDo()
    {
        QFETCH(QString, archive);
        QFETCH(int, action);
        QFETCH(bool, changed);
        QFETCH(JobOutcome, outcome);
        // Comparing hashes before and after proves the archive is byte-identical, not just that
        // its entries match.
        const QByteArray before = test::fileHash(path(archive));
        ScriptedQuestions questions;
        CommentJob job(request(archive, CommentAction(action), "new text", changed), questions);
        QSignalSpy engine(&job, &ArchiveJob::busy);
        QCOMPARE(job.exec(), outcome);
        QCOMPARE(job.comment(), QString());
        QCOMPARE(test::fileHash(path(archive)), before);
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
        QVERIFY(questions.passwordAsks.isEmpty());
        // Stricter than verifyWorkFolderEmpty: no entry at all may appear, not even an empty
        // folder.
        QCOMPARE(QDir(work()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 0);
    }

    // An encrypted archive has no comments to read: no password question, the message.
    void encryptedArchiveAnswersTheRead()
    {
        ScriptedQuestions questions;
        // A password is on offer, yet passwordAsks must stay empty: the job gives its answer
        // without asking.
        questions.passwords = {QStringLiteral("secret")};
        CommentJob job(request("enc.arc", CommentAction::Read), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(job.errorText(), strings().strlNoComment);
        QCOMPARE(questions.errors, QStringList{strings().strlNoComment});
        QVERIFY(questions.passwordAsks.isEmpty());
        verifyWorkFolderEmpty();
    }

    void noArchiveFails()
    {
        // 2048 random bytes under an .arc name, so the console archiver is asked to read something
        // that is not an archive.
        QVERIFY(make("head -c 2048 /dev/urandom > junk.arc"));
        ScriptedQuestions questions;
        CommentJob job(request("junk.arc", CommentAction::Read), questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(job.errorText(), strings().strlFileNoArchive);
        QCOMPARE(questions.errors.size(), 1);
    }

    // A write to an encrypted archive asks for the password and runs again with it.
    void writeAsksForThePassword()
    {
        const QByteArray before = test::fileHash(path("enc.arc"));
        ScriptedQuestions questions;
        // No password is scripted, so the question is cancelled and the archive's hash stays the
        // same.
        CommentJob declined(request("enc.arc", CommentAction::Write, "text", true), questions);
        QCOMPARE(declined.exec(), JobOutcome::Cancelled);
        QCOMPARE(test::fileHash(path("enc.arc")), before);

        questions.passwords = {QStringLiteral("secret")};
        CommentJob job(request("enc.arc", CommentAction::Write, "text", true), questions);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        // questions is shared with the declined job, so its ask counts too: one ask for the
        // cancelled run plus one for this run gives 2.
        QCOMPARE(questions.passwordAsks.size(), 2);
        QByteArray output;
        // Reads the comment back with the archiver itself, giving it the password on the command
        // line and writing it to out.txt in the temporary folder.
        QVERIFY(test::runProgram(m_dir->path(), arcProgram(),
                                 {"cw", "enc.arc", "out.txt", "-hpsecret", "-y"}, &output));
        QFile file(path("out.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("text"));
    }
};

QTEST_GUILESS_MAIN(TestCommentJob)
#include "test_comment_job.moc"
