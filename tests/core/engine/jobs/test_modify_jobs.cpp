// Delete and rename inside archives, with the engine the table gives: real `arc` for
// ".arc", the real 7z.so for the rest; archives made in a temporary folder and read back
// with the archivers' own listings.
#include "archive_contents.h"
#include "common/scripted_questions.h"
#include "common/shell_run.h"
#include "core/engine/jobs/delete_job.h"
#include "core/engine/jobs/rename_job.h"
#include "core/settings/strings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace bc;
using namespace bc::engine;

// Lets the spy's argument be read back with value<JobOutcome>() in killLeavesTheArchive.
Q_DECLARE_METATYPE(bc::engine::JobOutcome)

namespace {

// Path of the console archiver, taken from the environment. initTestCase requires it.
QString arcProgram()
{
    return qEnvironmentVariable("BC_ARC");
}

// Every entry of a fixture archive, as the listing helper returns it: sorted, folders without a
// trailing marker.
const QStringList kTree{"a.txt",          "docs", "docs/deep", "docs/deep/x.bin",
                        "docs/readme.md", "sub",  "sub/a.txt"};

// Drops every occurrence of each name and ignores names not in the list. without(kTree,
// {"sub/a.txt"}) keeps the root a.txt.
QStringList without(QStringList list, const QStringList &gone)
{
    for (const QString &name : gone)
        list.removeAll(name);
    return list;
}

// The pattern is anchored, so replaced(kTree, "a.txt", "b.txt") changes the root a.txt but not
// "sub/a.txt". The result is sorted again to match the listing's order.
QStringList replaced(QStringList list, const QString &from, const QString &to)
{
    list.replaceInStrings(
        QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(from) + QLatin1Char('$')),
        to);
    list.sort();
    return list;
}

} // namespace

class TestModifyJobs : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name) const { return m_dir->filePath(name); }

    // An archive of the fixture tree; the type by the name's extension.
    bool makeArchive(const QString &name, const QString &options = {}) const
    {
        // The arc line quotes the program path and puts options before -y. The 7zz line runs in
        // src, and 7zz picks the format from the name's extension.
        QString line;
        if (name.endsWith(QLatin1String(".arc")))
            line = QStringLiteral(
                       "\"%1\" a \"$PWD/%2\" a.txt docs sub \"-dp$PWD/src\" %3 -y >/dev/null")
                       .arg(arcProgram(), name, options);
        else
            line = QStringLiteral("cd src && 7zz a -bd %2 ../%1 a.txt docs sub >/dev/null")
                       .arg(name, options);
        // Runs in the temporary folder, so "$PWD" names it.
        return test::runShell(m_dir->path(), line);
    }

    QStringList entries(const QString &name, const QString &password = {}) const
    {
        // A failed read yields {"?"}, which equals no expected list, so it cannot pass as an empty
        // archive.
        return test::archiveEntries(path(name), arcProgram(), password).value_or(QStringList{"?"});
    }

private slots:
    void initTestCase()
    {
        // Registered for use in queued connections.
        qRegisterMetaType<JobOutcome>();
        QVERIFY2(!arcProgram().isEmpty(), "BC_ARC names the archiver");
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The root and sub both hold an a.txt, with different contents ("hello" and "inner"), so
        // tests can tell which one a job touched.
        QVERIFY(test::runShell(m_dir->path(),
                               "mkdir -p src/docs/deep src/sub && printf 'hello' > src/a.txt && "
                               "printf 'readme' > src/docs/readme.md && printf 'x' > "
                               "src/docs/deep/x.bin && printf 'inner' > src/sub/a.txt"));
    }

    void cleanup() { m_dir.reset(); }

    void deletesFilesAndFolders_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("left");
        const QStringList rootGone =
            without(kTree, {"a.txt", "docs", "docs/deep", "docs/deep/x.bin", "docs/readme.md"});
        // Three rows for each archive type, plus one more for 7z.
        for (const char *type : {"7z", "zip", "arc"}) {
            const QString archive = QStringLiteral("t.") + QLatin1String(type);
            QTest::addRow("%s: a file and a folder at the root", type)
                << archive << "" << QStringList{"a.txt", "docs/*"} << rootGone;
            // The same name at the root stays: names are relative to the current folder.
            QTest::addRow("%s: a file in a subfolder", type)
                << archive << "sub" << QStringList{" a.txt "} << without(kTree, {"sub/a.txt"});
            QTest::addRow("%s: a folder in a subfolder", type)
                << archive << "docs" << QStringList{"deep/*"}
                << without(kTree, {"docs/deep", "docs/deep/x.bin"});
        }
        // For 7z, the bare folder name also removes the folder and everything in it.
        QTest::newRow("7z: a folder named without its marker")
            << "t.7z"
            << "" << QStringList{"docs"}
            << without(kTree, {"docs", "docs/deep", "docs/deep/x.bin", "docs/readme.md"});
    }

    void deletesFilesAndFolders()
    {
        QFETCH(QString, archive);
        QFETCH(QString, folder);
        QFETCH(QStringList, names);
        QFETCH(QStringList, left);
        QVERIFY(makeArchive(archive));
        // First check that the archive holds the whole tree, so any later difference comes from
        // the job.
        QCOMPARE(entries(archive), kTree);

        ScriptedQuestions questions;
        DeleteJob job({path(archive), names, folder, {}, {}}, questions);
        // The engine follows the extension: the console archiver for .arc, the library for 7z and
        // zip.
        QCOMPARE(job.backend(), archive.endsWith(".arc") ? Backend::Console : Backend::Library);
        // Spies on the base class's signal.
        QSignalSpy finished(&job, &ArchiveJob::finished);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(entries(archive), left);
        // Success shows no message and asks no password.
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
        QVERIFY(questions.passwordAsks.isEmpty());
    }

    // Names that stand for nothing, or for the whole current folder, delete nothing.
    void deletesNothingForEmptyNames_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("7z") << "t.7z";
        QTest::newRow("arc") << "t.arc";
    }

    void deletesNothingForEmptyNames()
    {
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        // A hash before and after proves the archive stayed byte for byte as it was.
        const QByteArray before = test::fileHash(path(archive));
        ScriptedQuestions questions;
        DeleteJob job({path(archive), {"", "  ", "*", "/*"}, "sub", {}, {}}, questions);
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        QCOMPARE(test::fileHash(path(archive)), before);
    }

    // The whole delete runs again with the password the user gives; names hidden by the
    // encryption stay hidden.
    void deleteAsksForThePassword_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("options");
        QTest::addColumn<bool>("namesHidden");
        // With data-only encryption the names stay readable. With -mhe=on, or -hp for arc, they
        // are hidden too.
        QTest::newRow("7z, data encrypted") << "enc.7z"
                                            << "-psecret" << false;
        QTest::newRow("7z, names encrypted") << "enc.7z"
                                             << "-psecret -mhe=on" << true;
        QTest::newRow("arc, names encrypted") << "enc.arc"
                                              << "-hpsecret" << true;
    }

    void deleteAsksForThePassword()
    {
        QFETCH(QString, archive);
        QFETCH(QString, options);
        QFETCH(bool, namesHidden);
        QVERIFY(makeArchive(archive, options));

        ScriptedQuestions questions;
        // Two answers, wrong then right, so exactly two asks are expected.
        questions.passwords = {QStringLiteral("wrong"), QStringLiteral("secret")};
        DeleteJob job({path(archive), {"a.txt"}, "", {}, {}}, questions);
        QVERIFY2(job.exec() == JobOutcome::Succeeded, qPrintable(job.errorText()));
        QCOMPARE(questions.passwordAsks.size(), 2);
        QCOMPARE(job.password(), QStringLiteral("secret"));
        // Listed with the password, only a.txt is gone.
        QCOMPARE(entries(archive, "secret"), without(kTree, {"a.txt"}));
        // Listed without a password, the helper gives nothing, so the rewritten archive still
        // hides its names.
        if (namesHidden)
            QVERIFY(!test::archiveEntries(path(archive), arcProgram()).has_value());
    }

    void declinedPasswordLeavesTheArchive()
    {
        QVERIFY(makeArchive("enc.7z", "-psecret -mhe=on"));
        const QByteArray before = test::fileHash(path("enc.7z"));
        // No scripted answer, so the first question is cancelled.
        ScriptedQuestions questions; // no answer: the question is cancelled
        DeleteJob job({path("enc.7z"), {"a.txt"}, "", {}, {}}, questions);
        // A cancelled question leaves the archive unchanged and shows no error.
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        QCOMPARE(questions.passwordAsks.size(), 1);
        QCOMPARE(test::fileHash(path("enc.7z")), before);
        QVERIFY(questions.errors.isEmpty());
    }

    // A file no engine opens fails with the strings table's message, unchanged.
    void deleteFromNoArchiveFails_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("library") << "junk.7z";
        QTest::newRow("console") << "junk.arc";
    }

    void deleteFromNoArchiveFails()
    {
        QFETCH(QString, archive);
        // Random bytes under an archive's name.
        QVERIFY(test::runShell(m_dir->path(), "head -c 4096 /dev/urandom > " + archive));
        const QByteArray before = test::fileHash(path(archive));
        ScriptedQuestions questions;
        DeleteJob job({path(archive), {"a.txt"}, "", {}, {}}, questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QCOMPARE(job.errorText(), strings().strlFileNoArchive);
        // One message, in an error box or a notice, whichever the engine uses.
        QCOMPARE(questions.errors.size() + questions.notices.size(), 1);
        QCOMPARE(test::fileHash(path(archive)), before);
    }

    void renamesAFile_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("renamed");
        // Two rows for each type.
        for (const char *type : {"7z", "zip", "arc"}) {
            const QString archive = QStringLiteral("t.") + QLatin1String(type);
            QTest::addRow("%s: at the root", type) << archive << ""
                                                   << "a.txt";
            // The file keeps its folder; the file of the same name at the root stays.
            QTest::addRow("%s: in a subfolder", type) << archive << "sub"
                                                      << "sub/a.txt";
        }
    }

    void renamesAFile()
    {
        QFETCH(QString, archive);
        QFETCH(QString, folder);
        QFETCH(QString, renamed);
        QVERIFY(makeArchive(archive));
        ScriptedQuestions questions;
        // " b.txt" has a leading blank, and the expected entry is "b.txt", so blanks around the
        // new name are dropped.
        RenameJob job({path(archive), folder, "a.txt", " b.txt", {}, m_dir->path(), {}}, questions);
        QSignalSpy finished(&job, &ArchiveJob::finished);
        QCOMPARE(job.exec(), JobOutcome::Succeeded);
        QCOMPARE(finished.size(), 1);
        // For the subfolder row the target is "sub/b.txt".
        const QString target = folder.isEmpty() ? "b.txt" : folder + "/b.txt";
        // replaced(kTree, "sub/a.txt", "sub/b.txt") keeps the root a.txt.
        QCOMPARE(entries(archive), replaced(kTree, renamed, target));
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());

        // The content went along with the name.
        QByteArray output;
        // Unpacks into "out" with the tool for the type, then reads the renamed file back.
        QVERIFY(test::runShell(
            m_dir->path(),
            archive.endsWith(".arc")
                ? QStringLiteral("\"%1\" x t.arc -dpout -y >/dev/null").arg(arcProgram())
                : QStringLiteral("7zz x -bd -oout %1 >/dev/null").arg(archive)));
        QFile file(path("out/" + target));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "hello" is the root file's content; "inner" belongs to sub/a.txt.
        QCOMPARE(file.readAll(), folder.isEmpty() ? QByteArray("hello") : QByteArray("inner"));
    }

    // The whole rename runs again with the password the user gives.
    void renameAsksForThePassword_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("options");
        QTest::newRow("7z, names encrypted") << "enc.7z"
                                             << "-psecret -mhe=on";
        QTest::newRow("arc, names encrypted") << "enc.arc"
                                              << "-hpsecret";
    }

    void renameAsksForThePassword()
    {
        QFETCH(QString, archive);
        QFETCH(QString, options);
        QVERIFY(makeArchive(archive, options));
        ScriptedQuestions questions;
        questions.passwords = {QStringLiteral("wrong"), QStringLiteral("secret")};
        // Renames sub/a.txt to sub/b.txt, with a wrong answer first and then the right one.
        RenameJob job({path(archive), "sub", "a.txt", "b.txt", {}, m_dir->path(), {}}, questions);
        QVERIFY2(job.exec() == JobOutcome::Succeeded, qPrintable(job.errorText()));
        QCOMPARE(questions.passwordAsks.size(), 2);
        // The listing with "secret" shows the new name in sub.
        QCOMPARE(entries(archive, "secret"), replaced(kTree, "sub/a.txt", "sub/b.txt"));
        // The listing without a password gives nothing, so the names stay hidden after the
        // rewrite.
        QVERIFY(!test::archiveEntries(path(archive), arcProgram()).has_value());
    }

    // The same name in another case (or with blanks) changes nothing and runs nothing.
    void renameToTheSameNameDoesNothing_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("7z") << "t.7z";
        QTest::newRow("arc") << "t.arc";
    }

    void renameToTheSameNameDoesNothing()
    {
        QFETCH(QString, archive);
        QVERIFY(makeArchive(archive));
        const QByteArray before = test::fileHash(path(archive));
        ScriptedQuestions questions;
        // " A.TXT " differs from "a.txt" only in case and blanks, so changesName is false and exec
        // cancels without touching the file.
        RenameJob job({path(archive), "", "a.txt", " A.TXT ", {}, m_dir->path(), {}}, questions);
        QVERIFY(!job.changesName());
        QCOMPARE(job.exec(), JobOutcome::Cancelled);
        QCOMPARE(test::fileHash(path(archive)), before);
        QVERIFY(questions.errors.isEmpty() && questions.notices.isEmpty());
    }

    // A rename that cannot be done leaves the archive with its old entry.
    void failedRenameKeepsTheOldEntry_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        // No entry of that name in the archive.
        QTest::newRow("arc: no such entry") << "t.arc"
                                            << "missing.txt"
                                            << "b.txt";
        // New names with a path part in them cannot be used, for either engine.
        QTest::newRow("arc: a name with a folder in it") << "t.arc"
                                                         << "a.txt"
                                                         << "../b.txt";
        QTest::newRow("7z: a name with a folder in it") << "t.7z"
                                                        << "a.txt"
                                                        << "x/b.txt";
        // Random bytes: the job fails with the strings table's message.
        QTest::newRow("7z: no archive") << "junk.7z"
                                        << "a.txt"
                                        << "b.txt";
    }

    void failedRenameKeepsTheOldEntry()
    {
        QFETCH(QString, archive);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        // The junk rows get random bytes; the others get the fixture archive.
        if (archive.startsWith("junk"))
            QVERIFY(test::runShell(m_dir->path(), "head -c 4096 /dev/urandom > " + archive));
        else
            QVERIFY(makeArchive(archive));
        const QByteArray before = test::fileHash(path(archive));
        ScriptedQuestions questions;
        RenameJob job({path(archive), "", oldName, newName, {}, m_dir->path(), {}}, questions);
        QCOMPARE(job.exec(), JobOutcome::Failed);
        QVERIFY(!job.errorText().isEmpty());
        // The failure shows exactly one message, and the file hash stays the same.
        QCOMPARE(questions.errors.size() + questions.notices.size(), 1);
        QCOMPARE(test::fileHash(path(archive)), before);
        if (archive.startsWith("junk"))
            QCOMPARE(job.errorText(), strings().strlFileNoArchive);
    }

    // A kill at any time ends the job once: cancelled with the archive byte for byte as it
    // was, or, when the kill came after the archive was replaced, succeeded.
    void killLeavesTheArchive_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<int>("delayMs");
        // Eight rows: two types, two delays, delete or rename.
        for (const char *type : {"7z", "arc"}) {
            for (int delay : {0, 30}) {
                const QString archive = QStringLiteral("big.") + QLatin1String(type);
                QTest::addRow("%s delete, kill after %d ms", type, delay)
                    << archive << false << delay;
                QTest::addRow("%s rename, kill after %d ms", type, delay)
                    << archive << true << delay;
            }
        }
    }

    void killLeavesTheArchive()
    {
        QFETCH(QString, archive);
        QFETCH(bool, rename);
        QFETCH(int, delayMs);
        // Enough data that the rewrite is still running when the kill comes.
        QVERIFY(test::runShell(m_dir->path(), "head -c 30000000 /dev/urandom > src/a.txt"));
        // Deflate packs random bytes many times faster than LZMA, so making the archive
        // does not outweigh the run.
        QVERIFY(makeArchive(archive, archive.endsWith(".7z") ? "-m0=Deflate -mx1" : ""));
        const QByteArray before = test::fileHash(path(archive));

        ScriptedQuestions questions;
        // The base class pointer holds either job, so one kill path serves both.
        std::unique_ptr<ArchiveJob> job;
        if (rename)
            job = std::make_unique<RenameJob>(
                RenameRequest{path(archive), "", "a.txt", "b.txt", {}, m_dir->path(), {}},
                questions);
        else
            job = std::make_unique<DeleteJob>(DeleteRequest{path(archive), {"sub/*"}, "", {}, {}},
                                              questions);
        QSignalSpy finished(job.get(), &ArchiveJob::finished);
        job->start();
        // With a delay of 0 the kill follows start at once.
        if (delayMs > 0)
            QTest::qWait(delayMs);
        job->kill();
        // wait returns false if finished was already emitted before it began, so exactly one
        // signal is accepted as well.
        QVERIFY(finished.wait(30000) || finished.size() == 1);
        // Gives a second finished time to arrive, so the count below can catch it.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
        // The outcome is the first argument of the first finished signal.
        const JobOutcome outcome = finished.first().first().value<JobOutcome>();
        if (outcome == JobOutcome::Succeeded) {
            // The kill came after the archive was replaced: the job says so, and the
            // change is whole.
            QVERIFY(delayMs > 0);
            QCOMPARE(entries(archive), rename ? replaced(kTree, "a.txt", "b.txt")
                                              : without(kTree, {"sub", "sub/a.txt"}));
        } else {
            QCOMPARE(outcome, JobOutcome::Cancelled);
            QCOMPARE(test::fileHash(path(archive)), before);
        }
        QVERIFY(questions.errors.isEmpty() && questions.passwordAsks.isEmpty());
        // No work file of the stopped write is left beside the archive.
        QDir dir(m_dir->path());
        // QDir::Files leaves out the src folder, so only the archive itself may remain among the
        // files, hidden ones included.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{archive});
    }
};

QTEST_GUILESS_MAIN(TestModifyJobs)
#include "test_modify_jobs.moc"
