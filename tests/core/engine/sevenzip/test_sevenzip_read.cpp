/*
 * Tests reading archives through the loaded library, with the 7zz command-line tool as the
 * reference. initTestCase packs one sample tree into several formats with 7zz, and with xorriso
 * for an ISO image when it is installed. Each archive is stored in m_samples under the row name
 * the data-driven tests use, and rows whose sample was never made are skipped. Listing and
 * extraction are checked item by item and file by file against 7zz's own output. Other tests cover
 * password prompts, damaged input, progress and cancellation, format detection by content, and
 * archive objects used on separate threads.
 */
#include "core/engine/sevenzip/in_archive.h"
#include "core/engine/sevenzip/library.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

namespace {

// Every encrypted sample is built with this password; callbacks that return any other string are
// expected to get WrongPassword.
const QString kPassword = QStringLiteral("Sesame-42");

// One archive built in initTestCase: where it lies, what to answer password prompts with, and
// whether its headers are encrypted as well.
struct Sample
{
    QString file;
    QString password; // empty: not encrypted
    bool encryptedHeaders = false;
};

} // namespace

// All slots share one temporary folder and one set of samples, so initTestCase must succeed first;
// every other test reads m_samples.
class TestSevenZipRead : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void listingMatches7zz_data();
    void listingMatches7zz();
    void extractionMatches7zz_data();
    void extractionMatches7zz();
    void encryptedHeadersNeedThePassword();
    void encryptedDataNeedsThePassword_data();
    void encryptedDataNeedsThePassword();
    void testNeedsThePasswordOfEncryptedData_data();
    void testNeedsThePasswordOfEncryptedData();
    void testNamesTheItemWithBadData_data();
    void testNamesTheItemWithBadData();
    void extractsSelectedFolder();
    void reportsProgressAndCancels();
    void damagedFilesGiveClearErrors_data();
    void damagedFilesGiveClearErrors();
    void findsFormatByContent();
    void workerThreadsEachWithTheirOwnArchive();

private:
    // Gives the row list shared by several tests. The "iso" row is always added, and the tests
    // skip it when initTestCase made no ISO image.
    void addRows();
    // Answers every password prompt with the sample's password, which is an empty string for
    // unencrypted samples.
    std::unique_ptr<InArchive> openSample(const Sample &sample, Status *status);

    // Holds the source tree and every sample archive until the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_src;
    // Keyed by row name, such as "tar.gz" or "zip AES-256", so data rows can name a sample as a
    // string.
    QMap<QString, Sample> m_samples;
};

void TestSevenZipRead::initTestCase()
{
    QVERIFY2(Library::instance().isLoaded(), qPrintable(Library::instance().errorMessage()));
    // 7zz must be on PATH, because both building the samples and the reference listings and
    // extractions run it.
    QVERIFY(!QStandardPaths::findExecutable("7zz").isEmpty());
    QVERIFY(m_dir.isValid());
    m_src = m_dir.filePath("src");
    makeSampleTree(m_src);
    // The top-level entries packed into every archive. They are relative names, and run7zz gets
    // m_src as its second argument so that they resolve there.
    const QStringList content{"readme.txt", "empty.dat", "docs", "empty folder"};
    // QVERIFY2 inside this lambda returns only from the lambda. After a failure initTestCase goes
    // on to the next sample, and the failed one is never inserted.
    auto make = [&](const QString &name, const QString &file, const QStringList &options,
                    const QString &password = QString(), bool he = false) {
        const QString path = m_dir.filePath(file);
        const auto r = run7zz(QStringList{"a", "-bd", path} + options + content, m_src);
        QVERIFY2(r.exitCode == 0, r.output.constData());
        m_samples.insert(name, Sample{path, password, he});
    };
    make("7z", "plain.7z", {"-t7z"});
    make("7z data encrypted", "data.7z", {"-t7z", "-p" + kPassword}, kPassword);
    // -mhe=on encrypts the header as well, so even listing the names of this archive needs the
    // password.
    make("7z headers encrypted", "headers.7z", {"-t7z", "-p" + kPassword, "-mhe=on"}, kPassword,
         true);
    make("zip", "plain.zip", {"-tzip"});
    make("zip ZipCrypto", "zc.zip", {"-tzip", "-p" + kPassword, "-mem=ZipCrypto"}, kPassword);
    make("zip AES-256", "aes.zip", {"-tzip", "-p" + kPassword, "-mem=AES256"}, kPassword);
    make("tar", "plain.tar", {"-ttar"});
    make("wim", "plain.wim", {"-twim"});
    // These single-stream compressors wrap the tar archive already built rather than the source
    // tree, so their archives hold one item, the tar.
    for (const auto &[type, ext] : {std::pair{"gzip", "gz"}, {"xz", "xz"}, {"bzip2", "bz2"}}) {
        const QString tar = m_samples.value("tar").file;
        const QString out = m_dir.filePath(QString("plain.tar.") + ext);
        const auto r = run7zz({"a", "-bd", QString("-t") + type, out, tar});
        QVERIFY2(r.exitCode == 0, r.output.constData());
        m_samples.insert(QString("tar.") + ext, Sample{out, {}, false});
    }
    // Without xorriso no "iso" key exists, and every row that names it is skipped.
    const QString xorriso = QStandardPaths::findExecutable("xorriso");
    if (!xorriso.isEmpty()) {
        const QString iso = m_dir.filePath("plain.iso");
        const auto r =
            runProgram(xorriso, {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", iso, m_src});
        QVERIFY2(r.exitCode == 0, r.output.constData());
        m_samples.insert("iso", Sample{iso, {}, false});
    }
}

void TestSevenZipRead::addRows()
{
    QTest::addColumn<QString>("sample");
    for (const char *name :
         {"7z", "7z data encrypted", "7z headers encrypted", "zip", "zip ZipCrypto", "zip AES-256",
          "tar", "tar.gz", "tar.xz", "tar.bz2", "wim", "iso"})
        QTest::newRow(name) << QString(name);
}

std::unique_ptr<InArchive> TestSevenZipRead::openSample(const Sample &sample, Status *status)
{
    Callbacks callbacks;
    const QString password = sample.password;
    callbacks.askPassword = [password]() -> std::optional<QString> { return password; };
    return InArchive::open(Library::instance(), sample.file, callbacks, status);
}

void TestSevenZipRead::listingMatches7zz_data()
{
    addRows();
}

void TestSevenZipRead::listingMatches7zz()
{
    QFETCH(QString, sample);
    if (!m_samples.contains(sample))
        QSKIP("xorriso is not installed; no ISO image to read");
    const Sample s = m_samples.value(sample);
    Status status;
    auto archive = openSample(s, &status);
    QVERIFY2(archive, qPrintable(status.message));

    // -slt prints a block of "Key = value" lines per item, which parseSltListing turns into one
    // entry each.
    QStringList args{"l", "-slt", s.file};
    if (!s.password.isEmpty())
        args << "-p" + s.password;
    const auto r = run7zz(args);
    QVERIFY2(r.exitCode == 0, r.output.constData());
    const QList<ListedEntry> listed = parseSltListing(r.output);
    // The counts must agree before index i of our listing can be paired with the i-th block of
    // 7zz's listing; the loop assumes both keep the same order.
    QCOMPARE(int(archive->itemCount()), listed.size());

    for (int i = 0; i < listed.size(); ++i) {
        const ListedEntry &e = listed.at(i);
        const ItemInfo item = archive->item(std::uint32_t(i));
        const QByteArray where = e.value("Path").toUtf8();
        // Single-stream formats without a stored name: 7zz lists none and
        // extracts to the archive's name without its extension; we list that.
        const QString expectedPath =
            e.value("Path").isEmpty() ? QFileInfo(s.file).completeBaseName() : e.value("Path");
        QCOMPARE(item.path, expectedPath);
        // Only compared when 7zz reports the property, since some formats leave it out.
        if (e.contains("Folder"))
            QCOMPARE(item.isDir, e.value("Folder") == "+");
        // Checked in both directions: a size 7zz leaves blank must also be missing from our item's
        // flags.
        if (!e.value("Size").isEmpty()) {
            QVERIFY2(item.has(ItemInfo::KnownSize), where);
            QCOMPARE(QString::number(item.size), e.value("Size"));
        } else {
            QVERIFY2(!item.has(ItemInfo::KnownSize), where);
        }
        if (!e.value("Packed Size").isEmpty()) {
            QVERIFY2(item.has(ItemInfo::KnownPackedSize), where);
            QCOMPARE(QString::number(item.packedSize), e.value("Packed Size"));
        }
        if (!e.value("Modified").isEmpty()) {
            QVERIFY2(item.has(ItemInfo::KnownModified), where);
            // Compared to the second in UTC. A value such as "yyyy-MM-dd HH:mm:ss.fffffff" keeps
            // only its first 19 characters, which drops the fraction.
            QCOMPARE(item.modified.toUTC().toString("yyyy-MM-dd HH:mm:ss"),
                     e.value("Modified").left(19));
        } else {
            QVERIFY2(!item.has(ItemInfo::KnownModified), where);
        }
        if (e.contains("Encrypted") && !e.value("Encrypted").isEmpty()) {
            QVERIFY2(item.has(ItemInfo::KnownEncrypted), where);
            QCOMPARE(item.encrypted, e.value("Encrypted") == "+");
        }
    }
    // Only 7z rows with a password must show an encrypted item; both the data-encrypted and
    // header-encrypted samples start with "7z".
    if (!s.password.isEmpty() && sample.startsWith("7z")) {
        bool anyEncrypted = false;
        for (const ItemInfo &item : archive->items())
            anyEncrypted = anyEncrypted || item.encrypted;
        QVERIFY(anyEncrypted);
    }
}

void TestSevenZipRead::extractionMatches7zz_data()
{
    addRows();
}

void TestSevenZipRead::extractionMatches7zz()
{
    QFETCH(QString, sample);
    if (!m_samples.contains(sample))
        QSKIP("xorriso is not installed; no ISO image to read");
    const Sample s = m_samples.value(sample);
    QTemporaryDir out;
    const QString theirs = out.filePath("theirs");
    const QString ours = out.filePath("ours");
    // -y answers yes to any prompt, and -o takes the output folder joined to the switch without a
    // space.
    QStringList args{"x", "-bd", "-y", "-o" + theirs, s.file};
    if (!s.password.isEmpty())
        args << "-p" + s.password;
    const auto r = run7zz(args);
    QVERIFY2(r.exitCode == 0, r.output.constData());

    Status status;
    auto archive = openSample(s, &status);
    QVERIFY2(archive, qPrintable(status.message));
    // Extraction gets its own callbacks because the ones openSample built are local to that call.
    Callbacks callbacks;
    const QString password = s.password;
    callbacks.askPassword = [password]() -> std::optional<QString> { return password; };
    status = archive->extract(ours, {}, callbacks);
    QVERIFY2(status.ok(), qPrintable(status.message));
    // A clean run must also produce no warnings, not only an Ok status.
    QVERIFY2(status.warnings.isEmpty(), qPrintable(status.warnings.join('\n')));
    const QStringList diffs = compareTrees(theirs, ours);
    QVERIFY2(diffs.isEmpty(), qPrintable(diffs.join('\n')));
    // compareTrees would find no difference between two empty folders, so something must actually
    // have been written.
    QVERIFY(!QDir(ours).isEmpty());
    // A test of the same archive decodes everything and writes nothing.
    QCOMPARE(archive->test({}, callbacks).error, Error::Ok);
}

// Covers three ways opening fails (a refusing callback, no callback, a wrong password) and then a
// password passed as the fifth argument.
void TestSevenZipRead::encryptedHeadersNeedThePassword()
{
    const Sample s = m_samples.value("7z headers encrypted");
    int asked = 0;
    Callbacks refuse;
    refuse.askPassword = [&]() -> std::optional<QString> {
        ++asked;
        return std::nullopt;
    };
    Status status;
    QVERIFY(!InArchive::open(Library::instance(), s.file, refuse, &status));
    QCOMPARE(errorName(status.error), errorName(Error::NeedPassword));
    // At least once rather than exactly once, since the library may ask again while opening.
    QVERIFY(asked >= 1);

    Callbacks none; // nobody to ask
    QVERIFY(!InArchive::open(Library::instance(), s.file, none, &status));
    QCOMPARE(errorName(status.error), errorName(Error::NeedPassword));

    Callbacks wrong;
    wrong.askPassword = []() -> std::optional<QString> { return QString("not it"); };
    QVERIFY(!InArchive::open(Library::instance(), s.file, wrong, &status));
    QCOMPARE(errorName(status.error), errorName(Error::WrongPassword));

    // A password given up front is used without asking.
    auto archive = InArchive::open(Library::instance(), s.file, none, &status, kPassword);
    QVERIFY2(archive, qPrintable(status.message));
    QVERIFY(archive->itemCount() > 0);
}

void TestSevenZipRead::encryptedDataNeedsThePassword_data()
{
    QTest::addColumn<QString>("sample");
    QTest::newRow("7z") << "7z data encrypted";
    QTest::newRow("zip ZipCrypto") << "zip ZipCrypto";
    QTest::newRow("zip AES-256") << "zip AES-256";
}

// Only the data is encrypted here, so opening without any password callback must still succeed.
void TestSevenZipRead::encryptedDataNeedsThePassword()
{
    QFETCH(QString, sample);
    const Sample s = m_samples.value(sample);
    Callbacks none;
    Status status;
    auto archive = InArchive::open(Library::instance(), s.file, none, &status);
    QVERIFY2(archive, qPrintable(status.message)); // names are readable
    // Selects exactly the one readme.txt item, so only its data is decoded and the errors come
    // from it.
    const auto readme = archive->indicesOf({"readme.txt"});
    QCOMPARE(readme.size(), std::size_t(1));

    QTemporaryDir out;
    status = archive->extract(out.path(), readme, none);
    QCOMPARE(errorName(status.error), errorName(Error::NeedPassword));

    Callbacks wrong;
    wrong.askPassword = []() -> std::optional<QString> { return QString("wrong guess"); };
    status = archive->extract(out.path(), readme, wrong);
    QCOMPARE(errorName(status.error), errorName(Error::WrongPassword));
    // Nothing half-decoded is left behind.
    QVERIFY(!QFileInfo::exists(out.filePath("readme.txt")));

    Callbacks right;
    int asked = 0;
    right.askPassword = [&]() -> std::optional<QString> {
        ++asked;
        return kPassword;
    };
    status = archive->extract(out.path(), readme, right);
    QVERIFY2(status.ok(), qPrintable(status.message));
    QCOMPARE(asked, 1); // the wrong one was forgotten, the right one asked once
    QCOMPARE(readFile(out.filePath("readme.txt")), readFile(m_src + "/readme.txt"));
}

void TestSevenZipRead::testNeedsThePasswordOfEncryptedData_data()
{
    encryptedDataNeedsThePassword_data();
}

// Test decodes like extraction does, so it must fail the same way without the password or with a
// wrong one.
void TestSevenZipRead::testNeedsThePasswordOfEncryptedData()
{
    QFETCH(QString, sample);
    Status status;
    auto archive = InArchive::open(Library::instance(), m_samples.value(sample).file, {}, &status);
    QVERIFY2(archive, qPrintable(status.message));
    // Empty callbacks give nothing to ask, which must end in NeedPassword.
    QCOMPARE(errorName(archive->test({}, {}).error), errorName(Error::NeedPassword));

    Callbacks wrong;
    wrong.askPassword = []() -> std::optional<QString> { return QString("wrong guess"); };
    QCOMPARE(errorName(archive->test({}, wrong).error), errorName(Error::WrongPassword));

    Callbacks right;
    right.askPassword = []() -> std::optional<QString> { return kPassword; };
    status = archive->test({}, right);
    QVERIFY2(status.ok(), qPrintable(status.message));
}

void TestSevenZipRead::testNamesTheItemWithBadData_data()
{
    QTest::addColumn<QStringList>("options");
    // Stored data, so the marker's bytes can be found in the archive and spoilt there.
    QTest::newRow("7z") << QStringList{"-t7z", "-m0=Copy", "-ms=off"};
    QTest::newRow("zip") << QStringList{"-tzip", "-mx0"};
}

// Builds an archive with data stored uncompressed and checks that it tests clean. It then flips
// one bit inside bad.txt and expects the test to name that file.
void TestSevenZipRead::testNamesTheItemWithBadData()
{
    QFETCH(QStringList, options);
    QTemporaryDir work;
    const QByteArray marker("BADDATA-MARKER");
    QVERIFY(QDir().mkpath(work.filePath("in/sub")));
    QVERIFY(writeFile(work.filePath("in/good.txt"), QByteArray("good\n").repeated(200)));
    // The marker starts bad.txt, so a byte found by searching for it lies inside this file's
    // stored data.
    QVERIFY(writeFile(work.filePath("in/sub/bad.txt"), marker + QByteArray("bad\n").repeated(200)));
    const QString file = work.filePath("t.arch");
    const auto made =
        run7zz(QStringList{"a", "-bd"} + options + QStringList{file, "good.txt", "sub"},
               work.filePath("in"));
    QVERIFY2(made.exitCode == 0, made.output.constData());
    {
        Status status;
        auto archive = InArchive::open(Library::instance(), file, {}, &status);
        QVERIFY2(archive, qPrintable(status.message));
        status = archive->test({}, {});
        QVERIFY2(status.ok(), qPrintable(status.message));
    }

    QByteArray bytes = readFile(file);
    const qsizetype at = bytes.indexOf(marker);
    // Found past offset 0 and only once, so the flip below lands in bad.txt's data and never in a
    // header.
    QVERIFY(at > 0);
    QCOMPARE(bytes.indexOf(marker, at + 1), qsizetype(-1));
    // XOR with 0x20 flips the letter-case bit of the fourth marker byte, so "BADDATA" becomes
    // "BADdATA". The length stays the same, so the headers still parse and only the CRC check
    // fails.
    bytes[at + 3] = char(bytes.at(at + 3) ^ 0x20);
    QVERIFY(writeFile(file, bytes));
    Status status;
    auto archive = InArchive::open(Library::instance(), file, {}, &status);
    QVERIFY2(archive, qPrintable(status.message)); // the headers are sound
    status = archive->test({}, {});
    QCOMPARE(errorName(status.error), errorName(Error::Damaged));
    // The message has the form "<path inside the archive>: CRC error".
    QCOMPARE(status.message, QString("sub/bad.txt: CRC error"));
}

void TestSevenZipRead::extractsSelectedFolder()
{
    Status status;
    auto archive = openSample(m_samples.value("zip"), &status);
    QVERIFY(archive);
    const auto indices = archive->indicesOf({"docs/deeper"});
    QCOMPARE(indices.size(), std::size_t(2)); // the folder and notes.md
    QTemporaryDir out;
    // The selected folder is extracted under its full stored path, and nothing outside the
    // selection is written.
    status = archive->extract(out.path(), indices, {});
    QVERIFY2(status.ok(), qPrintable(status.message));
    QCOMPARE(readFile(out.filePath("docs/deeper/notes.md")),
             readFile(m_src + "/docs/deeper/notes.md"));
    QVERIFY(!QFileInfo::exists(out.filePath("readme.txt")));
    QVERIFY(!QFileInfo::exists(out.filePath("docs/data.bin")));
}

void TestSevenZipRead::reportsProgressAndCancels()
{
    Status status;
    auto archive = openSample(m_samples.value("7z"), &status);
    QVERIFY(archive);
    std::uint64_t last = 0, total = 0;
    bool monotonic = true;
    Callbacks watch;
    // Records whether progress ever went backwards, plus the last reported value and maximum.
    watch.progress = [&](std::uint64_t current, std::uint64_t max) {
        monotonic = monotonic && current >= last;
        last = current;
        total = max;
    };
    QTemporaryDir out;
    QVERIFY(archive->extract(out.path(), {}, watch).ok());
    QVERIFY(monotonic);
    // The sample tree must give more than 96 KiB to extract, so progress reports more than a
    // trivial amount.
    QVERIFY(total > 96 * 1024);
    // A finished run must end with current equal to the maximum.
    QCOMPARE(last, total);

    std::atomic<bool> cancel{false};
    Callbacks stop;
    stop.cancel = &cancel;
    // The first progress call sets the flag, so extraction stops after it has started and must
    // return Cancelled.
    stop.progress = [&](std::uint64_t, std::uint64_t) { cancel = true; };
    QTemporaryDir out2;
    QCOMPARE(errorName(archive->extract(out2.path(), {}, stop).error), errorName(Error::Cancelled));
    // The flag stays set after the cancelled extraction, so it is cleared before test runs and is
    // set again by test's first progress call.
    cancel = false;
    QCOMPARE(errorName(archive->test({}, stop).error), errorName(Error::Cancelled));

    // A flag already set before open makes the open itself fail with Cancelled.
    std::atomic<bool> already{true};
    Callbacks early;
    early.cancel = &already;
    QVERIFY(!InArchive::open(Library::instance(), m_samples.value("zip").file, early, &status));
    QCOMPARE(errorName(status.error), errorName(Error::Cancelled));
}

void TestSevenZipRead::damagedFilesGiveClearErrors_data()
{
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QString>("damage");
    // Ten samples times three kinds of damage give 30 rows, the loop below adds five corrupted
    // rows, and three rows use files with no sample behind them, 38 in all.
    for (const char *name : {"7z", "7z headers encrypted", "zip", "zip AES-256", "tar", "tar.gz",
                             "tar.xz", "tar.bz2", "wim", "iso"}) {
        for (const char *damage : {"truncated", "head only", "empty"})
            QTest::newRow(qPrintable(QString("%1, %2").arg(name, damage)))
                << QString(name) << QString(damage);
    }
    for (const char *name : {"7z", "zip", "tar.gz", "tar.xz", "tar.bz2"})
        QTest::newRow(qPrintable(QString("%1, corrupted data").arg(name)))
            << QString(name) << QString("corrupted");
    // An empty sample means no source archive; the damage string becomes the file name itself.
    QTest::newRow("random bytes named .7z") << ""
                                            << "random.7z";
    QTest::newRow("text named .zip") << ""
                                     << "text.zip";
    QTest::newRow("random bytes named .iso") << ""
                                             << "random.iso";
}

void TestSevenZipRead::damagedFilesGiveClearErrors()
{
    QFETCH(QString, sample);
    QFETCH(QString, damage);
    if (!sample.isEmpty() && !m_samples.contains(sample))
        QSKIP("xorriso is not installed; no ISO image to damage");
    QTemporaryDir work;
    const Sample s = m_samples.value(sample);
    // Rows with an empty sample use a default Sample, so there is no file and no password; their
    // name is replaced below.
    const QByteArray good = sample.isEmpty() ? QByteArray() : readFile(s.file);
    QByteArray bad;
    QString name = work.filePath("damaged." + QFileInfo(s.file).fileName());
    if (damage == "truncated") {
        // Keeps the first two thirds of the bytes: a 90000-byte archive becomes 60000 bytes.
        bad = good.left(good.size() * 2 / 3);
    } else if (damage == "head only") {
        // Only the first 40 bytes stay, enough for a signature but not for a whole header.
        bad = good.left(40);
    } else if (damage == "corrupted") {
        bad = good;
        // Inside the packed data, away from the headers at either end.
        for (qsizetype i = bad.size() / 3; i < bad.size() / 3 + 64; ++i)
            bad[i] = char(bad.at(i) ^ 0x5A);
    } else if (damage.startsWith("random")) {
        // Fills 70000 bytes with the same pattern on every run, each byte below 251.
        bad = QByteArray(70000, '\0');
        for (qsizetype i = 0; i < bad.size(); ++i)
            bad[i] = char((i * 7919 + 13) % 251);
        name = work.filePath(damage);
    } else if (damage.startsWith("text")) {
        bad = QByteArray("This is just a letter, not an archive.\n").repeated(50);
        name = work.filePath(damage);
    }
    QVERIFY(writeFile(name, bad));

    Callbacks callbacks;
    const QString password = s.password;
    callbacks.askPassword = [password]() -> std::optional<QString> { return password; };
    Status status;
    // A damaged file may already fail to open, or it may open and then fail to extract; either way
    // status ends up holding the failure.
    auto archive = InArchive::open(Library::instance(), name, callbacks, &status);
    const QString target = work.filePath("out");
    if (archive)
        status = archive->extract(target, {}, callbacks);
    QVERIFY2(!status.ok(), "a damaged file was read without error");
    // Only these two errors are accepted as the clear answer for damaged input.
    QVERIFY2(status.error == Error::Damaged || status.error == Error::NotArchive,
             errorName(status.error));
    QVERIFY(!status.message.isEmpty());
    // Whatever was written stays in the target folder.
    const QStringList left = QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    for (const QString &entry : left)
        QVERIFY2(entry == "out" || entry == QFileInfo(name).fileName(), qPrintable(entry));
}

void TestSevenZipRead::findsFormatByContent()
{
    // A zip archive under a misleading name still opens, by its signature.
    QTemporaryDir work;
    const QString renamed = work.filePath("zip-in-disguise.dat");
    QVERIFY(QFile::copy(m_samples.value("zip").file, renamed));
    Status status;
    auto archive = InArchive::open(Library::instance(), renamed, {}, &status);
    QVERIFY2(archive, qPrintable(status.message));
    QCOMPARE(archive->format().name.toLower(), QString("zip"));

    // Given the wrong list of formats it is not an archive.
    const FormatInfo *sevenZ = Library::instance().formatByName("7z");
    // This overload tries only the formats in the list, so a zip offered only as 7z is not
    // recognized.
    QVERIFY(!InArchive::open(Library::instance(), renamed, {sevenZ}, {}, &status));
    QCOMPARE(errorName(status.error), errorName(Error::NotArchive));

    // A missing file must give Io, which keeps it apart from NotArchive.
    QVERIFY(!InArchive::open(Library::instance(), work.filePath("missing.7z"), {}, &status));
    QCOMPARE(errorName(status.error), errorName(Error::Io));
}

void TestSevenZipRead::workerThreadsEachWithTheirOwnArchive()
{
    // Several workers at once, one archive object each, as the listing and
    // extract threads do.
    const QStringList names{"7z", "zip AES-256", "tar.xz", "7z headers encrypted"};
    QTemporaryDir out;
    std::vector<Status> results(names.size());
    std::vector<std::thread> threads;
    for (int i = 0; i < names.size(); ++i) {
        const Sample s = m_samples.value(names.at(i));
        const QString target = out.filePath(QString::number(i));
        // s and target are copied into each thread. results is shared, but each thread writes only
        // its own slot i, and every slot is read only after all threads have joined.
        threads.emplace_back([s, target, &results, i] {
            Callbacks callbacks;
            const QString password = s.password;
            callbacks.askPassword = [password]() -> std::optional<QString> { return password; };
            Status status;
            auto archive = InArchive::open(Library::instance(), s.file, callbacks, &status);
            // Holds the extraction's status, or the open failure when no archive object was made.
            results[std::size_t(i)] = archive ? archive->extract(target, {}, callbacks) : status;
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < names.size(); ++i)
        QVERIFY2(results[std::size_t(i)].ok(), qPrintable(results[std::size_t(i)].message));
    QCOMPARE(readFile(out.filePath("0/docs/data.bin")), readFile(m_src + "/docs/data.bin"));
    QCOMPARE(readFile(out.filePath("1/docs/data.bin")), readFile(m_src + "/docs/data.bin"));
    QCOMPARE(readFile(out.filePath("3/docs/data.bin")), readFile(m_src + "/docs/data.bin"));
    // Index 2 is tar.xz, which extracts to the single plain.tar rather than the tree, so only its
    // size is checked.
    QVERIFY(QFileInfo(out.filePath("2/plain.tar")).size() > 96 * 1024);
}

QTEST_GUILESS_MAIN(TestSevenZipRead)
#include "test_sevenzip_read.moc"
