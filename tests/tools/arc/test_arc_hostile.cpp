// Damaged and hostile archives end with an error line and a non-zero exit:
// no crash, no hang, nothing written outside the target folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <zlib.h>

#include "arc_test_support.h"

namespace {

// Describes one directory entry as buildArchive writes it. The offset and packed values locate the
// entry's stored blocks in the file, and size and crc describe the bytes after unpacking.
struct RawEntry
{
    QByteArray name;
    bool dir = false;
    quint64 size = 0;
    quint32 crc = 0;
    quint64 offset = 0;
    quint64 packed = 0;
    quint64 start = 0; // version 2: where the entry begins in its run
    bool encrypted = false;
};

// Appends v little-endian in width bytes. For example, put(b, 256, 2) appends 0x00 then 0x01, and
// a width of 12 gives eight bytes of value followed by four zero bytes.
void put(QByteArray &b, quint64 v, int width)
{
    // Fields wider than eight bytes are zero above the value.
    for (int i = 0; i < width; ++i)
        b.append(char(i < 8 ? v >> (8 * i) : 0));
}

quint32 crcOf(const QByteArray &b)
{
    // Standard zlib CRC-32 of the whole array, starting from zero.
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size())));
}

// A stored (uncompressed, unencrypted) block.
QByteArray storedBlock(const QByteArray &data, quint32 rawSize)
{
    // The block header is 16 bytes: four zero bytes, the unpacked size, the stored length and the
    // CRC of the stored bytes. The data follows it. rawSize is a separate argument so that a block
    // can claim a size its data does not have.
    QByteArray b;
    put(b, 0, 4);
    put(b, rawSize, 4);
    put(b, quint32(data.size()), 4);
    put(b, crcOf(data), 4);
    return b + data;
}

// Encryption settings of the header: one AES-256/CTR layer and the given cost.
struct RawCrypto
{
    quint32 iterations = 0;
    bool dirEncrypted = false;
};

// Header, the given data area and a stored directory, laid out as arc does.
QByteArray buildArchive(const QList<RawEntry> &entries, const QByteArray &data,
                        qint64 countOverride = -1, const RawCrypto *crypto = nullptr,
                        int version = 1)
{
    // The directory starts with the entry count. countOverride lets that count disagree with the
    // number of entries actually written, and -1 means the real count.
    QByteArray dir;
    put(dir, countOverride >= 0 ? quint64(countOverride) : quint64(entries.size()), 4);
    for (const RawEntry &e : entries) {
        put(dir, e.dir ? 1 : 0, 1);
        put(dir, e.encrypted ? 1 : 0, 1);
        put(dir, quint64(e.name.size()), 2);
        dir += e.name;
        put(dir, 0644, 4);
        put(dir, 1700000000, 8);
        put(dir, 0, 4);
        put(dir, e.size, 8);
        put(dir, e.crc, 4);
        put(dir, e.offset, 8);
        put(dir, e.packed, 8);
        // Only version 2 directories carry the start of each entry within its run. Version 1
        // entries end at packed.
        if (version >= 2)
            put(dir, e.start, 8);
    }
    // Four zero bytes close the entry list.
    put(dir, 0, 4);
    const QByteArray dirBlock = storedBlock(dir, quint32(dir.size()));
    QByteArray head("\x89"
                    "BCARC\x1a\n",
                    8);
    // The 8-byte signature is followed by the version and a flags field. The flags are 0 without
    // encryption, 2 when only data is encrypted, and 3 when the directory is encrypted too.
    put(head, quint64(version), 2);
    put(head, crypto ? (crypto->dirEncrypted ? 3 : 2) : 0, 2);
    put(head, 0, 4);
    // These are the file offset where the directory block begins (128 plus the data area) and the
    // directory block's length. With a 5-byte file, for example, the data area is a 21-byte block,
    // so the directory begins at 149.
    put(head, quint64(128 + data.size()), 8);
    put(head, quint64(dirBlock.size()), 8);
    if (crypto) {
        put(head, 1, 1); // one layer
        put(head, 0, 3); // reserved
        put(head, 1, 1); // AES
        put(head, 1, 1); // CTR
        put(head, 256, 2);
        put(head, 0, 12); // no further layers
        put(head, crypto->iterations, 4);
        head.append(32, '\x5a'); // salt and check value
    }
    // Padding fills the header to 124 bytes whatever the crypto section added. The CRC of those
    // 124 bytes then makes it exactly 128, which is why every data offset in these tests starts at
    // 128.
    head.append(124 - head.size(), '\0');
    put(head, crcOf(head), 4);
    return head + data + dirBlock;
}

// Version 2: entries sharing one run of blocks.
QByteArray sharedRun(const QList<RawEntry> &entries, const QByteArray &data,
                     const RawCrypto *crypto = nullptr)
{
    return buildArchive(entries, data, -1, crypto, 2);
}

QByteArray oneFile(const QByteArray &name, const QByteArray &content)
{
    // The single block sits right after the header. Its packed length is 16 plus the content
    // length.
    const QByteArray block = storedBlock(content, quint32(content.size()));
    RawEntry e{name, false, quint64(content.size()), crcOf(content), 128, quint64(block.size())};
    return buildArchive({e}, block);
}

} // namespace

class TestArcHostile : public QObject
{
    Q_OBJECT

private slots:
    // A well-formed archive built by hand must extract cleanly.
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
        // dataFault rows pass every directory check. Listing therefore succeeds, and only t, x and
        // e, which read the blocks, report the error.
        QTest::addColumn<bool>("dataFault"); // only reading the data can find it
        const QByteArray evil = "owned";
        // These five rows carry names that are parent steps, absolute paths, empty parts or dot
        // parts. Each must be refused before anything is written.
        QTest::newRow("parent name") << oneFile("../evil.txt", evil) << false;
        QTest::newRow("parent inside") << oneFile("a/../../evil.txt", evil) << false;
        QTest::newRow("absolute name") << oneFile("/tmp/arc-hostile-evil.txt", evil) << false;
        QTest::newRow("empty part") << oneFile("a//evil.txt", evil) << false;
        QTest::newRow("dot name") << oneFile("./evil.txt", evil) << false;
        {
            const QByteArray block = storedBlock(evil, 5);
            // A size of 2^62 recorded for a 5-byte block cannot fit the data, so it is rejected
            // from the directory alone.
            RawEntry e{"huge.txt",  false, quint64(1) << 62,
                       crcOf(evil), 128,   quint64(block.size())};
            QTest::newRow("huge size") << buildArchive({e}, block) << false;
            e.size = 5 + 1;
            QTest::newRow("size one too big") << buildArchive({e}, block) << true;
            e.size = 5;
            e.crc ^= 1;
            QTest::newRow("wrong crc") << buildArchive({e}, block) << true;
            e.crc ^= 1;
            // 1 MiB is far past the end of this small file, so the entry's data lies outside it.
            e.offset = 1 << 20;
            QTest::newRow("data outside") << buildArchive({e}, block) << false;
            e.offset = 128;
            QTest::newRow("bad count") << buildArchive({e}, block, 0xffffffffLL) << false;
            // Two entries are written but the count says 1. The directory then holds bytes past
            // the counted entries.
            QTest::newRow("count too small") << buildArchive({e, e}, block + block, 1) << false;
            // Two entries over the same bytes: a small file listing as many times its size.
            const RawEntry twin{"twin.txt", false, 5, crcOf(evil), 128, quint64(block.size())};
            QTest::newRow("entries share their data")
                << buildArchive(
                       {RawEntry{"a.txt", false, 5, crcOf(evil), 128, quint64(block.size())}, twin},
                       block)
                << false;
            // This entry starts 4 bytes into the first entry's block, so its range lies inside
            // that other entry's range.
            const RawEntry inner{"inner.txt", false,   5,
                                 crcOf(evil), 128 + 4, quint64(block.size() - 4)};
            QTest::newRow("one entry's data inside another's")
                << buildArchive(
                       {RawEntry{"a.txt", false, 5, crcOf(evil), 128, quint64(block.size())},
                        inner},
                       block)
                << false;
            e.size = ~quint64(0); // rounding up to whole blocks must not wrap to zero
            QTest::newRow("size near 2^64") << buildArchive({e}, block) << false;
            // This size is 2^64 - 2^26 + 1. Adding 64 MiB - 1 to it reaches exactly 2^64, which
            // wraps to zero, so it is the first size where such a rounding would overflow.
            e.size = ~quint64(0) - (quint64(64) << 20) + 2;
            QTest::newRow("size just below 2^64") << buildArchive({e}, block) << false;
            e.size = 5;
            // The block's header claims 9 unpacked bytes but holds only 5. The entry agrees with
            // the header, so the lie shows only once the block is read.
            QByteArray lying = storedBlock(evil, 9); // stored block claiming 9 bytes
            e.packed = quint64(lying.size());
            e.size = 9;
            QTest::newRow("block lies") << buildArchive({e}, lying) << true;
        }
        {
            QByteArray a = oneFile("x.txt", evil);
            // Offset 20 lies inside the header field giving where the directory begins. The stored
            // header CRC no longer matches, so the header is rejected before that field is used.
            a[20] = char(a[20] ^ 0x40); // directory offset, caught by the header CRC
            QTest::newRow("header crc") << a << false;
            QByteArray t = oneFile("x.txt", evil);
            // Dropping three bytes cuts into the directory block's data, so it is shorter than the
            // header says.
            QTest::newRow("truncated directory") << t.left(t.size() - 3) << false;
            // Only 60 of the 128 header bytes are kept.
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
        // Listing reads only the header and directory. A data fault must therefore still list
        // cleanly, while every other fault already fails here.
        if (dataFault)
            QCOMPARE(runArc({"l", path}).exitCode, 0);
        else
            QVERIFY(runArc({"l", path}).out.contains("ERROR: "));
        for (const QStringList &args :
             {QStringList{"t", path}, QStringList{"x", path, "-dp" + target, "-y"},
              QStringList{"e", path, "-dp" + target, "-y"}}) {
            const ArcRun run = runArc(args);
            // An exit code from 1 to 5 means arc reported a failure. It rules out success and
            // abnormal ends, because runArc's default exitCode of -1 is outside that range.
            QVERIFY2(run.exitCode > 0 && run.exitCode < 6, qPrintable(args[0] + ": " + run.out));
            QVERIFY2(run.out.contains("ERROR: "), run.out);
        }
        // These three paths are where the parent, absolute and deep names would land if they
        // escaped the target.
        QVERIFY(!QFile::exists(tmp.path() + "/evil.txt"));
        QVERIFY(!QFile::exists(tmp.path() + "/deep/evil.txt"));
        QVERIFY(!QFile::exists("/tmp/arc-hostile-evil.txt"));
        // Nothing half-written stays behind in the target.
        if (QDir(target).exists())
            QCOMPARE(QDir(target).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    // Entry b starts exactly at 128 plus the size of a's block, which is 149. The directory lists
    // b before a, so the overlap check must also work when entries are not in offset order.
    void entriesSideBySideAreFine()
    {
        // The overlap check must not refuse entries that merely touch.
        const QByteArray one = storedBlock("first", 5), two = storedBlock("second", 6);
        const RawEntry a{"a.txt", false, 5, crcOf("first"), 128, quint64(one.size())};
        const RawEntry b{
            "b.txt", false, 6, crcOf("second"), 128 + quint64(one.size()), quint64(two.size())};
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/two.arc", buildArchive({b, a}, one + two));
        const ArcRun x = runArc({"x", tmp.path() + "/two.arc", "-dp" + tmp.path() + "/out"});
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + "/out/b.txt"), QByteArray("second"));
    }

    void keyDerivationCostIsCapped_data()
    {
        QTest::addColumn<quint32>("iterations");
        QTest::addColumn<bool>("dirEncrypted");
        QTest::newRow("50 million, data encrypted") << quint32(50000000) << false;
        QTest::newRow("one above the cap, names encrypted") << quint32(5000001) << true;
        QTest::newRow("all bits set") << quint32(0xffffffff) << false;
        QTest::newRow("zero") << quint32(0) << true;
    }
    // Each row gets a header with one AES layer and the given iteration count. The two rows around
    // the cap show that 5000001 is refused, and zero is refused too.
    void keyDerivationCostIsCapped()
    {
        // A header asking for more work than arc ever writes is damage, found before any
        // password is tried (or asked for).
        QFETCH(quint32, iterations);
        QFETCH(bool, dirEncrypted);
        const RawCrypto crypto{iterations, dirEncrypted};
        const QByteArray block = storedBlock("plain", 5);
        const RawEntry e{"a.txt", false, 5, crcOf("plain"), 128, quint64(block.size())};
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/k.arc";
        writeFile(path, buildArchive({e}, block, -1, &crypto));
        for (const QStringList &args :
             {QStringList{"l", path, "-pguess"}, QStringList{"t", path, "-hpguess"},
              QStringList{"l", path}}) {
            // Three lines of "guess" are fed on stdin, so a password prompt would get an answer
            // instead of hanging. The test then checks that no prompt text was printed at all.
            const ArcRun run = runArc(args, "guess\nguess\nguess\n");
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.out.contains(
                         "isn't archive or this archive is corrupt: bad key-derivation parameters"),
                     run.out);
            QVERIFY2(!run.out.contains("Enter decryption password"), run.out);
        }
    }

    // r500 must round-trip through add and test. r501 must make `a` fail with exit code 3 and
    // leave no archive behind.
    void highestCostArcWritesIsRead()
    {
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/a.txt", "costly\n");
        const QString path = tmp.path() + "/r.arc";
        const ArcRun add =
            runArc({"a", path, "-dp" + tmp.path() + "/src", "a.txt", "-hpk", "-ae=aes:r500"});
        QVERIFY2(add.exitCode == 0, add.out);
        const ArcRun t = runArc({"t", path, "-hpk"});
        QVERIFY2(t.exitCode == 0, t.out);
        const ArcRun more = runArc({"a", tmp.path() + "/s.arc", "-dp" + tmp.path() + "/src",
                                    "a.txt", "-hpk", "-ae=aes:r501"});
        QCOMPARE(more.exitCode, 3);
        QVERIFY(!QFile::exists(tmp.path() + "/s.arc"));
    }

    void controlCharactersInNamesAreShownEscaped()
    {
        // A name written raw could end its listing row and forge another, or redraw a line.
        const QByteArray data = storedBlock("x", 1);
        // The name holds CR LF followed by text shaped like a listing row, plus a backspace, an
        // escape sequence and a DEL. Printed raw, it would add a row or redraw the screen.
        const QByteArray forged = "a\r\n2024-01-01 00:00:00            1 forged\bX\x1b[2J\x7f";
        const RawEntry e{forged, false, 1, crcOf("x"), 128, quint64(data.size())};
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/c.arc";
        writeFile(path, buildArchive({e}, data));
        const ArcRun l = runArc({"l", path});
        QVERIFY2(l.exitCode == 0, l.out);
        QVERIFY2(l.out.contains(" a\\x0d\\x0a2024-01-01 00:00:00            1 "
                                "forged\\x08X\\x1b[2J\\x7f\r\n"),
                 l.out);
        // Listing rows start with the year, so collecting lines that begin with "20" counts rows.
        // Exactly one row proves the forged row did not appear.
        QStringList rows;
        for (const QString &line : completeLines(l.out))
            if (line.startsWith("20"))
                rows << line;
        QCOMPARE(rows.size(), 1);
        // Apart from the CR and LF that end lines, no control byte below 0x20 may appear anywhere
        // in the output.
        for (char c = 0; c < 0x20; ++c)
            if (c != '\r' && c != '\n')
                QVERIFY(!l.out.contains(c));
        const ArcRun t = runArc({"t", path});
        QVERIFY2(t.exitCode == 0, t.out);
        QVERIFY2(t.out.contains(" Testing a\\x0d\\x0a2024"), t.out);
        QCOMPARE(completeLines(t.out).size(), 5); // with the one row of the file
    }

    void namesWithControlCharactersAreNotAdded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // as the error line names it
        QTest::addColumn<QString>("archiveName");
        QTest::newRow("line feed") << "a\nb.txt"
                                   << "a\\x0ab.txt"
                                   << "c.arc";
        QTest::newRow("carriage return") << "a\rb.txt"
                                         << "a\\x0db.txt"
                                         << "c.arc";
        QTest::newRow("escape sequence") << "a\x1b[2Jb"
                                         << "a\\x1b[2Jb"
                                         << "c.arc";
        QTest::newRow("backspace") << "ab\b\b"
                                   << "ab\\x08\\x08"
                                   << "c.arc";
        QTest::newRow("delete") << "a\x7f"
                                << "a\\x7f"
                                << "c.arc";
        QTest::newRow("tab, in a folder") << "dir/a\tb"
                                          << "dir/a\\x09b"
                                          << "c.arc";
        QTest::newRow("line feed, ZIP") << "a\nb.txt"
                                        << "a\\x0ab.txt"
                                        << "c.zip";
    }
    // Adding must fail with exit code 2 whether the file is named directly or found by walking
    // ".". The error names the file only in its escaped form, and no archive or "arcwork"
    // temporary is left behind.
    void namesWithControlCharactersAreNotAdded()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, archiveName);
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        writeFile(src + "/ok.txt", "fine");
        writeFile(src + "/" + name, "forged");
        const QString archive = tmp.path() + "/" + archiveName;
        // Named directly, and found inside a folder that is added.
        for (const QStringList &names : {QStringList{"ok.txt", name}, QStringList{"."}}) {
            const ArcRun add = runArc(QStringList{"a", archive, "-dp" + src} << names);
            QCOMPARE(add.exitCode, 2);
            QVERIFY2(add.out.contains(("its name holds a control character\r\n")), add.out);
            QVERIFY2(add.out.contains(shown.toUtf8() + ": its name"), add.out);
            // The raw name must never reach the output, not even inside the error line.
            QVERIFY(!add.out.contains(name.toUtf8()));
            QVERIFY(!QFile::exists(archive));
            QCOMPARE(QDir(tmp.path()).entryList({"arcwork*"}), QStringList());
        }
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
    // Each row makes a real archive and then damages it by flipping one byte at a fixed offset
    // past the 128-byte header, or by cutting off the last third. t and x must both fail, and x
    // must leave no t.txt behind.
    void damagedRealArchives()
    {
        QFETCH(QStringList, crypto);
        QFETCH(int, damage);
        QTemporaryDir tmp;
        QByteArray text;
        // The 5000 rows give enough data that both the fixed offset and the cut fall well inside
        // the archive.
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
        QVERIFY(!QFile::exists(tmp.path() + "/out/t.txt"));
    }

    void sharedRunsAreChecked_data()
    {
        // Three files in one stored block of 15 bytes: "aaaaa", "bbbbb", "ccccc".
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QString>("error");
        const QByteArray raw = "aaaaabbbbbccccc";
        const QByteArray block = storedBlock(raw, 15);
        // Every entry here points at the same 31-byte block at offset 128. start picks its 5-byte
        // slice of the 15 raw bytes, and the CRC is taken from that slice, so only the layout is
        // wrong.
        const auto e = [&](const QByteArray &name, quint64 start, quint64 size = 5) {
            return RawEntry{name, false,
                            size, crcOf(raw.mid(int(start), int(size))),
                            128,  quint64(block.size()),
                            start};
        };
        const QString corrupt = "isn't archive or this archive is corrupt: ";
        // Entries in a run must cover it from 0, one after another, in directory order. Each row
        // breaks that rule once: b at 3 overlaps a, 5 to 10 is a gap, the first entry starts at 5,
        // or b is listed before a.
        QTest::newRow("overlapping") << sharedRun({e("a", 0), e("b", 3), e("c", 10)}, block)
                                     << corrupt + "entries share their data";
        QTest::newRow("gap") << sharedRun({e("a", 0), e("c", 10)}, block)
                             << corrupt + "entries share their data";
        QTest::newRow("not from the start")
            << sharedRun({e("b", 5), e("c", 10)}, block) << corrupt + "entries share their data";
        QTest::newRow("out of order") << sharedRun({e("b", 5), e("a", 0), e("c", 10)}, block)
                                      << corrupt + "entries share their data";
        // All slices are contiguous here, but one entry is marked encrypted while its neighbours
        // are plain.
        RawEntry secret = e("c", 10);
        secret.encrypted = true;
        const RawCrypto crypto{1000, false};
        QTest::newRow("encrypted and plain in one run")
            << sharedRun({e("a", 0), e("b", 5), secret}, block, &crypto)
            << corrupt + "entries share their data";
        // Checked before anything is allocated: a start no block can reach.
        const auto far = [&](quint64 start) {
            // The CRC is left at zero because these rows must fail on the start value, before any
            // data is read.
            return RawEntry{"c", false, 5, 0, 128, quint64(block.size()), start};
        };
        QTest::newRow("start beyond what the blocks hold")
            << sharedRun({e("a", 0), e("b", 5), far(quint64(1) << 40)}, block)
            << corrupt + "entry size does not fit its data";
        // A start of 2^64 - 3 plus a size of 5 passes 2^64. The check must not wrap that sum into
        // a small offset.
        QTest::newRow("start near 2^64") << sharedRun({far(~quint64(0) - 2)}, block)
                                         << corrupt + "entry size does not fit its data";
        // The entry has no data and size 0 but still claims start 7.
        QTest::newRow("start of an entry without data")
            << sharedRun({RawEntry{"empty", false, 0, 0, 0, 0, 7}}, {})
            << corrupt + "bad entry size";
    }
    void sharedRunsAreChecked()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QString, error);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/s.arc";
        writeFile(path, archive);
        for (const char *cmd : {"l", "t", "x"}) {
            const ArcRun run = runArc({cmd, path, "-dp" + tmp.path() + "/out"});
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.out.contains(error.toUtf8()), run.out);
        }
        // The output folder may not exist at all, or may exist but hold no files.
        QVERIFY(!QDir(tmp.path() + "/out").exists() ||
                QDir(tmp.path() + "/out").entryList(QDir::Files).isEmpty());
    }

    void unsupportedVersionIsNamed()
    {
        // A later version is refused by name, not read as if it were this one.
        QByteArray a = oneFile("a.txt", "x");
        // Byte 8 is the low byte of the version. The header CRC is then recomputed over the first
        // 124 bytes and the old CRC skipped, so only the version is wrong.
        a[8] = 3;
        const QByteArray head = a.left(124);
        QByteArray fixed = head;
        put(fixed, crcOf(head), 4);
        fixed += a.mid(128);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/v3.arc", fixed);
        const ArcRun l = runArc({"l", tmp.path() + "/v3.arc"});
        QCOMPARE(l.exitCode, 2);
        QVERIFY2(l.out.contains("corrupt: unsupported format version"), l.out);
    }

    void badEntryInASharedRunFailsAlone_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("failing"); // each named in its own error line
        QTest::addColumn<QStringList>("intact");
        const QByteArray raw = "aaaaabbbbbccccc";
        const QByteArray block = storedBlock(raw, 15);
        const QByteArray other = storedBlock("other", 5);
        // The shared block holds a, b and c at starts 0, 5 and 10. The o.txt block follows it at
        // 128 + 31 = 159, in a run of its own, so it must stay readable whatever happens in the
        // shared run.
        const auto e = [&](const QByteArray &name, quint64 start, quint64 size = 5) {
            return RawEntry{name, false,
                            size, crcOf(raw.mid(int(start), int(size))),
                            128,  quint64(block.size()),
                            start};
        };
        const RawEntry o{
            "o.txt", false, 5, crcOf("other"), 128 + quint64(block.size()), quint64(other.size())};
        RawEntry wrongCrc = e("b.txt", 5);
        wrongCrc.crc ^= 1;
        QTest::newRow("one wrong CRC")
            << sharedRun({e("a.txt", 0), wrongCrc, e("c.txt", 10), o}, block + other)
            << QStringList{"b.txt: CRC error in b.txt"} << QStringList{"a.txt", "c.txt", "o.txt"};
        QTest::newRow("last entry longer than the run")
            << sharedRun({e("a.txt", 0), e("b.txt", 5), e("c.txt", 10, 6), o}, block + other)
            << QStringList{"c.txt: data shorter than recorded in c.txt"}
            << QStringList{"a.txt", "b.txt", "o.txt"};
        // a and b cover 9 of the 15 bytes. The 6 bytes left over are charged to b, the run's last
        // entry.
        QTest::newRow("run longer than its entries")
            << sharedRun({e("a.txt", 0), e("b.txt", 5, 4), o}, block + other)
            << QStringList{"b.txt: data longer than recorded in b.txt"}
            << QStringList{"a.txt", "o.txt"};
        QByteArray damaged = block + other;
        // The data area starts with the shared block's 16-byte header, so index 23 is raw byte 7.
        // That is inside "bbbbb".
        damaged[16 + 7] = 'X'; // inside "bbbbb": the block's CRC fails for all three
        QTest::newRow("damaged shared block")
            << sharedRun({e("a.txt", 0), e("b.txt", 5), e("c.txt", 10), o}, damaged)
            << QStringList{"a.txt: CRC error in block", "b.txt: CRC error in block",
                           "c.txt: CRC error in block"}
            << QStringList{"o.txt"};
    }
    // For t and x, each failing entry must get exactly one "data error in" line, and no other
    // ERROR lines may appear. On x, the sorted list of files left in the output must equal the
    // intact entries.
    void badEntryInASharedRunFailsAlone()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, intact);
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/r.arc";
        writeFile(path, archive);
        for (const char *cmd : {"t", "x"}) {
            const QString out = tmp.path() + "/out-" + cmd;
            const ArcRun run = runArc({cmd, path, "-dp" + out});
            QCOMPARE(run.exitCode, 2);
            for (const QString &f : failing)
                QVERIFY2(run.out.contains("ERROR: data error in " + f.toUtf8() + "\r\n"), run.out);
            QCOMPARE(run.out.count("ERROR: "), failing.size());
            if (QString(cmd) == "x") {
                QStringList files = QDir(out).entryList(QDir::Files);
                files.sort();
                QCOMPARE(files, intact);
            }
        }
    }

    void plantedLinkIsNotFollowed()
    {
        QTemporaryDir tmp;
        QDir().mkpath(tmp.path() + "/target");
        QDir().mkpath(tmp.path() + "/elsewhere");
        // The target already holds a symbolic link named sub that points outside it. Extracting
        // sub/evil.txt would write through the link if arc followed it.
        QVERIFY(QFile::link(tmp.path() + "/elsewhere", tmp.path() + "/target/sub"));
        writeFile(tmp.path() + "/l.arc", oneFile("sub/evil.txt", "owned"));
        const ArcRun x = runArc({"x", tmp.path() + "/l.arc", "-dp" + tmp.path() + "/target"});
        QVERIFY(x.exitCode != 0);
        QVERIFY(x.out.contains("ERROR: "));
        // Extraction must fail, and nothing may appear in the folder the link points to.
        QVERIFY(!QFile::exists(tmp.path() + "/elsewhere/evil.txt"));
    }
};

QTEST_GUILESS_MAIN(TestArcHostile)
#include "test_arc_hostile.moc"
