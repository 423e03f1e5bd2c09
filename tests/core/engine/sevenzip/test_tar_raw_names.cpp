// The tar header reader on tars written byte for byte: names as stored, GNU long names,
// pax paths; damaged or hostile headers give nothing rather than reads past the file.

#include "core/engine/sevenzip/nested_open.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/engine/sevenzip/tar_raw_names.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::sevenzip;
using namespace bc::sevenzip::testing;

namespace {

const QByteArray kCp866Name("\x8f\xe0\xa8\xa2\xa5\xe2.txt");

QByteArray sampleTar()
{
    TarBuilder builder;
    builder.addRawFile(kCp866Name, "hello");
    builder.addDir("dir");
    builder.addRawFile("././@LongLink", QByteArray(300, 'n') + '\0', 'L');
    builder.addRawFile("short", "x");
    return builder.finish();
}

enum class Sum
{
    Unsigned,
    Signed, // as old tools wrote it
};

// Rewrites the checksum after a change, so only the change itself is judged.
void resum(QByteArray &tar, qsizetype header, Sum kind = Sum::Unsigned)
{
    std::memset(tar.data() + header + 148, ' ', 8);
    int sum = 0;
    for (qsizetype i = header; i < header + 512; ++i)
        sum += kind == Sum::Signed ? int(static_cast<signed char>(tar[i]))
                                   : int(static_cast<unsigned char>(tar[i]));
    const QByteArray text = QByteArray::number(sum, 8).rightJustified(6, '0');
    std::memcpy(tar.data() + header + 148, text.constData(), 6);
    tar[header + 154] = '\0';
}

} // namespace

class TestTarRawNames : public QObject
{
    Q_OBJECT

private:
    std::optional<QList<ZipRawName>> read(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath("t.tar");
        if (!writeFile(path, bytes))
            return std::nullopt;
        return readTarRawNames(path);
    }

    QTemporaryDir m_dir;

private slots:
    void soundHeaders()
    {
        const auto names = read(sampleTar());
        QVERIFY(names);
        QCOMPARE(names->size(), 3);
        QCOMPARE(names->at(0).name, kCp866Name);
        QCOMPARE(names->at(0).size, 5u);
        QVERIFY(names->at(0).sizeKnown);
        QCOMPARE(names->at(1).name, QByteArray("dir"));
        QVERIFY(!names->at(1).sizeKnown);
        QCOMPARE(names->at(2).name, QByteArray(300, 'n'));
        QVERIFY(!names->at(2).utf8);
    }

    void hostileHeaders_data()
    {
        QTest::addColumn<QByteArray>("tar");
        const QByteArray good = sampleTar();
        QByteArray b = good;
        b[0] = 'X';
        QTest::newRow("checksum wrong") << b;
        b = good;
        std::memcpy(b.data() + 124, "77777777777", 11);
        resum(b, 0);
        QTest::newRow("size past the file") << b;
        b = good;
        b[124] = char(0x80);
        std::memset(b.data() + 125, 0xFF, 11);
        resum(b, 0);
        QTest::newRow("base-256 size past the file") << b;
        TarBuilder huge;
        huge.addRawFile("././@LongLink", QByteArray(100 * 1024, 'n'), 'L');
        huge.addRawFile("x", "x");
        QTest::newRow("long name beyond any name") << huge.finish();
        QTest::newRow("cut inside data") << good.left(512 + 3);
    }

    void hostileHeaders()
    {
        QFETCH(QByteArray, tar);
        QVERIFY(!read(tar));
    }

    // Both readers of a header judge its checksum alike: the name reader and the probe that
    // decides whether a compressed stream is a tar. The first header is an old one, without
    // the ustar magic, so that the probe goes by the checksum alone.
    void checksumForms_data()
    {
        QTest::addColumn<QByteArray>("tar");
        QTest::addColumn<bool>("taken");
        QByteArray good = sampleTar();
        std::memset(good.data() + 257, 0, 8);
        resum(good, 0);
        QTest::newRow("unsigned sum") << good << true;
        QByteArray b = good;
        resum(b, 0, Sum::Signed);
        QVERIFY(b.mid(148, 8) != good.mid(148, 8)); // the name has bytes above 127
        QTest::newRow("signed sum of an old tool") << b << true;
        b = good;
        b[148] = b[148] == '1' ? '2' : '1';
        QTest::newRow("sum off") << b << false;
        b = good;
        std::memset(b.data() + 148, ' ', 8);
        QTest::newRow("no digits") << b << false;
    }

    void checksumForms()
    {
        QFETCH(QByteArray, tar);
        QFETCH(bool, taken);
        const auto names = read(tar);
        QCOMPARE(bool(names), taken);
        if (taken)
            QCOMPARE(names->value(0).name, kCp866Name);
        QCOMPARE(looksLikeTarHeader(tar.left(512)), taken);
    }

    // Bytes changed anywhere: never more entries than headers fit in the file.
    void randomDamage()
    {
        const QByteArray good = sampleTar();
        QRandomGenerator random(1213);
        for (int round = 0; round < 2000; ++round) {
            QByteArray b = good;
            const qsizetype header = 512 * random.bounded(int(b.size() / 512));
            for (int i = 0; i < 1 + random.bounded(3); ++i)
                b[header + random.bounded(512)] = char(random.bounded(256));
            if (random.bounded(2) == 0)
                resum(b, header);
            const auto names = read(b);
            if (!names)
                continue;
            QVERIFY(names->size() <= b.size() / 512);
            for (const ZipRawName &n : *names)
                QVERIFY(n.name.size() <= 64 * 1024);
        }
    }
};

QTEST_GUILESS_MAIN(TestTarRawNames)
#include "test_tar_raw_names.moc"
