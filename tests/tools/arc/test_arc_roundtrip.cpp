// Files and folder trees go into .arc archives and come back byte for byte,
// through every level and cipher, every add mode, delete, comments and the
// folder switches.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "arc_test_support.h"

namespace {

// Starts with the FF FE mark, then each name plus CR LF as UTF-16 code units. utf16() gives host
// byte order, which matches the mark on little-endian machines.
QByteArray utf16List(const QStringList &names)
{
    QByteArray b("\xff\xfe", 2);
    for (const QString &n : names) {
        const QString line = n + "\r\n";
        b.append(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
    }
    return b;
}

// [start, end) of each stretch that holds data rather than a hole.
QList<QPair<qint64, qint64>> dataRegions(const QString &path)
{
    // An empty list is returned when the file cannot be opened.
    QList<QPair<qint64, qint64>> regions;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return regions;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    off_t at = 0;
    while (at < end) {
        // Finds the next data at or after at. It fails once only a hole remains up to the end, and
        // the loop then stops.
        const off_t data = ::lseek(fd, at, SEEK_DATA);
        if (data < 0)
            break;
        // The end of the file counts as a hole, so this is normally at most end. On failure the
        // region is taken to run to the end.
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0)
            hole = end;
        regions.append({data, hole});
        at = hole;
    }
    ::close(fd);
    return regions;
}

// lstat does not follow a symlink. The mask keeps the permission bits plus setuid, setgid and
// sticky, and 0 is returned when lstat fails.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Sets the process's umask for its lifetime; children started meanwhile inherit it.
class UmaskGuard
{
public:
    // umask returns the previous mask, which the destructor puts back.
    explicit UmaskGuard(mode_t mask) : saved_(::umask(mask)) {}
    ~UmaskGuard() { ::umask(saved_); }
    // Not copyable, so the saved mask is restored exactly once.
    UmaskGuard(const UmaskGuard &) = delete;
    UmaskGuard &operator=(const UmaskGuard &) = delete;

private:
    mode_t saved_;
};

// Chooses the LZMA encoder of the arc runs made while it lives.
class EncoderChoice
{
public:
    // Any value other than "liblzma" removes the variable, leaving the default encoder.
    explicit EncoderChoice(const QByteArray &encoder)
    {
        if (encoder == "liblzma")
            qputenv("ARC_LZMA_ENCODER", "liblzma");
        else
            qunsetenv("ARC_LZMA_ENCODER");
    }
    // Removes the variable whatever it held before the object was made.
    ~EncoderChoice() { qunsetenv("ARC_LZMA_ENCODER"); }
    EncoderChoice(const EncoderChoice &) = delete;
    EncoderChoice &operator=(const EncoderChoice &) = delete;
};

} // namespace

// Every slot builds its own QTemporaryDir, so no files carry over between slots or rows.
class TestArcRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    // Seven levels without a password, then four encrypted rows: one data password, two header
    // passwords with cipher cascades, and one non-ASCII data password.
    void treeRoundTrip_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("crypto");
        for (const char *l : {"-m0", "-m1", "-m2", "-m3", "-m4", "-m5", "-mx"})
            QTest::newRow(l) << QString(l) << QStringList();
        QTest::newRow("data aes-256") << "-m2" << QStringList{"-ppass word", "-ae=aes-256"};
        QTest::newRow("headers best cascade")
            << "-m1" << QStringList{"-hpsecret", "-ae=aes:r100+serpent/cfb:r100+twofish:r100"};
        QTest::newRow("headers strong cascade")
            << "-m4" << QStringList{"-hpsecret", "-ae=aes+serpent/cfb+twofish"};
        QTest::newRow("data twofish") << "-m3" << QStringList{"-pÜ", "-ae=twofish-256"};
    }
    void treeRoundTrip()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, crypto);
        QTemporaryDir tmp;
        makeSampleTree(tmp.path() + "/src");
        const QString archive = tmp.path() + "/t.arc";
        // Adds every top-level entry of the sample tree. The crypto switches, if any, go last.
        QStringList add{"a", archive, "-dp" + tmp.path() + "/src", level, "-y", "-i2"};
        add << QDir(tmp.path() + "/src").entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
            << crypto;
        const ArcRun a = runArc(add);
        QVERIFY2(a.exitCode == 0, a.out);
        const ArcRun t = runArc(QStringList{"t", archive, "-y"} << crypto);
        QVERIFY2(t.exitCode == 0, t.out);
        const ArcRun x =
            runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out", "-y"} << crypto);
        QVERIFY2(x.exitCode == 0, x.out);
        // An empty string from treeDifference means the two trees are the same.
        QCOMPARE(treeDifference(tmp.path() + "/src", tmp.path() + "/out"), QString());
        if (!crypto.isEmpty()) {
            // Without the password nothing is extracted and no garbage is written.
            const ArcRun denied = runArc({"x", archive, "-dp" + tmp.path() + "/denied", "-y"});
            QVERIFY(denied.exitCode != 0);
            QVERIFY(denied.out.contains("  Enter decryption password:"));
            QVERIFY(!QFile::exists(tmp.path() + "/denied/text.txt"));
            const ArcRun wrong = runArc({"t", archive, "-hpnot it"});
            QVERIFY(wrong.exitCode != 0);
            QVERIFY(wrong.out.contains("Wrong password"));
            // A password typed at the prompt works like the switch.
            const QString pwd = crypto.first().mid(crypto.first().startsWith("-hp") ? 3 : 2);
            // The password goes in on standard input, answering the prompt.
            const ArcRun typed = runArc({"t", archive}, pwd.toUtf8() + "\n");
            QVERIFY2(typed.exitCode == 0, typed.out);
        }
    }

    // A block holding an x86 program is packed behind the branch filter (method 4),
    // one of text alone is not (method 2); both come back byte for byte.
    void x86ProgramsGoThroughTheBranchFilter_data()
    {
        // The expected method byte per row: 4 when the program is included, 2 for text only, 1 for
        // -m3.
        QTest::addColumn<QString>("level");
        QTest::addColumn<bool>("withProgram");
        QTest::addColumn<QStringList>("crypto");
        QTest::addColumn<int>("method");
        QTest::addColumn<QByteArray>("encoder");
        // Each encoder gets the same four rows, so eight rows here and a ninth -m3 row with 7z.so.
        for (const QByteArray encoder : {"7z.so", "liblzma"}) {
            // Row names join the case and the encoder, as in "-m4, text only, liblzma".
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", name, encoder.constData());
            };
            row("-m4, program and text") << "-m4" << true << QStringList() << 4 << encoder;
            row("-mx, program and text") << "-mx" << true << QStringList() << 4 << encoder;
            row("-m4, text only") << "-m4" << false << QStringList() << 2 << encoder;
            row("-m4, program, encrypted") << "-m4" << true << QStringList{"-pkey"} << 4 << encoder;
        }
        QTest::newRow("-m3, program") << "-m3" << true << QStringList() << 1 << QByteArray("7z.so");
    }
    void x86ProgramsGoThroughTheBranchFilter()
    {
        QFETCH(QString, level);
        QFETCH(bool, withProgram);
        QFETCH(QStringList, crypto);
        QFETCH(int, method);
        QFETCH(QByteArray, encoder);
        // Lives until the end of the function, so every run below sees the chosen encoder.
        const EncoderChoice choice(encoder);
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        QVERIFY(QDir().mkpath(src));
        QByteArray text;
        // 2000 numbered lines make up the text block.
        for (int i = 0; i < 2000; ++i)
            text += "line " + QByteArray::number(i) + " of the notes\n";
        writeFile(src + "/notes.txt", text);
        if (withProgram) {
            // The host's /usr/bin/true is used as the program; it must start with the ELF magic.
            const QByteArray program = readFile(QStringLiteral("/usr/bin/true"));
            QVERIFY(program.startsWith("\x7f"
                                       "ELF"));
            writeFile(src + "/true", program);
        }
        const QString archive = tmp.path() + "/p.arc";
        // "*" packs both files from the source folder.
        const ArcRun a = runArc(QStringList{"a", archive, "-dp" + src, "*", level, "-y"} << crypto);
        QVERIFY2(a.exitCode == 0, a.out);
        // The first block follows the 128-byte header; its first byte is the method, with
        // the high bit for encryption.
        const QByteArray packed = readFile(archive);
        // The archive must be longer than 128 bytes so that byte 128 exists.
        QVERIFY(packed.size() > 128);
        // The low 7 bits are the method, so 0x84 would mean method 4, encrypted.
        QCOMPARE(int(quint8(packed.at(128)) & 0x7f), method);
        QCOMPARE((quint8(packed.at(128)) & 0x80) != 0, !crypto.isEmpty());
        const ArcRun x =
            runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out", "-y"} << crypto);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(treeDifference(src, tmp.path() + "/out"), QString());
    }

    // The LZMA levels pack with 7-Zip's encoder from 7z.so when it is there, and with
    // liblzma otherwise; the streams differ, and arc reads both.
    void lzmaLevelsPackThroughEitherEncoder()
    {
        QTemporaryDir tmp;
        makeSampleTree(tmp.path() + "/src");
        const QStringList names =
            QDir(tmp.path() + "/src").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // packed[0] comes from 7z.so and packed[1] from liblzma.
        QByteArray packed[2];
        int i = 0;
        for (const QByteArray encoder : {"7z.so", "liblzma"}) {
            // Scoped to one pass: its destructor removes the variable before the next encoder is
            // set.
            const EncoderChoice choice(encoder);
            // The encoder is part of the archive and output names, so the two passes use separate
            // files.
            const QString archive = tmp.path() + "/" + encoder + ".arc";
            const ArcRun a = runArc(
                QStringList{"a", archive, "-dp" + tmp.path() + "/src", "-m5", "-y"} << names);
            QVERIFY2(a.exitCode == 0, a.out);
            const QString out = tmp.path() + "/out-" + encoder;
            const ArcRun x = runArc({"x", archive, "-dp" + out, "-y"});
            QVERIFY2(x.exitCode == 0, x.out);
            QCOMPARE(treeDifference(tmp.path() + "/src", out), QString());
            packed[i++] = readFile(archive);
        }
        // Equal bytes would mean one encoder stood in for both (7z.so not used).
        QVERIFY(packed[0] != packed[1]);
    }

    void headerEncryptionHidesNames()
    {
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/secret-name.txt", "x");
        const QString archive = tmp.path() + "/h.arc";
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path(), "secret-name.txt", "-hpk"}).exitCode, 0);
        // The raw archive bytes must not hold the name. Listing fails without the header password
        // and works with it.
        QVERIFY(!readFile(archive).contains("secret-name"));
        QVERIFY(runArc({"l", archive}).exitCode != 0);
        const ArcRun listed = runArc({"l", archive, "-hpk"});
        QVERIFY(listed.out.contains("secret-name.txt"));
    }

    void sparseFileOver4GiB()
    {
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/big.bin";
        // 4 GiB + 12345 = 4294979641 bytes, past any 32-bit size.
        const qint64 size = (qint64(4) << 30) + 12345;
        {
            QFile f(src);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write("head") == 4);
            // Seeking past the written end leaves holes on file systems that support them, so only
            // "head", "middle" and "end" take space.
            QVERIFY(f.seek(qint64(3) << 30) && f.write("middle") == 6);
            QVERIFY(f.seek(size - 3) && f.write("end") == 3);
        }
        const QString archive = tmp.path() + "/big.arc";
        const ArcRun a = runArc({"a", archive, "-dp" + tmp.path(), "big.bin", "-m1"});
        QVERIFY2(a.exitCode == 0, a.out);
        // The file is almost all zeros, so the archive stays below 10 MiB.
        QVERIFY(QFileInfo(archive).size() < 10 << 20);
        QVERIFY(runArc({"l", archive}).out.contains(QByteArray::number(size) + " big.bin"));
        const ArcRun x = runArc({"x", archive, "-dp" + tmp.path() + "/out"});
        QVERIFY2(x.exitCode == 0, x.out);
        // Outside the data regions of both files there are only holes, which
        // read as zeros; so comparing those regions compares every byte.
        const QString out = tmp.path() + "/out/big.bin";
        QCOMPARE(QFileInfo(out).size(), size);
        QFile a1(src), b1(out);
        QVERIFY(a1.open(QIODevice::ReadOnly) && b1.open(QIODevice::ReadOnly));
        qint64 compared = 0;
        // Walks the union of both files' data regions in 8 MiB steps. A region that only one file
        // has is compared too.
        for (const auto &[from, to] : dataRegions(src) + dataRegions(out)) {
            for (qint64 at = from; at < to; at += 8 << 20) {
                const qint64 n = qMin<qint64>(8 << 20, to - at);
                QVERIFY(a1.seek(at) && b1.seek(at));
                QCOMPARE(a1.read(n), b1.read(n));
                compared += n;
            }
        }
        // At least the 4 + 6 + 3 = 13 written bytes must have been compared.
        QVERIFY(compared >= 13);
    }

    void addModes()
    {
        QTemporaryDir tmp;
        const QString d = tmp.path() + "/src", archive = tmp.path() + "/m.arc";
        writeFile(d + "/old.txt", "old v1");
        writeFile(d + "/same.txt", "same");
        QCOMPARE(runArc({"a", archive, "-dp" + d, "old.txt", "same.txt"}).exitCode, 0);
        // Sets the modification time relative to now.
        auto setTime = [&](const QString &name, int secs) {
            QFile f(d + "/" + name);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(secs),
                                  QFileDevice::FileModificationTime));
        };
        writeFile(d + "/old.txt", "old v2");
        // old.txt becomes 100 s newer than now; same.txt gets new content but is dated 100000 s in
        // the past, older than its stored copy.
        setTime("old.txt", 100);
        writeFile(d + "/same.txt", "changed but older");
        setTime("same.txt", -100000);
        writeFile(d + "/new.txt", "new");
        // f: only newer copies of entries already stored
        QCOMPARE(runArc({"f", archive, "-dp" + d, "old.txt", "same.txt", "new.txt"}).exitCode, 0);
        QCOMPARE(runArc({"x", archive, "-dp" + tmp.path() + "/f", "-y"}).exitCode, 0);
        QCOMPARE(readFile(tmp.path() + "/f/old.txt"), QByteArray("old v2"));
        QCOMPARE(readFile(tmp.path() + "/f/same.txt"), QByteArray("same"));
        QVERIFY(!QFile::exists(tmp.path() + "/f/new.txt"));
        // u: new names and newer copies
        QCOMPARE(runArc({"u", archive, "-dp" + d, "same.txt", "new.txt"}).exitCode, 0);
        QCOMPARE(runArc({"x", archive, "-dp" + tmp.path() + "/u", "-y"}).exitCode, 0);
        QCOMPARE(readFile(tmp.path() + "/u/same.txt"), QByteArray("same"));
        QCOMPARE(readFile(tmp.path() + "/u/new.txt"), QByteArray("new"));
        // a: replaces whatever its time
        QCOMPARE(runArc({"a", archive, "-dp" + d, "same.txt"}).exitCode, 0);
        QCOMPARE(runArc({"x", archive, "-dp" + tmp.path() + "/a", "-y"}).exitCode, 0);
        QCOMPARE(readFile(tmp.path() + "/a/same.txt"), QByteArray("changed but older"));
        QCOMPARE(readFile(tmp.path() + "/a/old.txt"), QByteArray("old v2"));
    }

    void deleteFilesAndFolders()
    {
        QTemporaryDir tmp;
        makeSampleTree(tmp.path() + "/src");
        const QString archive = tmp.path() + "/d.arc";
        // Adds the folder a and two files.
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path() + "/src", "a", "text.txt", "empty.txt"})
                     .exitCode,
                 0);
        // names relative to -ap, a folder given as "name/*"
        const ArcRun d1 = runArc({"d", archive, "c/*", "-apa/b", "-y"});
        QVERIFY2(d1.exitCode == 0, d1.out);
        QCOMPARE(runArc({"d", archive, "text.txt", "-y"}).exitCode, 0);
        const QByteArray listing = runArc({"l", archive}).out;
        QVERIFY(!listing.contains("text.txt"));
        QVERIFY(!listing.contains(" a/b/c"));
        QVERIFY(listing.contains(" a/b\r\n"));
        QVERIFY(listing.contains(" empty.txt\r\n"));
        // A name that matches nothing gives exit code 1.
        QCOMPARE(runArc({"d", archive, "no-such-name"}).exitCode, 1);
    }

    void comments()
    {
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/f.txt", "data");
        const QString archive = tmp.path() + "/c.arc";
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path(), "f.txt"}).exitCode, 0);
        // The comment has two CR LF lines, the second non-ASCII, and must come back byte for byte.
        const QByteArray comment = "first line\r\nвторая строка\r\n";
        writeFile(tmp.path() + "/in.txt", comment);
        // ch reads the comment from the file given with -z, and cw writes it to the named file.
        QCOMPARE(runArc({"ch", archive, "-z" + tmp.path() + "/in.txt", "-y", "-i2"}).exitCode, 0);
        QCOMPARE(runArc({"cw", archive, tmp.path() + "/out.txt", "-y", "-i2"}).exitCode, 0);
        QCOMPARE(readFile(tmp.path() + "/out.txt"), comment);
        // The comment survives later changes, and the data the comment change.
        writeFile(tmp.path() + "/g.txt", "more");
        // An add after the comment must keep it, and the archive must still test whole.
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path(), "g.txt"}).exitCode, 0);
        QCOMPARE(runArc({"cw", archive, tmp.path() + "/out2.txt"}).exitCode, 0);
        QCOMPARE(readFile(tmp.path() + "/out2.txt"), comment);
        QCOMPARE(runArc({"t", archive}).exitCode, 0);
    }

    // Each expected mode is the stored bits plus the owner's rw (rwx for a folder), minus the
    // umask. For example, 0444 under 022 gives 0644 for the file, and (0444 | 0700) & ~022 = 0744
    // for the folder; 0000 gives 0600 and 0700.
    void modesStayWithinTheUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("file");   // expected mode of an extracted file
        QTest::addColumn<int>("folder"); // and of a folder stored with the same bits
        QTest::newRow("022, everything for everyone") << 0022 << 0777 << 0755 << 0755;
        QTest::newRow("077, everything for everyone") << 0077 << 0777 << 0700 << 0700;
        QTest::newRow("022, group writable") << 0022 << 0664 << 0644 << 0744;
        QTest::newRow("077, plain") << 0077 << 0644 << 0600 << 0700;
        QTest::newRow("022, read-only keeps the owner's rw") << 0022 << 0444 << 0644 << 0744;
        QTest::newRow("022, no bits at all") << 0022 << 0000 << 0600 << 0700;
    }
    void modesStayWithinTheUmask()
    {
        QFETCH(int, umask);
        QFETCH(int, stored);
        QFETCH(int, file);
        QFETCH(int, folder);
        QTemporaryDir tmp;
        const QString src = tmp.path() + "/src";
        writeFile(src + "/d/f.txt", "bits");
        const QString archive = tmp.path() + "/m.arc";
        QCOMPARE(::chmod(QFile::encodeName(src + "/d/f.txt").constData(), mode_t(stored)), 0);
        // A folder's own bits, with the owner's rwx so the add can read it.
        QCOMPARE(::chmod(QFile::encodeName(src + "/d").constData(), mode_t(stored | 0700)), 0);
        QCOMPARE(runArc({"a", archive, "-dp" + src, "d"}).exitCode, 0);
        // The extracted file must carry the source's modification time.
        const QDateTime mtime = QFileInfo(src + "/d/f.txt").lastModified();
        // The umask is set only after the add, so only the extracting children inherit it.
        const UmaskGuard guard{mode_t(umask)};
        // x keeps the path d/f.txt; e drops it and writes f.txt straight into the target.
        for (const char *command : {"x", "e"}) {
            const QString out = tmp.path() + "/out-" + command;
            const ArcRun x = runArc({command, archive, "-dp" + out});
            QVERIFY2(x.exitCode == 0, x.out);
            const QString extracted = out + (QByteArray(command) == "x" ? "/d/f.txt" : "/f.txt");
            QCOMPARE(int(modeOf(extracted)), file);
            QCOMPARE(QFileInfo(extracted).lastModified(), mtime);
            if (QByteArray(command) == "x")
                QCOMPARE(int(modeOf(out + "/d")), folder);
        }
    }

    // -o+ and -y overwrite, -o- keeps the file on disk, and -op asks, answered from the input.
    void overwriteSwitches_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("-o+") << QStringList{"-o+"} << QByteArray() << QByteArray("archived");
        QTest::newRow("-o-") << QStringList{"-o-"} << QByteArray() << QByteArray("on disk");
        QTest::newRow("-y") << QStringList{"-y"} << QByteArray() << QByteArray("archived");
        QTest::newRow("-op yes") << QStringList{"-op"} << QByteArray("y\n")
                                 << QByteArray("archived");
        QTest::newRow("-op no") << QStringList{"-op"} << QByteArray("n\n") << QByteArray("on disk");
    }
    void overwriteSwitches()
    {
        QFETCH(QStringList, switches);
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/f.txt", "archived");
        const QString archive = tmp.path() + "/o.arc";
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path() + "/src", "f.txt"}).exitCode, 0);
        writeFile(tmp.path() + "/out/f.txt", "on disk");
        const ArcRun x =
            runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out"} << switches, input);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + "/out/f.txt"), expected);
    }

    void askingWithoutAnswerFails()
    {
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/f.txt", "archived");
        const QString archive = tmp.path() + "/o.arc";
        QCOMPARE(runArc({"a", archive, "-dp" + tmp.path() + "/src", "f.txt"}).exitCode, 0);
        writeFile(tmp.path() + "/out/f.txt", "on disk");
        // -op asks, and standard input is empty, so no answer can come.
        const ArcRun x = runArc({"x", archive, "-dp" + tmp.path() + "/out", "-op"});
        // Stopped at the question, said in the archiver's own words and not as damage.
        QCOMPARE(x.exitCode, 5);
        // The message must start on a fresh line, after a CR LF. The file on disk stays untouched.
        QVERIFY2(x.out.contains("\r\nERROR: no answer to the overwrite question for f.txt"), x.out);
        QVERIFY(!x.out.contains("isn't archive"));
        QVERIFY(!x.out.contains("data error"));
        QCOMPARE(readFile(tmp.path() + "/out/f.txt"), QByteArray("on disk"));
    }

    // The UTF-16 list carries the mark and is read with -sclUTF-16; the UTF-8 list needs no
    // switch.
    void innerFolderAndListFiles_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("UTF-16LE with mark")
            << utf16List({"Übung/файл ñ.txt", "text.txt"}) << QStringList{"-sclUTF-16"};
        QTest::newRow("UTF-8") << QByteArray("Übung/файл ñ.txt\r\ntext.txt\r\n") << QStringList();
    }
    void innerFolderAndListFiles()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, switches);
        QTemporaryDir tmp;
        makeSampleTree(tmp.path() + "/src");
        writeFile(tmp.path() + "/add.lst", list);
        const QString archive = tmp.path() + "/i.arc";
        // As the program sends it: the list file in quotes inside quotes.
        const ArcRun a = runArc(QStringList{"a", archive, "\"@\"" + tmp.path() + "/add.lst\"\"",
                                            "-dp\"" + tmp.path() + "/src\"", "-apin/side", "-y"}
                                << switches);
        QVERIFY2(a.exitCode == 0, a.out);
        const QByteArray listing = runArc({"l", archive}).out;
        QVERIFY(listing.contains(" in/side/text.txt\r\n"));
        QVERIFY(listing.contains(QString(" in/side/Übung/файл ñ.txt\r\n").toUtf8()));
        QVERIFY(listing.contains("-dir- in\r\n"));
        // Extract a selection named by a list file, with and without paths.
        writeFile(tmp.path() + "/x.lst", list.startsWith("\xff\xfe")
                                             ? utf16List({"in/side/Übung/*"})
                                             : QByteArray("in/side/Übung/*\r\n"));
        const ArcRun x = runArc(
            QStringList{"x", archive, "@" + tmp.path() + "/x.lst", "-dp" + tmp.path() + "/x", "-y"}
            << switches);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + QString("/x/in/side/Übung/файл ñ.txt")),
                 QByteArray("non-ascii name\n"));
        // text.txt is not in the selection, so it must not be extracted.
        QVERIFY(!QFile::exists(tmp.path() + "/x/in/side/text.txt"));
        // e writes the file without its path, straight into e.
        const ArcRun e = runArc({"e", archive, "in/side/text.txt", "-dp" + tmp.path() + "/e"});
        QVERIFY2(e.exitCode == 0, e.out);
        QCOMPARE(readFile(tmp.path() + "/e/text.txt"), readFile(tmp.path() + "/src/text.txt"));
    }

    void archiveIsNotPackedIntoItself()
    {
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/f.txt", "x");
        // Runs in tmp, so "." includes the archive itself after the first add. The second add must
        // still leave f.txt as the only entry.
        QCOMPARE(runArc({"a", "self.arc", "."}, {}, tmp.path()).exitCode, 0);
        QCOMPARE(runArc({"a", "self.arc", "."}, {}, tmp.path()).exitCode, 0);
        QStringList names;
        // Names are taken from column 32 of the entry lines, as in listingColumns.
        for (const QString &line : completeLines(runArc({"l", "self.arc"}, {}, tmp.path()).out))
            if (QDateTime::fromString(line.left(19), "yyyy-MM-dd hh:mm:ss").isValid())
                names << line.mid(32);
        QCOMPARE(names, QStringList{"f.txt"});
    }
};

QTEST_GUILESS_MAIN(TestArcRoundTrip)
#include "test_arc_roundtrip.moc"
