// Damaged and hostile archives end with an error line and a non-zero exit:
// no crash, no hang, nothing written outside the target folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include "arc_test_support.h"

namespace {

// One directory entry as buildArchive writes it: offset is where the entry's block starts in the
// file, and packed is that block's size.
struct RawEntry
{
    QByteArray name;
    bool dir = false;
    quint64 size = 0;
    quint32 crc = 0;
    quint64 offset = 0;
    quint64 packed = 0;
};

// Appends the low `width` bytes of v in little-endian order; for example put(b, 0x0102, 2) appends
// 0x02 then 0x01.
void put(QByteArray &b, quint64 v, int width)
{
    for (int i = 0; i < width; ++i)
        b.append(char(v >> (8 * i)));
}

quint32 crcOf(const QByteArray &b)
{
    // zlib's CRC-32 started from a zero seed.
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

// A stored (uncompressed, unencrypted) block.
QByteArray storedBlock(const QByteArray &data, quint32 rawSize)
{
    // A 16-byte block header: a zero word, the raw size, the data size and the data's CRC. rawSize
    // can differ from data.size(), which the "block lies" row relies on.
    QByteArray b;
    put(b, 0, 4);
    put(b, rawSize, 4);
    put(b, quint32(data.size()), 4);
    put(b, crcOf(data), 4);
    return b + data;
}

// Header, the given data area and a stored directory, laid out as arc does.
QByteArray buildArchive(const QList<RawEntry> &entries, const QByteArray &data,
                        qint64 countOverride = -1)
{
    QByteArray dir;
    // countOverride lets the stored count disagree with the entries that follow.
    put(dir, countOverride >= 0 ? quint64(countOverride) : quint64(entries.size()), 4);
    for (const RawEntry &e : entries) {
        put(dir, e.dir ? 1 : 0, 1);
        put(dir, 0, 1);
        put(dir, quint64(e.name.size()), 2);
        dir += e.name;
        put(dir, 0644, 4);
        put(dir, 1700000000, 8);
        put(dir, 0, 4);
        put(dir, e.size, 8);
        put(dir, e.crc, 4);
        put(dir, e.offset, 8);
        put(dir, e.packed, 8);
    }
    // A zero word ends the entry list; the whole directory is then wrapped in a stored block.
    put(dir, 0, 4);
    const QByteArray dirBlock = storedBlock(dir, quint32(dir.size()));
    QByteArray head("\x89"
                    "BCARC\x1a\n",
                    8);
    put(head, 1, 2);
    put(head, 0, 2);
    put(head, 0, 4);
    // The data area starts right after the 128-byte header, so the directory begins at 128 + data
    // size.
    put(head, quint64(128 + data.size()), 8);
    put(head, quint64(dirBlock.size()), 8);
    // Pads to 124 bytes, then the CRC of those bytes makes the header 128 bytes: 8 magic + 2 + 2 +
    // 4 + 8 + 8 = 32, padded to 124, plus 4.
    head.append(124 - head.size(), '\0');
    put(head, crcOf(head), 4);
    return head + data + dirBlock;
}

QByteArray oneFile(const QByteArray &name, const QByteArray &content)
{
    const QByteArray block = storedBlock(content, quint32(content.size()));
    // Offset 128 points at the single block, placed right after the header.
    RawEntry e{name, false, quint64(content.size()), crcOf(content), 128, quint64(block.size())};
    return buildArchive({e}, block);
}

} // namespace

class TestArcHostile : public QObject
{
    Q_OBJECT

private slots:
    void builderMatchesTheFormat()
    {
        // The hand-built layout is what arc reads, so the hostile cases below
        // fail for their one fault and not for the builder's.
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/ok.arc", oneFile("dir/ok.txt", "fine"));
        const ArcRun x = runArc({"x", tmp.path() + "/ok.arc", "-dp" + tmp.path() + "/out"});
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + "/out/dir/ok.txt"), QByteArray("fine"));
    }

    void hostileArchives_data()
    {
        QTest::addColumn<QByteArray>("archive");
        // Rows marked true pass the listing with exit code 0, because only reading the data shows
        // their fault; the other rows must already fail on "l".
        QTest::addColumn<bool>("dataFault"); // only reading the data can find it
        const QByteArray evil = "owned";
        // Parent references, absolute names, empty parts and "." parts must each be refused.
        QTest::newRow("parent name") << oneFile("../evil.txt", evil) << false;
        QTest::newRow("parent inside") << oneFile("a/../../evil.txt", evil) << false;
        QTest::newRow("absolute name") << oneFile("/tmp/arc-hostile-evil.txt", evil) << false;
        QTest::newRow("empty part") << oneFile("a//evil.txt", evil) << false;
        QTest::newRow("dot name") << oneFile("./evil.txt", evil) << false;
        {
            const QByteArray block = storedBlock(evil, 5);
            RawEntry e{"huge.txt",  false, quint64(1) << 62,
                       crcOf(evil), 128,   quint64(block.size())};
            QTest::newRow("huge size") << buildArchive({e}, block) << false;
            // Each following row changes one field and restores it afterwards, so every archive
            // has exactly one fault; here the entry claims 6 bytes while its block holds 5.
            e.size = 5 + 1;
            QTest::newRow("size one too big") << buildArchive({e}, block) << true;
            e.size = 5;
            e.crc ^= 1;
            QTest::newRow("wrong crc") << buildArchive({e}, block) << true;
            e.crc ^= 1;
            // An offset far past the end of this archive of a few hundred bytes.
            e.offset = 1 << 20;
            QTest::newRow("data outside") << buildArchive({e}, block) << false;
            e.offset = 128;
            // The count says 0xffffffff while only one entry follows.
            QTest::newRow("bad count") << buildArchive({e}, block, 0xffffffffLL) << false;
            // The count says 1 while two entries follow, so the second entry's bytes stand where
            // the terminating zero word is expected.
            QTest::newRow("count too small") << buildArchive({e, e}, block + block, 1) << false;
            // The block header claims 9 raw bytes but carries only 5; the entry's size is set to 9
            // to agree with that claim.
            QByteArray lying = storedBlock(evil, 9); // stored block claiming 9 bytes
            e.packed = quint64(lying.size());
            e.size = 9;
            QTest::newRow("block lies") << buildArchive({e}, lying) << true;
        }
        {
            QByteArray a = oneFile("x.txt", evil);
            // Byte 20 lies in the directory offset field (bytes 16 to 23), which the header CRC
            // covers.
            a[20] = char(a[20] ^ 0x40); // directory offset, caught by the header CRC
            QTest::newRow("header crc") << a << false;
            QByteArray t = oneFile("x.txt", evil);
            // Cutting 3 bytes shortens the stored directory block at the end of the file.
            QTest::newRow("truncated directory") << t.left(t.size() - 3) << false;
            // Keeps 60 of the 128 header bytes.
            QTest::newRow("truncated header") << t.left(60) << false;
        }
    }
    void hostileArchives()
    {
        QFETCH(QByteArray, archive);
        QFETCH(bool, dataFault);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/h.arc";
        writeFile(path, archive);
        const QString target = tmp.path() + "/deep/target";
        if (dataFault)
            QCOMPARE(runArc({"l", path}).exitCode, 0);
        else
            QVERIFY(runArc({"l", path}).out.contains("ERROR: "));
        for (const QStringList &args :
             {QStringList{"t", path}, QStringList{"x", path, "-dp" + target, "-y"},
              QStringList{"e", path, "-dp" + target, "-y"}}) {
            const ArcRun run = runArc(args);
            // The exit code must be non-zero and below 6 for testing, extracting and extracting
            // without paths alike.
            QVERIFY2(run.exitCode > 0 && run.exitCode < 6, qPrintable(args[0] + ": " + run.out));
            QVERIFY2(run.out.contains("ERROR: "), run.out);
        }
        // None of the hostile names may show up above or beside the target folder.
        QVERIFY(!QFile::exists(tmp.path() + "/evil.txt"));
        QVERIFY(!QFile::exists(tmp.path() + "/deep/evil.txt"));
        QVERIFY(!QFile::exists("/tmp/arc-hostile-evil.txt"));
        // Nothing half-written stays behind in the target.
        if (QDir(target).exists())
            QCOMPARE(QDir(target).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    void damagedRealArchives_data()
    {
        QTest::addColumn<QStringList>("crypto");
        QTest::addColumn<int>("damage"); // 0 flip a data byte, 1 cut the end
        QTest::newRow("plain flipped") << QStringList() << 0;
        QTest::newRow("encrypted flipped") << QStringList{"-pk"} << 0;
        QTest::newRow("headers encrypted flipped") << QStringList{"-hpk"} << 0;
        QTest::newRow("plain cut") << QStringList() << 1;
    }
    void damagedRealArchives()
    {
        QFETCH(QStringList, crypto);
        QFETCH(int, damage);
        QTemporaryDir tmp;
        QByteArray text;
        // Enough text that the archive holds real compressed data.
        for (int i = 0; i < 5000; ++i)
            text += "row " + QByteArray::number(i) + "\n";
        writeFile(tmp.path() + "/src/t.txt", text);
        const QString path = tmp.path() + "/r.arc";
        QCOMPARE(
            runArc(QStringList{"a", path, "-dp" + tmp.path() + "/src", "t.txt", "-m1"} << crypto)
                .exitCode,
            0);
        QByteArray bytes = readFile(path);
        if (damage == 0)
            bytes[128 + 16 + 48 + 10] = char(bytes[128 + 16 + 48 + 10] ^ 0x10);
        else
            bytes.chop(bytes.size() / 3);
        writeFile(path, bytes);
        const ArcRun t = runArc(QStringList{"t", path} << crypto);
        QVERIFY(t.exitCode != 0);
        QVERIFY2(t.out.contains("ERROR: "), t.out);
        const ArcRun x = runArc(QStringList{"x", path, "-dp" + tmp.path() + "/out"} << crypto);
        QVERIFY(x.exitCode != 0);
        // A damaged file must leave no extracted copy behind.
        QVERIFY(!QFile::exists(tmp.path() + "/out/t.txt"));
    }

    void plantedLinkIsNotFollowed()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.path() + "/target");
        QDir().mkpath(tmp.path() + "/elsewhere");
        // target/sub is a link to a folder outside the target, so writing sub/evil.txt through it
        // would land in "elsewhere".
        QVERIFY(QFile::link(tmp.path() + "/elsewhere", tmp.path() + "/target/sub"));
        writeFile(tmp.path() + "/l.arc", oneFile("sub/evil.txt", "owned"));
        const ArcRun x = runArc({"x", tmp.path() + "/l.arc", "-dp" + tmp.path() + "/target"});
        QVERIFY(x.exitCode != 0);
        QVERIFY(x.out.contains("ERROR: "));
        QVERIFY(!QFile::exists(tmp.path() + "/elsewhere/evil.txt"));
    }
};

QTEST_GUILESS_MAIN(TestArcHostile)
#include "test_arc_hostile.moc"
