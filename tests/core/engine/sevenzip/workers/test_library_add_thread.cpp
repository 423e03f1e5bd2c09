/*
 * Checks successful adds made by LibraryAddThread, using the 7zz tool to test, list and extract
 * every archive the add writes. Each slot starts from a fresh isolated environment with kSource in
 * src and an empty out folder. make7zz stages files with chosen contents and modification times
 * and packs them into a reference archive; runAdd then performs the add, and expectCleanEnd
 * demands one Written end with no message. The cases cover every writable type, compression
 * levels, update modes decided by file dates, adds into an inner folder, and encryption of new and
 * existing archives.
 */
#include "add_test_support.h"
#include "common/tree_fixture.h"

using namespace bc;
using namespace bc::test;
using bc::sevenzip::testing::run7zz;
using Outcome = LibraryAddThread::Outcome;

namespace {

const Tree kSource{{"top.txt", QByteArray("top line\n").repeated(40)},
                   {"docs/a.txt", "alpha"},
                   {"docs/sub/b.txt", "beta"}};

// The archive's files, as 7zz extracts them.
Tree extracted(const QString &archive, const QString &into, const QString &password = QString())
{
    const auto result = run7zz({"x", "-y", "-p" + password, "-o" + into, archive});
    // On failure a one-entry tree carrying 7zz's output is returned, so the QCOMPARE against it
    // fails and prints that output.
    return result.exitCode == 0 ? readTree(into) : Tree{{"<7zz x failed>", result.output}};
}

// An hour on a given day of one fixed month in UTC, so dates compare by day: at(11, 12) is one day
// after at(10, 12).
QDateTime at(int day, int hour)
{
    return QDateTime(QDate(2022, 1, day), QTime(hour, 0), Qt::UTC);
}

} // namespace

class TestLibraryAddThread : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<IsolatedEnvironment> env;
    QString src, out;

    // The default name arch.old has its extension swapped for the type, so with type 7z the
    // archive lands at out/arch.7z.
    LibraryAddParams params(const QString &type, const QList<EntryRow> &selection,
                            const QString &archiveName = QStringLiteral("arch.old"))
    {
        return addParams(type, selection, src, out + '/' + archiveName);
    }

    // An archive made by 7zz from files of the given content and modification time.
    bool make7zz(const QString &archive, const QMap<QString, QPair<QByteArray, QDateTime>> &files,
                 const QStringList &options = {})
    {
        const QString stage = env->filePath("stage");
        // The stage is cleared first, so the archive holds only the files passed to this call.
        QDir(stage).removeRecursively();
        for (auto it = files.begin(); it != files.end(); ++it) {
            // Each file's time is set after it is written, so the archived entry carries the given
            // modification time.
            if (!writeTree(stage, {{it.key(), it->first}}) ||
                !setModified(stage + '/' + it.key(), it->second))
                return false;
        }
        // 7zz runs inside the stage and packs ".", so entries are stored with paths relative to
        // the stage.
        return run7zz(QStringList{"a", "-bd", "-y"} + options + QStringList{archive, "."}, stage)
                   .exitCode == 0;
    }

    void expectCleanEnd(const AddRun &run, Outcome outcome)
    {
        QVERIFY(run.ended);
        // This check comes before the QCOMPARE so that a wrong outcome prints the add's message,
        // showing why the add ended as it did.
        QVERIFY2(run.outcome == outcome || run.message.isEmpty(), qPrintable(run.message));
        QCOMPARE(run.outcome, outcome);
        QCOMPARE(run.endCount, 1);
        QVERIFY2(run.message.isEmpty(), qPrintable(run.message));
    }

private slots:
    void init()
    {
        env = std::make_unique<IsolatedEnvironment>();
        QVERIFY(env->isValid());
        src = env->filePath("src");
        out = env->filePath("out");
        QVERIFY(writeTree(src, kSource));
        QVERIFY(QDir().mkpath(out));
    }
    void cleanup() { env.reset(); }

    void everyLibraryTypeWritesANewArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QList<EntryRow>>("selection");
        QTest::addColumn<QStringList>("names");
        // One file and one folder are selected. Multi-file formats must list the folder and its
        // subfolder as items of their own, next to the files.
        const QList<EntryRow> fileAndFolder{{"top.txt", false, {}}, {"docs", true, {}}};
        const QStringList withFolders{"docs", "docs/a.txt", "docs/sub", "docs/sub/b.txt",
                                      "top.txt"};
        QTest::newRow("7z") << "7z" << fileAndFolder << withFolders;
        QTest::newRow("zip") << "zip" << fileAndFolder << withFolders;
        QTest::newRow("wim") << "wim" << fileAndFolder << withFolders;
        QTest::newRow("tar, folder entry") << "tar" << fileAndFolder << withFolders;
        // A tar built from files below a folder, as the window can hand them, lists only those
        // files, with no item for docs or docs/sub.
        QTest::newRow("tar, files below the folder as the window hands them")
            << "tar"
            << QList<EntryRow>{{"top.txt", false, {}},
                               {"docs/a.txt", false, {}},
                               {"docs/sub/b.txt", false, {}}}
            << QStringList{"docs/a.txt", "docs/sub/b.txt", "top.txt"};
        // The single-stream types get one file only, since more is refused.
        for (const char *single : {"bzip2", "gzip", "xz"})
            QTest::newRow(single) << single << QList<EntryRow>{{"top.txt", false, {}}}
                                  << QStringList{"top.txt"};
    }
    void everyLibraryTypeWritesANewArchive()
    {
        QFETCH(QString, type);
        QFETCH(QList<EntryRow>, selection);
        QFETCH(QStringList, names);
        // Naming the archive top.txt.old makes the target out/top.txt.<type>. The single stored
        // stream, named after the archive, can then be expected as top.txt.
        LibraryAddParams p = params(type, selection, "top.txt.old");
        p.compressionIndex = 2;
        const AddRun run = runAdd(std::move(p));
        expectCleanEnd(run, Outcome::Written);
        const QString archive = out + "/top.txt." + type;
        QCOMPARE(folderEntries(out), QStringList{"top.txt." + type});
        QVERIFY(testedOk(archive));
        // Single-stream formats store no name; 7zz then names the file after the archive.
        if (names.size() > 1)
            QCOMPARE(listedNames(archive), names);
        // Only files carry content, so folder names in the list are skipped when building the
        // expected tree.
        Tree expected;
        for (const QString &name : names) {
            if (kSource.contains(name))
                expected.insert(name, kSource.value(name));
        }
        QCOMPARE(extracted(archive, env->filePath("check")), expected);
    }

    void compressionListAlwaysCompresses()
    {
        // "Fastest" must not store, and "Best" must not pack worse than "Normal".
        QByteArray text;
        // About 4000 varied lines give a file large enough that stored and packed sizes differ
        // clearly.
        for (int i = 0; i < 4000; ++i)
            text += QByteArray::number(i * 7919 % 10007) + " line of some text\n";
        QVERIFY(writeTree(src, {{"big.txt", text}}));
        QMap<int, qint64> packed;
        // Each index writes its own archive, level<index>.7z, so the packed sizes can be compared
        // afterwards.
        for (const int index : {0, 2, 4}) {
            LibraryAddParams p =
                params("7z", {{"big.txt", false, {}}}, QStringLiteral("level%1.7z").arg(index));
            p.compressionIndex = index;
            const AddRun run = runAdd(std::move(p));
            expectCleanEnd(run, Outcome::Written);
            // The write must have reported progress at least once.
            QVERIFY(run.progressCount > 0);
            const auto item = listedItem(out + QStringLiteral("/level%1.7z").arg(index), "big.txt");
            QVERIFY2(!item.value("Method").contains("Copy"), qPrintable(item.value("Method")));
            packed[index] = item.value("Packed Size").toLongLong();
            QVERIFY(packed[index] > 0);
        }
        // The lowest index must pack to under a third of the text size, which a stored copy could
        // not do.
        QVERIFY2(packed[0] < text.size() / 3, qPrintable(QString::number(packed[0])));
        QVERIFY(packed[4] <= packed[2]);
    }

    void updateModesDecideByDate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("diskIsNewer");
        QTest::addColumn<QByteArray>("top");
        QTest::addColumn<bool>("extraAdded");
        // Each row gives the mode and whether the disk top.txt is newer than the archived one. It
        // also gives the content top.txt must end with, and whether extra.txt, which the archive
        // lacks, gets added.
        const int replace = int(AddUpdateMode::AddAndReplace);
        const int update = int(AddUpdateMode::AddAndUpdate);
        const int onlyUpdate = int(AddUpdateMode::Update);
        const int sync = int(AddUpdateMode::Sync);
        QTest::newRow("add and replace, disk older")
            << replace << false << QByteArray("disk") << true;
        QTest::newRow("add and update, disk newer") << update << true << QByteArray("disk") << true;
        QTest::newRow("add and update, archive newer")
            << update << false << QByteArray("archived") << true;
        QTest::newRow("update, disk newer") << onlyUpdate << true << QByteArray("disk") << false;
        QTest::newRow("update, archive newer")
            << onlyUpdate << false << QByteArray("archived") << false;
        // Sync with a newer disk file must behave like Update: top.txt is replaced and extra.txt
        // is not added.
        QTest::newRow("sync acts as update") << sync << true << QByteArray("disk") << false;
    }
    void updateModesDecideByDate()
    {
        QFETCH(int, mode);
        QFETCH(bool, diskIsNewer);
        QFETCH(QByteArray, top);
        QFETCH(bool, extraAdded);
        const QString archive = out + "/arch.7z";
        // The archived top.txt is dated at(10, 12); the disk copy then gets a day later or a day
        // earlier.
        QVERIFY(make7zz(archive, {{"top.txt", {"archived", at(10, 12)}}}));
        const QDateTime diskTime = diskIsNewer ? at(11, 12) : at(9, 12);
        QVERIFY(writeTree(src, {{"top.txt", "disk"}, {"extra.txt", "extra"}}));
        QVERIFY(setModified(src + "/top.txt", diskTime));
        LibraryAddParams p =
            params("7z", {{"top.txt", false, diskTime}, {"extra.txt", false, at(1, 1)}}, "arch.7z");
        p.mode = AddUpdateMode(mode);
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        QVERIFY(testedOk(archive));
        Tree expected{{"top.txt", top}};
        if (extraAdded)
            expected.insert("extra.txt", "extra");
        QCOMPARE(extracted(archive, env->filePath("check")), expected);
    }

    void aFolderIsUpdatedFileByFile_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<Tree>("expected");
        QTest::newRow("add and update") << int(AddUpdateMode::AddAndUpdate)
                                        << Tree{{"docs/a.txt", "archived a"},
                                                {"docs/sub/b.txt", "disk b"},
                                                {"docs/c.txt", "new c"}};
        QTest::newRow("update") << int(AddUpdateMode::Update)
                                << Tree{{"docs/a.txt", "archived a"}, {"docs/sub/b.txt", "disk b"}};
    }
    void aFolderIsUpdatedFileByFile()
    {
        // The folder's own date says nothing about the files in it: a newer file inside is
        // taken, an older one stays as archived.
        QFETCH(int, mode);
        QFETCH(Tree, expected);
        const QString archive = out + "/arch.7z";
        // Both archived files are dated at(10, 12). On disk, a.txt is a day older, b.txt a day
        // newer, and c.txt is new.
        QVERIFY(make7zz(archive, {{"docs/a.txt", {"archived a", at(10, 12)}},
                                  {"docs/sub/b.txt", {"archived b", at(10, 12)}}}));
        QDir(src).removeRecursively();
        QVERIFY(writeTree(
            src,
            {{"docs/a.txt", "disk a"}, {"docs/sub/b.txt", "disk b"}, {"docs/c.txt", "new c"}}));
        QVERIFY(setModified(src + "/docs/a.txt", at(9, 12)));
        QVERIFY(setModified(src + "/docs/sub/b.txt", at(11, 12)));
        // The folder row carries an old date, at(1, 1), so choosing by the folder's date would
        // keep everything. The expected trees need the choice made file by file.
        LibraryAddParams p = params("7z", {{"docs", true, at(1, 1)}}, "arch.7z");
        p.mode = AddUpdateMode(mode);
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        QCOMPARE(extracted(archive, env->filePath("check")), expected);
    }

    void intoAnInnerFolder_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("innerFolder");
        // innerFolder is written as the window might send it, with stray slashes or backslashes.
        // stored is the normalised path the entries must land under, including folders the archive
        // does not yet have.
        QTest::addColumn<QString>("stored"); // where the entries land
        QTest::newRow("7z") << "7z"
                            << "inner"
                            << "inner";
        QTest::newRow("7z, window separators around") << "7z"
                                                      << "/inner/"
                                                      << "inner";
        QTest::newRow("zip, backslashes") << "zip"
                                          << "\\inner\\"
                                          << "inner";
        QTest::newRow("7z, folders the archive lacks") << "7z"
                                                       << "inner/new/deeper"
                                                       << "inner/new/deeper";
        QTest::newRow("zip, folders the archive lacks") << "zip"
                                                        << "fresh"
                                                        << "fresh";
    }
    void intoAnInnerFolder()
    {
        QFETCH(QString, type);
        QFETCH(QString, innerFolder);
        QFETCH(QString, stored);
        const QString archive = out + "/arch." + type;
        QVERIFY(make7zz(archive, {{"inner/old.txt", {"old", at(10, 12)}}}));
        LibraryAddParams p = params(type, {{"top.txt", false, {}}, {"docs", true, {}}}, "arch.7z");
        p.innerFolder = innerFolder;
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        QVERIFY(testedOk(archive));
        QCOMPARE(extracted(archive, env->filePath("check")),
                 (Tree{{"inner/old.txt", "old"},
                       {stored + "/top.txt", kSource.value("top.txt")},
                       {stored + "/docs/a.txt", "alpha"},
                       {stored + "/docs/sub/b.txt", "beta"}}));
        // Every folder on the way is an item of its own, once.
        const QStringList names = listedNames(archive);
        QString folder;
        // Walks the stored path prefix by prefix: inner/new/deeper checks inner, then inner/new,
        // then inner/new/deeper. Each must be listed once and be marked as a folder, by the Folder
        // field or by a D attribute.
        for (const QString &part : stored.split('/')) {
            folder += (folder.isEmpty() ? "" : "/") + part;
            QCOMPARE(names.count(folder), 1);
            const auto item = listedItem(archive, folder);
            QVERIFY(item.value("Folder") == "+" || item.value("Attributes").startsWith('D'));
        }
    }

    void encryptionOfANewArchive_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("encryption");
        QTest::addColumn<bool>("encryptNames");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("namesHidden");
        // encryption is the dialog's method index, with -1 for none chosen. method is the text
        // expected in 7zz's Method field for docs/a.txt, and namesHidden says whether listing with
        // a wrong password must fail.
        QTest::newRow("7z") << "7z"
                            << "secret" << 2 << false << "7zAES" << false;
        QTest::newRow("7z, names encrypted") << "7z"
                                             << "secret" << 1 << true << "7zAES" << true;
        QTest::newRow("7z, password with leading blanks as typed")
            << "7z"
            << "  pw" << 2 << false << "7zAES" << false;
        // The dialog offers no method for zip; its own default would be ZipCrypto.
        QTest::newRow("zip, no method chosen") << "zip"
                                               << "secret" << -1 << false << "AES-256" << false;
        QTest::newRow("zip, ZipCrypto") << "zip"
                                        << "secret" << 0 << false << "ZipCrypto" << false;
        QTest::newRow("zip, AES-256") << "zip"
                                      << "secret" << 1 << false << "AES-256" << false;
        QTest::newRow("zip, AES-128") << "zip"
                                      << "secret" << 3 << false << "AES-128" << false;
        // zip cannot encrypt names, so encryptNames is ignored and the wrong password can still
        // list the archive.
        QTest::newRow("zip cannot hide names: skipped")
            << "zip"
            << "secret" << 2 << true << "AES-192" << false;
    }
    void encryptionOfANewArchive()
    {
        QFETCH(QString, type);
        QFETCH(QString, password);
        QFETCH(int, encryption);
        QFETCH(bool, encryptNames);
        QFETCH(QString, method);
        QFETCH(bool, namesHidden);
        LibraryAddParams p = params(type, {{"top.txt", false, {}}, {"docs", true, {}}});
        p.password = password;
        p.encryptionIndex = encryption;
        p.encryptFileNames = encryptNames;
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        const QString archive = out + "/arch." + type;
        QVERIFY(testedOk(archive, password));
        QVERIFY(!testedOk(archive, "wrong"));
        // A password with leading blanks is used as typed, so its trimmed form must not open the
        // archive.
        if (password != password.trimmed())
            QVERIFY(!testedOk(archive, password.trimmed()));
        QVERIFY(listedItem(archive, "docs/a.txt", password).value("Method").contains(method));
        // listedNames gives the single marker entry when 7zz cannot list. That must happen exactly
        // when names were meant to be hidden.
        QCOMPARE(listedNames(archive, "wrong") == QStringList{"<7zz l failed>"}, namesHidden);
    }

    void aZipCryptoArchiveTakesNewFilesUnderAes()
    {
        const QString archive = out + "/arch.zip";
        // The existing zip uses ZipCrypto. The new file must still be encrypted with AES-256 while
        // old.txt keeps ZipCrypto, and both open with the same password.
        QVERIFY(make7zz(archive, {{"old.txt", {"old", at(10, 12)}}},
                        {"-tzip", "-psecret", "-mem=ZipCrypto"}));
        LibraryAddParams p = params("zip", {{"top.txt", false, {}}}, "arch.zip");
        p.password = "secret";
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        QVERIFY(listedItem(archive, "old.txt", "secret").value("Method").contains("ZipCrypto"));
        QVERIFY(listedItem(archive, "top.txt", "secret").value("Method").contains("AES-256"));
        QCOMPARE(extracted(archive, env->filePath("check"), "secret"),
                 (Tree{{"old.txt", "old"}, {"top.txt", kSource.value("top.txt")}}));
    }

    void anEncryptedArchiveKeepsItsPasswordAndHiddenNames()
    {
        const QString archive = out + "/arch.7z";
        QVERIFY(make7zz(archive, {{"old.txt", {"old", at(10, 12)}}}, {"-psecret", "-mhe=on"}));
        LibraryAddParams p = params("7z", {{"top.txt", false, {}}}, "arch.7z");
        p.password = "secret";
        // Settings for new archives only.
        p.encryptFileNames = false;
        p.compressionIndex = 0;
        expectCleanEnd(runAdd(std::move(p)), Outcome::Written);
        // Name encryption on the existing archive must survive even though encryptFileNames is
        // false: a wrong password still cannot list it.
        QCOMPARE(listedNames(archive, "wrong"), QStringList{"<7zz l failed>"});
        QCOMPARE(extracted(archive, env->filePath("check"), "secret"),
                 (Tree{{"old.txt", "old"}, {"top.txt", kSource.value("top.txt")}}));
    }
};

QTEST_GUILESS_MAIN(TestLibraryAddThread)
#include "test_library_add_thread.moc"
