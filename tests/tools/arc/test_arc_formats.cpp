// Single-stream files (.gz, .bz2, .xz) made by Debian's tools, and .zip
// archives that 7-Zip opens by their signature.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "arc_test_support.h"

namespace {

// Runs an external tool with stdout and stderr merged, so callers see the tool's messages in the
// same order they were written. It returns -1 if the tool is still running after 60 seconds or
// does not exit normally, and otherwise the tool's own exit code.
int runTool(const QString &tool, const QStringList &args, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TestArcFormats : public QObject
{
    Q_OBJECT

private slots:
    void singleStreams_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QStringList>("toolArgs");
        // An empty argument list is used for the first three rows, so the tool runs with its
        // defaults plus the `-k` and path added in the test.
        QTest::newRow("gzip") << "gzip"
                              << ".gz" << QStringList();
        QTest::newRow("bzip2") << "bzip2"
                               << ".bz2" << QStringList();
        QTest::newRow("xz") << "xz"
                            << ".xz" << QStringList();
        // Many blocks, as `xz -T` writes them: decoded on several threads.
        QTest::newRow("xz, many blocks") << "xz"
                                         << ".xz" << QStringList{"-T2", "--block-size=32KiB"};
    }
    // Each row packs the same text with a system compressor and then checks that arc can test,
    // extract, list and reject the result. The row is skipped rather than failed when that
    // compressor is not on PATH.
    void singleStreams()
    {
        QFETCH(QString, tool);
        QFETCH(QString, ext);
        QFETCH(QStringList, toolArgs);
        if (QStandardPaths::findExecutable(tool).isEmpty())
            QSKIP("compressor not installed");
        QTemporaryDir tmp;
        QByteArray data;
        // The 30000 numbered lines give several hundred kilobytes of text. That is enough to span
        // many 32 KiB blocks in the multi-block xz row.
        for (int i = 0; i < 30000; ++i)
            data += "stream line " + QByteArray::number(i) + "\n";
        writeFile(tmp.path() + "/data.txt", data);
        // `-k` keeps data.txt beside the packed copy. The untouched original is needed to compare
        // against the extracted bytes.
        QCOMPARE(runTool(tool, toolArgs + QStringList{"-k", tmp.path() + "/data.txt"}), 0);
        const QString packed = tmp.path() + "/data.txt" + ext;
        const ArcRun t = runArc({"t", packed, "-y", "-i2"});
        QVERIFY2(t.exitCode == 0, t.out);
        const QStringList lines = countedLines(t.out);
        // countedLines keeps only unindented complete lines, and four of them are expected here.
        // The third of these is the summary row, which carries the tested count and the size after
        // "=>".
        QCOMPARE(lines.size(), 4);
        QCOMPARE(tokenAfter("tested", lines[2]), QString("1"));
        // The size is printed with thousands separators, for example "988,890". The commas are
        // removed before comparing it with data.size().
        QCOMPARE(tokenAfter("=>", lines[2]).remove(','), QString::number(data.size()));
        // Both commands are run because a single stream has no folders. Each one must therefore
        // put data.txt directly under its own -dp folder.
        for (const char *cmd : {"x", "e"}) {
            const QString out = tmp.path() + "/out-" + cmd;
            const ArcRun x = runArc({cmd, packed, "-dp" + out, "-y"});
            QVERIFY2(x.exitCode == 0, x.out);
            QCOMPARE(readFile(out + "/data.txt"), data);
        }
        const ArcRun l = runArc({"l", packed});
        QVERIFY2(l.exitCode == 0, l.out);
        QVERIFY(l.out.contains(QByteArray::number(data.size()) + " data.txt\r\n") ||
                l.out.contains(" data.txt\r\n"));
        // damage in the middle is found and nothing is left behind
        QByteArray bytes = readFile(packed);
        // XORing eight bytes at the middle with 0x55 changes each of those bytes. The damage then
        // lands in compressed data rather than in the stream header, so it can only be found while
        // decoding.
        for (int i = bytes.size() / 2; i < bytes.size() / 2 + 8; ++i)
            bytes[i] = char(bytes[i] ^ 0x55);
        writeFile(packed, bytes);
        const ArcRun bad = runArc({"x", packed, "-dp" + tmp.path() + "/bad"});
        QVERIFY(bad.exitCode != 0);
        QVERIFY(bad.out.contains("ERROR: "));
        // The output file must be absent after the failed extraction, not left truncated.
        QVERIFY(!QFile::exists(tmp.path() + "/bad/data.txt"));
        // The file has a compressor's extension but holds plain text. The check shows that arc
        // goes by the content and not by the name.
        writeFile(tmp.path() + "/plain" + ext, "not compressed at all");
        const ArcRun notPacked = runArc({"t", tmp.path() + "/plain" + ext});
        QVERIFY(notPacked.out.contains("archive signature not found"));
    }

    void zipArchives_data()
    {
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("deflate") << QStringList{"-m3"};
        QTest::newRow("stored") << QStringList{"-m0"};
        // `-p` appears only in this row. zipArchives forwards that switch to 7-Zip so that it can
        // open the encrypted entries.
        QTest::newRow("AES-256") << QStringList{"-m5", "-psecret"};
    }
    void zipArchives()
    {
        QFETCH(QStringList, switches);
        const QString sevenZip = QStandardPaths::findExecutable("7zz");
        if (sevenZip.isEmpty())
            QSKIP("7zz not installed");
        QTemporaryDir tmp;
        makeSampleTree(tmp.path() + "/src");
        const QString archive = tmp.path() + "/z.zip";
        // The names picked from the sample tree are a text file, random data, the folder holding
        // the deep path, and an empty file.
        const ArcRun a = runArc(QStringList{"a", archive, "-dp" + tmp.path() + "/src", "text.txt",
                                            "random.bin", "a", "empty.txt", "-y"}
                                << switches);
        QVERIFY2(a.exitCode == 0, a.out);
        // The first four bytes must be the ZIP local file header signature. That shows arc wrote a
        // ZIP for the .zip name and not its own format.
        QCOMPARE(readFile(archive).left(4), QByteArray("PK\x03\x04"));
        // 7-Zip reads what arc wrote, password included
        QStringList test{"t", archive};
        // Only the password switch is forwarded, because the method switches are arc's own and
        // mean nothing to 7-Zip.
        for (const QString &s : switches)
            if (s.startsWith("-p"))
                test << s;
        QByteArray out;
        QCOMPARE(runTool(sevenZip, test, &out), 0);
        QVERIFY2(out.contains("Everything is Ok"), out);
        // and arc reads it back
        const ArcRun x =
            runArc(QStringList{"x", archive, "-dp" + tmp.path() + "/out", "-y"} << switches);
        QVERIFY2(x.exitCode == 0, x.out);
        QCOMPARE(readFile(tmp.path() + "/out/a/b/c/d/e/f/g/deep.txt"), QByteArray("deep\n"));
        QCOMPARE(readFile(tmp.path() + "/out/random.bin"),
                 readFile(tmp.path() + "/src/random.bin"));
        QCOMPARE(runArc({"d", archive, "a/*"}).exitCode, 0);
        QVERIFY(!runArc({"l", archive}).out.contains("deep.txt"));
        QCOMPARE(runTool(sevenZip, test, &out), 0);
    }

    void zipErrorsKeepTheirText_data()
    {
        QTest::addColumn<QByteArray>("damage");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no ZIP at all")
            << QByteArray("text") << QStringList{"l", "t", "x", "d", "cw", "a"}
            << "archive signature not found";
        QTest::newRow("local and central headers disagree")
            << QByteArray("inconsistent") << QStringList{"t", "x"} << "inconsistent ZIP";
    }
    // Every command in the row must fail with exit code 2 and print the exact error line,
    // including its CRLF ends. The archive must stay byte for byte as it was, and no temporary
    // "arcwork" entry may be left in the folder.
    void zipErrorsKeepTheirText()
    {
        // Damage reads as damage, with the documented prefix the program looks for.
        QFETCH(QByteArray, damage);
        QFETCH(QStringList, commands);
        QFETCH(QString, reason);
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/one.txt", "one\n");
        const QString archive = tmp.path() + "/z.zip";
        // The "text" row writes a file with no ZIP structure at all. The other row builds a real
        // one-file ZIP and then damages it.
        if (damage == "text") {
            writeFile(archive, "just some text\n");
        } else {
            QCOMPARE(runArc({"a", archive, "-dp" + tmp.path() + "/src", "one.txt"}).exitCode, 0);
            QByteArray bytes = readFile(archive);
            // A ZIP local header has 30 fixed bytes before the name. XOR 0x20 turns 'o' into 'O',
            // so the local name "One.txt" no longer matches the central directory's "one.txt".
            bytes[30] = char(bytes[30] ^ 0x20); // the first letter of the local header's name
            writeFile(archive, bytes);
        }
        const QByteArray before = readFile(archive);
        for (const QString &command : commands) {
            QStringList args{command, archive};
            // Each command is given only the extra arguments it needs to reach the archive-reading
            // step.
            if (command == "x")
                args << "-dp" + tmp.path() + "/out";
            else if (command == "d")
                args << "one.txt";
            else if (command == "a")
                args << "-dp" + tmp.path() + "/src"
                     << "one.txt";
            const ArcRun run = runArc(args);
            QCOMPARE(run.exitCode, 2);
            QVERIFY2(run.out.contains(
                         "\r\nERROR: " + archive.toUtf8() +
                         " isn't archive or this archive is corrupt: " + reason.toUtf8() + "\r\n"),
                     qPrintable(command + ": " + run.out));
            // The archive is checked after every command, including the write commands d, cw and
            // a, which must not touch a damaged archive.
            QCOMPARE(readFile(archive), before);
        }
        QCOMPARE(QDir(tmp.path()).entryList({"arcwork*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    void zipMadeBy7Zip()
    {
        const QString sevenZip = QStandardPaths::findExecutable("7zz");
        if (sevenZip.isEmpty())
            QSKIP("7zz not installed");
        QTemporaryDir tmp;
        writeFile(tmp.path() + "/src/one.txt", "one");
        QCOMPARE(runTool(sevenZip, {"a", tmp.path() + "/s.zip", tmp.path() + "/src/one.txt"}), 0);
        const ArcRun l = runArc({"l", tmp.path() + "/s.zip"});
        // The listing right-aligns the size, so a three-byte file shows as "3" after padding
        // spaces and before its name.
        QVERIFY(l.out.contains("           3 one.txt\r\n"));
        QCOMPARE(runArc({"t", tmp.path() + "/s.zip"}).exitCode, 0);
    }
};

QTEST_GUILESS_MAIN(TestArcFormats)
#include "test_arc_formats.moc"
