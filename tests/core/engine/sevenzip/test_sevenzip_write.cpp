/*
 * Drives writeArchive against real files and checks each result with the 7zz command-line tool. It
 * covers archives created in several formats, levels and encryption modes, and add, delete and
 * rename updates applied one after another to archives 7zz built. It also covers requests a format
 * cannot honour, and failed, cancelled or killed writes. initTestCase must run first: it checks
 * the library loaded and builds the sample tree under m_dir that every test reads through m_src.
 * Each test writes into its own QTemporaryDir, and failure cases compare the archive's bytes
 * before and after to show the original survived.
 */
#include "core/engine/sevenzip/archive_writer.h"
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

// Needed so QTest::addColumn<EncryptionMethod> and QFETCH can carry the enum through the data
// tables.
Q_DECLARE_METATYPE(bc::sevenzip::EncryptionMethod)

namespace {

// Given both to writeArchive and to 7zz on its -p switch, so the two sides must agree on it.
const QString kPassword = QStringLiteral("Write-Pass-7");

// Collects the Path field of every entry in "7zz l -slt" output; as a set it drops order and
// duplicates. With no password no -p switch is passed, and createsArchives expects an empty set
// from an archive whose names are encrypted.
QSet<QString> listedPaths(const QString &archive, const QString &password = QString())
{
    QStringList args{"l", "-slt", archive};
    if (!password.isEmpty())
        args << "-p" + password;
    QSet<QString> paths;
    for (const ListedEntry &e : parseSltListing(run7zz(args).output))
        paths.insert(e.value("Path"));
    return paths;
}

int test7zz(const QString &archive, const QString &password)
{
    // -p with an empty value would make 7zz ask; give it a wrong one instead.
    return run7zz({"t", "-bd", archive, "-p" + (password.isEmpty() ? "none" : password)}).exitCode;
}

} // namespace

class TestSevenZipWrite : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createsArchives_data();
    void createsArchives();
    void updatesAddDeleteRename_data();
    void updatesAddDeleteRename();
    void updatesEncryptedArchive();
    void refusesWhatTheFormatCannotDo_data();
    void refusesWhatTheFormatCannotDo();
    void failedWriteLeavesOriginal_data();
    void failedWriteLeavesOriginal();
    void killedWriteLeavesOriginal();

private:
    // The lookup result is dereferenced without a check, so the name must be one the loaded
    // library knows.
    const FormatInfo &format(const char *name) const
    {
        return *Library::instance().formatByName(QString::fromLatin1(name));
    }
    // Builds an archive with 7zz from readme.txt, empty.dat and docs, run with m_src as the
    // working folder so the stored names are relative. Returns an empty string when 7zz fails,
    // which callers check with QVERIFY.
    QString makeArchiveWith7zz(const QString &folder, const QString &name, const QString &type);

    // Lives for the whole test run, so the sample tree in m_src is shared by every test function.
    QTemporaryDir m_dir;
    QString m_src;
};

void TestSevenZipWrite::initTestCase()
{
    // Stops the whole run if the library did not load, printing its own error message.
    QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
    QVERIFY(m_dir.isValid());
    m_src = m_dir.filePath("src");
    // The tests below expect this tree to hold readme.txt, empty.dat, docs/data.bin,
    // docs/deeper/notes.md and a Cyrillic-named file under docs.
    makeSampleTree(m_src);
}

QString TestSevenZipWrite::makeArchiveWith7zz(const QString &folder, const QString &name,
                                              const QString &type)
{
    const QString path = QDir(folder).filePath(name);
    const auto r =
        run7zz({"a", "-bd", "-t" + type, path, "readme.txt", "empty.dat", "docs"}, m_src);
    return r.exitCode == 0 ? path : QString();
}

void TestSevenZipWrite::createsArchives_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<int>("level");
    QTest::addColumn<EncryptionMethod>("method");
    QTest::addColumn<bool>("encryptHeaders");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expectedMethod"); // part of 7zz's "Method" column

    const auto none = EncryptionMethod::None;
    QTest::newRow("7z ultra") << "a.7z"
                              << "7z" << 9 << none << false << ""
                              << "LZMA2";
    QTest::newRow("7z store") << "a.7z"
                              << "7z" << 0 << none << false << ""
                              << "Copy";
    // A password with method None still encrypts a 7z, and 7zz reports 7zAES.
    QTest::newRow("7z encrypted data") << "a.7z"
                                       << "7z" << 5 << none << false << kPassword << "7zAES";
    // Only this row asks for hidden names, so only it exercises the empty listing without a
    // password.
    QTest::newRow("7z encrypted headers")
        << "a.7z"
        << "7z" << 5 << EncryptionMethod::Aes256 << true << kPassword << "7zAES";
    QTest::newRow("zip") << "a.zip"
                         << "zip" << 5 << none << false << ""
                         << "Deflate";
    // ZipCrypto, the format's own default, only when asked for by name.
    QTest::newRow("zip encrypted, no method named")
        << "a.zip"
        << "zip" << 5 << none << false << kPassword << "AES-256";
    QTest::newRow("zip ZipCrypto")
        << "a.zip"
        << "zip" << 5 << EncryptionMethod::ZipCrypto << false << kPassword << "ZipCrypto";
    QTest::newRow("zip AES-128") << "a.zip"
                                 << "zip" << 5 << EncryptionMethod::Aes128 << false << kPassword
                                 << "AES-128";
    QTest::newRow("zip AES-256") << "a.zip"
                                 << "zip" << 5 << EncryptionMethod::Aes256 << false << kPassword
                                 << "AES-256";
    // A level of -1 leaves options.level unset, and an empty expected method skips the Method
    // check.
    QTest::newRow("tar") << "a.tar"
                         << "tar" << -1 << none << false << ""
                         << "";
    QTest::newRow("wim") << "a.wim"
                         << "wim" << -1 << none << false << ""
                         << "";
}

void TestSevenZipWrite::createsArchives()
{
    QFETCH(QString, fileName);
    QFETCH(QString, formatName);
    QFETCH(int, level);
    QFETCH(EncryptionMethod, method);
    QFETCH(bool, encryptHeaders);
    QFETCH(QString, password);
    QFETCH(QString, expectedMethod);

    QTemporaryDir out;
    const QString archive = out.filePath(fileName);
    UpdatePlan plan;
    // Each pair is a source path and a name inside the archive. empty.dat goes under inner/, a
    // folder that does not exist on disk, so the listing must still show inner/empty.dat.
    plan.add = {{m_src + "/readme.txt", "readme.txt"},
                {m_src + "/docs", "docs"},
                {m_src + "/empty.dat", "inner/empty.dat"}};
    WriteOptions options;
    if (level >= 0)
        options.level = level;
    options.method = method;
    options.encryptHeaders = encryptHeaders;
    // An empty password leaves options.password unset rather than setting it to an empty string.
    if (!password.isEmpty())
        options.password = password;
    const Status status =
        writeArchive(Library::instance(), archive, *Library::instance().formatByName(formatName),
                     plan, options, {});
    QVERIFY2(status.ok(), qPrintable(status.message));

    QCOMPARE(test7zz(archive, password), 0);
    if (!password.isEmpty())
        QVERIFY(test7zz(archive, "wrong") != 0);
    if (encryptHeaders)
        QVERIFY(listedPaths(archive).isEmpty()); // names hidden without the password

    const QSet<QString> paths = listedPaths(archive, password);
    // Only checks that each path is present, so extra folder entries a format adds do not fail the
    // test.
    for (const QString &p :
         {QString("readme.txt"), QString("docs/data.bin"), QString("docs/deeper/notes.md"),
          QString("inner/empty.dat"), QString::fromUtf8("docs/данные файла.txt")})
        QVERIFY2(paths.contains(p), qPrintable(p));

    if (!expectedMethod.isEmpty()) {
        QStringList args{"l", "-slt", archive};
        if (!password.isEmpty())
            args << "-p" + password;
        bool found = false;
        // found takes the result from the docs/data.bin row only. For example, a Method field
        // containing LZMA2 satisfies the "7z ultra" row.
        for (const ListedEntry &e : parseSltListing(run7zz(args).output)) {
            if (e.value("Path") == "docs/data.bin")
                found = e.value("Method").contains(expectedMethod);
        }
        QVERIFY2(found, qPrintable(expectedMethod));
    }

    // 7zz extracts the same bytes that went in.
    const QString extracted = out.filePath("x");
    // -y answers any prompt, and the "none" password keeps 7zz from asking on unencrypted
    // archives.
    const auto r = run7zz({"x", "-bd", "-y", "-o" + extracted, archive,
                           "-p" + (password.isEmpty() ? "none" : password)});
    QVERIFY2(r.exitCode == 0, r.output.constData());
    QCOMPARE(readFile(extracted + "/docs/data.bin"), readFile(m_src + "/docs/data.bin"));
    QCOMPARE(readFile(extracted + "/readme.txt"), readFile(m_src + "/readme.txt"));
    // The nested folder must come back as a folder, not just as the files inside it.
    QVERIFY(QFileInfo(extracted + "/docs/deeper").isDir());
}

void TestSevenZipWrite::updatesAddDeleteRename_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("7z") << "7z";
    QTest::newRow("zip") << "zip";
    QTest::newRow("tar") << "tar";
}

void TestSevenZipWrite::updatesAddDeleteRename()
{
    QFETCH(QString, type);
    QTemporaryDir out;
    // The three writes below each reopen the archive the previous one produced, so their effects
    // add up.
    const QString archive = makeArchiveWith7zz(out.path(), "u." + type, type);
    QVERIFY(!archive.isEmpty());
    const QString extra = out.filePath("extra.txt");
    QVERIFY(writeFile(extra, "added later"));
    const QString newReadme = out.filePath("readme2.txt");
    QVERIFY(writeFile(newReadme, "replacement text"));
    const FormatInfo &fmt = *Library::instance().formatByName(type);

    UpdatePlan add;
    // readme.txt already exists in the archive; adding under the same name replaces it, as the
    // extraction check confirms.
    add.add = {{extra, "added/extra.txt"}, {newReadme, "readme.txt"}};
    Status status = writeArchive(Library::instance(), archive, fmt, add, {}, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    QCOMPARE(test7zz(archive, {}), 0);

    UpdatePlan remove;
    remove.remove = {"docs/deeper"}; // the folder and what is below it
    status = writeArchive(Library::instance(), archive, fmt, remove, {}, {});
    QVERIFY2(status.ok(), qPrintable(status.message));

    UpdatePlan rename;
    // Renaming docs also renames everything stored below it, so docs/data.bin becomes
    // papers/data.bin.
    rename.rename = {{"docs", "papers"}, {"empty.dat", "nothing.dat"}};
    status = writeArchive(Library::instance(), archive, fmt, rename, {}, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    QCOMPARE(test7zz(archive, {}), 0);

    // docs/deeper and its notes.md are gone after the remove, and the folder entry "papers" stays
    // listed.
    QSet<QString> expected{"readme.txt",
                           "nothing.dat",
                           "papers",
                           "papers/data.bin",
                           QString::fromUtf8("papers/данные файла.txt"),
                           "added/extra.txt"};
    QSet<QString> got = listedPaths(archive);
    got.remove("added"); // a folder entry only where the format keeps one
    QCOMPARE(got, expected);

    const QString x = out.filePath("x");
    // No password is passed, so these archives must extract unencrypted.
    QCOMPARE(run7zz({"x", "-bd", "-y", "-o" + x, archive}).exitCode, 0);
    QCOMPARE(readFile(x + "/readme.txt"), QByteArray("replacement text"));
    QCOMPARE(readFile(x + "/added/extra.txt"), QByteArray("added later"));
    QCOMPARE(readFile(x + "/papers/data.bin"), readFile(m_src + "/docs/data.bin"));
}

void TestSevenZipWrite::updatesEncryptedArchive()
{
    QTemporaryDir out;
    const QString archive = out.filePath("secret.7z");
    // -mhe=on encrypts the names too, so even listing needs the password.
    const auto r =
        run7zz({"a", "-bd", "-p" + kPassword, "-mhe=on", archive, "readme.txt", "docs"}, m_src);
    QVERIFY2(r.exitCode == 0, r.output.constData());
    const QString extra = out.filePath("extra.txt");
    QVERIFY(writeFile(extra, "more secrets"));
    UpdatePlan plan;
    plan.add = {{extra, "extra.txt"}};
    // One plan both adds and removes, so a single write must apply both to the encrypted archive.
    plan.remove = {"docs/data.bin"};
    WriteOptions options;
    options.password = kPassword;
    options.encryptHeaders = true;

    // Without the password the original cannot even be read.
    const QByteArray before = readFile(archive);
    // Empty options carry no password, so the write must stop with NeedPassword and leave the file
    // byte for byte as it was.
    Status status = writeArchive(Library::instance(), archive, format("7z"), plan, {}, {});
    QCOMPARE(errorName(status.error), errorName(Error::NeedPassword));
    QCOMPARE(readFile(archive), before);

    status = writeArchive(Library::instance(), archive, format("7z"), plan, options, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    QCOMPARE(test7zz(archive, kPassword), 0);
    // Without the password the updated archive must not test, showing it stayed encrypted.
    QVERIFY(test7zz(archive, {}) != 0);
    const QSet<QString> paths = listedPaths(archive, kPassword);
    QVERIFY(paths.contains("extra.txt"));
    QVERIFY(!paths.contains("docs/data.bin"));
    // The remove took one file only; the rest of docs survives.
    QVERIFY(paths.contains("docs/deeper/notes.md"));
}

void TestSevenZipWrite::refusesWhatTheFormatCannotDo_data()
{
    QTest::addColumn<QString>("formatName");
    QTest::addColumn<EncryptionMethod>("method");
    QTest::addColumn<bool>("encryptHeaders");
    QTest::addColumn<QString>("password");
    // The error travels as an int and is turned back into Error before comparing.
    QTest::addColumn<int>("error");

    QTest::newRow("tar cannot encrypt")
        << "tar" << EncryptionMethod::None << false << kPassword << int(Error::Unsupported);
    QTest::newRow("zip cannot hide names")
        << "zip" << EncryptionMethod::Aes256 << true << kPassword << int(Error::Unsupported);
    QTest::newRow("7z has no AES-128")
        << "7z" << EncryptionMethod::Aes128 << false << kPassword << int(Error::Unsupported);
    QTest::newRow("7z has no ZipCrypto")
        << "7z" << EncryptionMethod::ZipCrypto << false << kPassword << int(Error::Unsupported);
    // A method with no password is a bad argument rather than something the format lacks, hence
    // InvalidArgument.
    QTest::newRow("method without password")
        << "zip" << EncryptionMethod::Aes256 << false << "" << int(Error::InvalidArgument);
    QTest::newRow("iso cannot be written")
        << "iso" << EncryptionMethod::None << false << "" << int(Error::Unsupported);
}

void TestSevenZipWrite::refusesWhatTheFormatCannotDo()
{
    QFETCH(QString, formatName);
    QFETCH(EncryptionMethod, method);
    QFETCH(bool, encryptHeaders);
    QFETCH(QString, password);
    QFETCH(int, error);
    QTemporaryDir out;
    const QString archive = out.filePath("refused.bin");
    UpdatePlan plan;
    plan.add = {{m_src + "/readme.txt", "readme.txt"}};
    WriteOptions options;
    options.method = method;
    options.encryptHeaders = encryptHeaders;
    if (!password.isEmpty())
        options.password = password;
    const Status status =
        writeArchive(Library::instance(), archive, *Library::instance().formatByName(formatName),
                     plan, options, {});
    // Both sides pass through errorName, so the rows compare by the name each Error maps to.
    QCOMPARE(errorName(status.error), errorName(Error(error)));
    // Nothing unencrypted was written in its place.
    QVERIFY(QDir(out.path()).isEmpty());
}

void TestSevenZipWrite::failedWriteLeavesOriginal_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("file to add vanished") << "missing";
    QTest::newRow("rename onto an existing name") << "collision";
    QTest::newRow("unsafe name inside the archive") << "unsafe";
}

void TestSevenZipWrite::failedWriteLeavesOriginal()
{
    QFETCH(QString, failure);
    QTemporaryDir out;
    const QString archive = makeArchiveWith7zz(out.path(), "keep.7z", "7z");
    QVERIFY(!archive.isEmpty());
    const QByteArray before = readFile(archive);

    UpdatePlan plan;
    // Handed to writeArchive by pointer through callbacks.cancel, and set from inside the progress
    // callback.
    std::atomic<bool> cancel{false};
    Callbacks callbacks;
    Error expected = Error::Ok;
    if (failure == "cancel") {
        plan.add = {{m_src + "/docs", "more"}};
        callbacks.cancel = &cancel;
        // Cancelling only once some progress is reported makes the cancel land mid-write rather
        // than before it starts.
        callbacks.progress = [&](std::uint64_t current, std::uint64_t) {
            if (current > 0)
                cancel = true;
        };
        expected = Error::Cancelled;
    } else if (failure == "missing") {
        // The file disappears after the plan is made, before its data is read.
        const QString doomed = out.filePath("doomed.txt");
        QVERIFY(writeFile(doomed, "soon gone"));
        plan.add = {{doomed, "doomed.txt"}};
        // doomed is captured by copy, and the file is removed at the first progress report, before
        // its data is read.
        callbacks.progress = [doomed](std::uint64_t, std::uint64_t) { QFile::remove(doomed); };
        expected = Error::Io;
    } else if (failure == "collision") {
        // empty.dat already exists in the archive, so this rename would give two entries one name.
        plan.rename = {{"readme.txt", "empty.dat"}};
        expected = Error::InvalidArgument;
    } else {
        // A name with ".." would climb above the archive's root when extracted.
        plan.add = {{m_src + "/readme.txt", "../outside.txt"}};
        expected = Error::InvalidArgument;
    }
    const Status status =
        writeArchive(Library::instance(), archive, format("7z"), plan, {}, callbacks);
    QCOMPARE(errorName(status.error), errorName(expected));
    QCOMPARE(readFile(archive), before);
    // No temporary file is left beside it.
    QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{"keep.7z"});
}

void TestSevenZipWrite::killedWriteLeavesOriginal()
{
    // The helper writer comes from the environment; the test fails with the path shown if it is
    // not an executable.
    const QString helper = qEnvironmentVariable("BC_SEVENZIP_WRITER");
    QVERIFY2(QFileInfo(helper).isExecutable(), qPrintable(helper));
    QTemporaryDir out;
    const QString archive = makeArchiveWith7zz(out.path(), "victim.7z", "7z");
    QVERIFY(!archive.isEmpty());
    const QByteArray before = readFile(archive);
    const QString big = out.filePath("big");
    // 4 MiB of random bytes cannot be compressed much, which keeps the write going while the kill
    // arrives. The fixed seed 11 gives the same bytes on every run.
    QByteArray noise(4 * 1024 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(11);
    // Fills 4194304 / 4 = 1048576 32-bit words, which covers the whole buffer.
    gen.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QVERIFY(writeFile(big + "/noise.bin", noise));

    QProcess process;
    process.start(helper, {archive, big});
    QVERIFY(process.waitForStarted());
    // Waits up to 60 seconds for the helper's first output, which must say it is writing before it
    // is killed.
    QVERIFY(process.waitForReadyRead(60000));
    QVERIFY(process.readAll().contains("writing"));
    process.kill();
    QVERIFY(process.waitForFinished());
    // CrashExit confirms the process was killed rather than finishing on its own.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);

    QCOMPARE(readFile(archive), before);
    // The original must still be a valid archive as well as unchanged.
    QCOMPARE(test7zz(archive, {}), 0);
}

QTEST_GUILESS_MAIN(TestSevenZipWrite)
#include "test_sevenzip_write.moc"
