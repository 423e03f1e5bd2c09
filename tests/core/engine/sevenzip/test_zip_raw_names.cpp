// The zip central directory reader on zips written byte for byte: what it gives for a
// sound directory, and that a damaged or hostile one gives nothing rather than
// reading past what the file holds.

#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/zip_raw_names.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <zlib.h>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

namespace {

// A name with bytes above 127, added without the UTF-8 flag, so tests can check it comes back
// exactly as stored.
const QByteArray kCp866Name("\x8f\xe0\xa8\xa2\xa5\xe2.txt");

// Three entries: the raw name with five bytes of data, a folder "dir/" with none, and a UTF-8 name
// flagged as such.
QByteArray sampleZip()
{
    return makeRawNameZip({{kCp866Name, "hello", false},
                           {QByteArray("dir/"), {}, false},
                           {QStringLiteral("Юникод.txt").toUtf8(), "x", true}});
}

// Writes little-endian as zip stores it; for example 0x1234 puts 0x34 at `at` and 0x12 at at + 1.
void put16At(QByteArray &b, qsizetype at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

// The low half goes first, giving the four bytes in little-endian order.
void put32At(QByteArray &b, qsizetype at, quint32 v)
{
    put16At(b, at, quint16(v & 0xFFFF));
    put16At(b, at + 2, quint16(v >> 16));
}

// The last match is taken because a stub or other data before the end record could hold the same
// four bytes.
qsizetype endRecord(const QByteArray &zip)
{
    return zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
}

// Only the first entry's header is edited, so the first match is the one wanted.
qsizetype firstCentral(const QByteArray &zip)
{
    return zip.indexOf(QByteArray("PK\x01\x02", 4));
}

// Builds an Info-ZIP Unicode Path extra field: the id bytes, a length of 5 plus the UTF-8 size,
// version 1, the CRC-32 of the stored name, then the UTF-8 name. For "Привет.txt" (16 UTF-8 bytes)
// the length is 21. rightCrc false flips the CRC's lowest bit.
QByteArray unicodePathExtra(const QByteArray &storedName, const QString &name, bool rightCrc)
{
    const QByteArray utf8 = name.toUtf8();
    quint32 crc = quint32(
        crc32(0, reinterpret_cast<const Bytef *>(storedName.constData()), uInt(storedName.size())));
    if (!rightCrc)
        crc ^= 1;
    QByteArray extra;
    extra.append("\x75\x70", 2);
    extra.append(char((5 + utf8.size()) & 0xFF)).append(char((5 + utf8.size()) >> 8));
    extra.append(char(1));
    for (int i = 0; i < 4; ++i)
        extra.append(char((crc >> (8 * i)) & 0xFF));
    return extra + utf8;
}

} // namespace

class TestZipRawNames : public QObject
{
    Q_OBJECT

private:
    // Every call overwrites the same t.zip. A failed write also gives nullopt, which looks the
    // same as the reader rejecting the file.
    std::optional<QList<ZipRawName>> read(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("t.zip");
        if (!writeFile(path, bytes))
            return std::nullopt;
        return readZipRawNames(path);
    }

    QTemporaryDir m_dir;

private slots:
    void soundDirectory_data()
    {
        QTest::addColumn<QByteArray>("zip");
        QTest::newRow("plain") << sampleZip();
        // A self-extracting stub before the archive shifts every offset alike.
        QTest::newRow("stub before") << QByteArray(4096, 'M') + sampleZip();
        QByteArray commented = sampleZip();
        // Offset 20 of the end record is the comment length; 7 matches the seven bytes of
        // "comment" appended after it.
        put16At(commented, endRecord(commented) + 20, 7);
        commented += "comment";
        QTest::newRow("archive comment") << commented;
    }

    void soundDirectory()
    {
        QFETCH(QByteArray, zip);
        const auto names = read(zip);
        QVERIFY(names);
        QCOMPARE(names->size(), 3);
        QCOMPARE(names->at(0).name, kCp866Name);
        QVERIFY(!names->at(0).utf8);
        QCOMPARE(names->at(0).size, 5u);
        QCOMPARE(names->at(0).packedSize, 5u);
        // For a stored entry both sizes equal the data's five bytes, and the CRC must match zlib's
        // for "hello".
        QCOMPARE(names->at(0).crc, quint32(crc32(0, reinterpret_cast<const Bytef *>("hello"), 5)));
        QCOMPARE(names->at(1).name, QByteArray("dir/"));
        QCOMPARE(names->at(2).name, QStringLiteral("Юникод.txt").toUtf8());
        QVERIFY(names->at(2).utf8);
    }

    // An Info-ZIP Unicode path counts only while its CRC belongs to the stored name.
    void unicodePathField()
    {
        const QString real = QStringLiteral("Привет.txt");
        for (const bool rightCrc : {true, false}) {
            const auto names = read(makeRawNameZip(
                {{kCp866Name, "a", false, unicodePathExtra(kCp866Name, real, rightCrc)}}));
            QVERIFY(names);
            QCOMPARE(names->size(), 1);
            QCOMPARE(names->at(0).utf8, rightCrc);
            QCOMPARE(names->at(0).name, rightCrc ? real.toUtf8() : kCp866Name);
        }
    }

    void hostileDirectory_data()
    {
        QTest::addColumn<QByteArray>("zip");
        const QByteArray good = sampleZip();
        const qsizetype end = endRecord(good);
        const qsizetype central = firstCentral(good);

        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("cut short") << good.chopped(1);
        QByteArray b = good;
        // Offsets 8 and 10 hold the entry counts; 65534 entries cannot fit, since each central
        // record takes at least 46 bytes.
        put16At(b, end + 8, 0xFFFE);
        put16At(b, end + 10, 0xFFFE);
        QTest::newRow("more entries than room") << b;
        b = good;
        // 0xFFFF in the counts says the real values sit in zip64 records, which this file lacks.
        put16At(b, end + 8, 0xFFFF);
        put16At(b, end + 10, 0xFFFF);
        QTest::newRow("zip64 without its records") << b;
        b = good;
        // Offset 16 holds where the directory starts, here far past the file's end.
        put32At(b, end + 16, 0x7FFFFFF0);
        QTest::newRow("directory beyond the file") << b;
        b = good;
        // Offset 12 holds the directory's size.
        put32At(b, end + 12, 0xFFFFFF00);
        QTest::newRow("directory larger than the file") << b;
        b = good;
        // Offsets 28 and 30 of a central header hold the name and extra-field lengths.
        put16At(b, central + 28, 0xFFFF);
        QTest::newRow("name past the directory") << b;
        b = good;
        put16At(b, central + 30, 0x4000);
        QTest::newRow("extra past the directory") << b;
        b = good;
        // Changes the last byte of the central header signature.
        b[central + 3] = 0x09;
        QTest::newRow("bad entry signature") << b;
        b = good;
        // Offset 4 holds the disk number, so a nonzero value claims a multi-disk archive.
        put16At(b, end + 4, 1);
        QTest::newRow("spans disks") << b;
        b = good;
        // Claims 100 bytes of comment where none follow.
        put16At(b, end + 20, 100);
        QTest::newRow("comment past the end") << b;
    }

    void hostileDirectory()
    {
        QFETCH(QByteArray, zip);
        QVERIFY(!read(zip));
    }

    // Bytes changed anywhere: never more entries than the file has room for, never a
    // name longer than the file. (The sanitizer build catches reads out of bounds.)
    void randomDamage()
    {
        const QByteArray good = sampleZip();
        // A fixed seed keeps the 3000 rounds the same on every run, so a failure can be repeated.
        QRandomGenerator random(20261213);
        for (int round = 0; round < 3000; ++round) {
            QByteArray b = good;
            const int changes = 1 + random.bounded(4);
            for (int i = 0; i < changes; ++i)
                b[random.bounded(int(b.size()))] = char(random.bounded(256));
            // About one round in eight also cuts the file short at a random point.
            if (random.bounded(8) == 0)
                b.truncate(random.bounded(int(b.size())));
            const auto names = read(b);
            if (!names)
                continue;
            // 46 bytes is the smallest central directory record, so a 460-byte file can list at
            // most 10 entries.
            QVERIFY(names->size() <= b.size() / 46);
            for (const ZipRawName &n : *names)
                QVERIFY(n.name.size() < b.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestZipRawNames)
#include "test_zip_raw_names.moc"
