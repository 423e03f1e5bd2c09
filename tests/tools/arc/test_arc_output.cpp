// The output of every command, read with the program's own parsing rules:
// unindented lines counted in order, words taken after keywords, the
// count-size rule, backspace-drawn percentages, prompts and error lines.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

#include "arc_test_support.h"

namespace {

// Accepts a leading digit followed by digits or commas and an optional fraction, as in "1,234" or
// "0.5"; an empty string or one starting with a comma or a point fails.
bool isNumber(const QString &s)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression re("^[0-9][0-9,]*(\\.[0-9]+)?$");
    return re.match(s).hasMatch();
}

// Checks the output's line ends with QVERIFY2, so a failure ends the calling test slot.
void checkLineEnds(const QByteArray &out)
{
    // Visits every LF; the i > 0 test keeps an LF at offset 0 from reading out[-1] and makes it
    // fail instead.
    for (int i = out.indexOf('\n'); i >= 0; i = out.indexOf('\n', i + 1))
        QVERIFY2(i > 0 && out[i - 1] == '\r', "every line ends with CR LF");
    // The last line must be terminated too, so trailing text without CR LF fails, and so does
    // empty output.
    QVERIFY(out.endsWith("\r\n"));
}

} // namespace

// Each slot runs the arc binary and reads its merged output. tmp_ lives as long as the object, so
// all slots share it: a second makeArchive with the same count adds to the archive already at that
// path rather than making a new one.
class TestArcOutput : public QObject
{
    Q_OBJECT

    QTemporaryDir tmp_;

    // File i holds 5000 + i copies of the letter 'a' + i, so n files hold 5000n + n(n-1)/2 bytes;
    // for n = 3 that is 5000 + 5001 + 5002 = 15003. The result of the add is not checked here.
    QString makeArchive(int files)
    {
        const QString src = tmp_.path() + QString("/src%1").arg(files);
        QStringList names;
        for (int i = 0; i < files; ++i) {
            writeFile(src + QString("/f%1.txt").arg(i), QByteArray(5000 + i, 'a' + i));
            names << QString("f%1.txt").arg(i);
        }
        const QString archive = tmp_.path() + QString("/out%1.arc").arg(files);
        runArc(QStringList{"a", archive, "-dp" + src} << names);
        return archive;
    }

private slots:
    // Two file counts times three commands give six rows. Each label has a blank on both sides, so
    // counting it finds only the per-file lines.
    void summaryGrammar_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QString>("timeKey");
        QTest::addColumn<QString>("label");
        for (int files : {1, 3}) {
            const QByteArray n = QByteArray::number(files);
            QTest::newRow("t " + n) << "t" << files << "testing"
                                    << "tested"
                                    << "testing time:"
                                    << " Testing ";
            QTest::newRow("x " + n) << "x" << files << "extracting"
                                    << "extracted"
                                    << "extraction time:"
                                    << " Extracting ";
            QTest::newRow("a " + n) << "a" << files << "compressing"
                                    << "compressed"
                                    << "compression time:"
                                    << " Compressing ";
        }
    }
    // Each command must print exactly four counted lines, in this order: the archive, the source,
    // the result and the time.
    void summaryGrammar()
    {
        QFETCH(QString, command);
        QFETCH(int, files);
        QFETCH(QString, step);
        QFETCH(QString, done);
        QFETCH(QString, timeKey);
        QFETCH(QString, label);
        ArcRun run;
        QString archive;
        QString archiveKey;
        // An add packs new 7000-byte files from add<n>, so the size before packing is known in
        // advance.
        if (command == "a") {
            const QString src = tmp_.path() + "/add" + QString::number(files);
            QStringList names;
            for (int i = 0; i < files; ++i) {
                writeFile(src + QString("/g%1.txt").arg(i), QByteArray(7000, 'z'));
                names << QString("g%1.txt").arg(i);
            }
            archive = tmp_.path() + "/new" + QString::number(files) + ".arc";
            run = runArc(QStringList{"a", archive, "-dp" + src} << names
                                                                << QStringList{"-m3", "-y", "-i2"});
            archiveKey = "creating archive:";
        } else {
            archive = makeArchive(files);
            const QStringList args =
                command == "t"
                    ? QStringList{"t", archive, "-y", "-i2"}
                    : QStringList{
                          "x",   archive, "-dp" + tmp_.path() + "/x" + QString::number(files),
                          "-o+", "-i2",   "-sclUTF-16",
                          "-y"};
            run = runArc(args);
            archiveKey = command == "t" ? "testing archive:" : "extracting archive:";
        }
        QVERIFY2(run.exitCode == 0, run.out);
        checkLineEnds(run.out);
        const QStringList lines = countedLines(run.out);
        // Four lines are expected for any row, so a missing or extra unindented line fails the row
        // before any word is read.
        QCOMPARE(lines.size(), 4);
        // archive line
        QCOMPARE(tokenAfter(archiveKey, lines[0]), archive.toLower());
        // source line, with the count-size rule
        QVERIFY(lines[1].trimmed().startsWith(step));
        // The word after the step keyword is the file count, and the size follows it by the
        // count-size rule.
        const QString count = tokenAfter(step, lines[1]);
        QCOMPARE(count, QString::number(files));
        QVERIFY2(isNumber(sizeAfterCount(count, lines[1])), qPrintable(lines[1]));
        // result line
        QVERIFY(lines[2].trimmed().startsWith(done));
        QCOMPARE(tokenAfter(done, lines[2]), QString::number(files));
        const QString from = sizeAfterCount(count, lines[2]);
        QVERIFY2(isNumber(from), qPrintable(lines[2]));
        QVERIFY(isNumber(tokenAfter("=>", lines[2])));
        const QString ratio = tokenAfter("ratio", lines[2]);
        QVERIFY2(ratio.endsWith('%') && isNumber(ratio.chopped(1)), qPrintable(ratio));
        // For an add the size before packing is checked: with 3 files it is 21000. For t and x the
        // size after "=>" is the unpacked total from makeArchive: with 3 files, 15003 written as
        // "15,003".
        if (command == "a")
            QCOMPARE(QString(from).remove(','), QString::number(files * 7000));
        else
            QCOMPARE(tokenAfter("=>", lines[2]).remove(','),
                     QString::number(files * 5000 + files * (files - 1) / 2));
        // time line
        QVERIFY(lines[3].contains(timeKey));
        for (const char *key : {"cpu", "real", "speed"})
            QVERIFY2(isNumber(tokenAfter(key, lines[3])), key);
        // per-file labels and the percentage
        QCOMPARE(run.out.count(label.toUtf8()), files);
        // Every percentage drawn with backspaces must lie between 0 and 100, and the last one
        // shown must be 100.
        const QList<int> progress = progressValues(run.out);
        QVERIFY(!progress.isEmpty());
        for (int v : progress)
            QVERIFY(v >= 0 && v <= 100);
        QCOMPARE(progress.last(), 100);
    }

    // A second add to an archive that already exists must say "updating archive:" in its first
    // counted line. value(0) yields an empty line when nothing was counted.
    void updateSaysUpdating()
    {
        const QString archive = makeArchive(1);
        writeFile(tmp_.path() + "/more.txt", "more");
        const ArcRun run = runArc({"a", archive, "-dp" + tmp_.path(), "more.txt"});
        QCOMPARE(tokenAfter("updating archive:", countedLines(run.out).value(0)),
                 archive.toLower());
    }

    // Each entry line holds a 19-character time stamp, then a size right-aligned in columns 19 to
    // 30, a blank in column 31 and the name from column 32. Lines whose first 19 characters are
    // not a time stamp, such as headers, are skipped.
    void listingColumns()
    {
        const QString archive = makeArchive(3);
        writeFile(tmp_.path() + "/d/sub/x y.txt", QByteArray(1234567, 'q'));
        QCOMPARE(runArc({"a", archive, "-dp" + tmp_.path(), "d", "-m1"}).exitCode, 0);
        const ArcRun run = runArc({"l", archive});
        QCOMPARE(run.exitCode, 0);
        checkLineEnds(run.out);
        QMap<QString, QString> sizes;
        for (const QString &line : completeLines(run.out)) {
            const QDateTime when = QDateTime::fromString(line.left(19), "yyyy-MM-dd hh:mm:ss");
            if (!when.isValid())
                continue;
            QVERIFY2(line[30] != ' ', "sizes are right-aligned in columns 20 to 31");
            QCOMPARE(line[31], QChar(' '));
            // Maps each name to its size text; folders show "-dir-", and sizes use comma groups,
            // as in "1,234,567".
            sizes[line.mid(32)] = line.mid(19, 12).trimmed();
        }
        QCOMPARE(sizes.value("d"), QString("-dir-"));
        QCOMPARE(sizes.value("d/sub"), QString("-dir-"));
        QCOMPARE(sizes.value("d/sub/x y.txt"), QString("1,234,567"));
        QCOMPARE(sizes.value("f1.txt"), QString("5,001"));
    }

    // The archive's names are hidden by -hppw. Each command run without a password must fail, and
    // it must print the prompt after some other text: indexOf > 0 rejects both a missing prompt
    // (-1) and one at the start (0).
    void promptAndPasswordPhrases()
    {
        writeFile(tmp_.path() + "/p/s.txt", "secret");
        const QString archive = tmp_.path() + "/p.arc";
        QCOMPARE(runArc({"a", archive, "-dp" + tmp_.path() + "/p", "s.txt", "-hppw"}).exitCode, 0);
        for (const QStringList &args : {QStringList{"l", archive}, QStringList{"t", archive},
                                        QStringList{"d", archive, "s.txt"},
                                        QStringList{"cw", archive, tmp_.path() + "/c.txt"}}) {
            const ArcRun run = runArc(args);
            QVERIFY(run.exitCode != 0);
            // never at the start of the output: the reader ignores it there
            QVERIFY2(run.out.indexOf("  Enter decryption password:") > 0, run.out);
        }
        // With a wrong password the run reports it and then asks again, so the prompt comes after
        // "Wrong password".
        const ArcRun wrong = runArc({"t", archive, "-hpnope"});
        QVERIFY(wrong.exitCode != 0);
        QVERIFY(wrong.out.indexOf("Wrong password") > 0);
        QVERIFY(wrong.out.indexOf("  Enter decryption password:") > wrong.out.indexOf("Wrong"));
    }

    // A text file and an empty file have no signature, so "archive signature not found" is
    // expected. A file holding only the 8-byte signature must fail with some other error.
    void errorLines_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("noArchive");
        QTest::newRow("text file") << QByteArray("just some text\n") << true;
        QTest::newRow("empty file") << QByteArray() << true;
        QTest::newRow("signature only") << QByteArray("\x89"
                                                      "BCARC\x1a\n",
                                                      8)
                                        << false;
    }
    void errorLines()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, noArchive);
        const QString path = tmp_.path() + "/bad.arc";
        writeFile(path, content);
        // x needs a target folder and d needs a name to delete. Apart from that, all five commands
        // run alike on the damaged file.
        for (const char *cmd : {"l", "t", "x", "d", "cw"}) {
            QStringList args{cmd, path};
            if (QByteArray(cmd) == "x")
                args << "-dp" + tmp_.path() + "/bad";
            if (QByteArray(cmd) == "d")
                args << "name";
            const ArcRun run = runArc(args);
            QVERIFY(run.exitCode != 0);
            checkLineEnds(run.out);
            QString errorLine;
            // Keeps the last counted line that starts with "error: ".
            for (const QString &l : countedLines(run.out))
                if (l.startsWith("error: "))
                    errorLine = l;
            QVERIFY2(!errorLine.isEmpty(), run.out);
            QCOMPARE(errorLine.contains("archive signature not found"), noArchive);
            QVERIFY(run.out.indexOf(" isn't archive or this archive is corrupt:") > 0);
        }
    }

    // The data is 8 MiB plus 100 KiB, so 8,491,008 bytes.
    void addPercentFollowsTheWrittenBlocks()
    {
        // Random data: reading it takes no time, LZMA works on it for seconds. Each time a
        // percentage shows, the run is stopped and the archive being written must already
        // hold at least that share of the data.
        QTemporaryDir tmp;
        QRandomGenerator rng(11);
        QByteArray data((8 << 20) + (100 << 10), Qt::Uninitialized);
        for (char &c : data)
            c = char(rng.generate());
        writeFile(tmp.path() + "/src/r.bin", data);
        const QString archive = tmp.path() + "/p.arc";
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(arcBinary(), {"a", archive, "-dp" + tmp.path() + "/src", "r.bin", "-m4"});
        QVERIFY(p.waitForStarted());
        // Closing standard input means nothing the run reads can wait for an answer.
        p.closeWriteChannel();
        QByteArray out;
        int checked = 0;
        // Polls about every 100 ms. checked counts every poll that shows a nonzero percentage, not
        // each distinct value.
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            out += p.readAll();
            const QList<int> shown = progressValues(out);
            // Skips polls with no percentage yet, with 0%, or after the final "Compressed "
            // summary, when the archive may already be renamed.
            if (shown.isEmpty() || shown.last() == 0 || out.contains("Compressed "))
                continue;
            ::kill(pid_t(p.processId()), SIGSTOP);
            const QStringList work = QDir(tmp.path()).entryList({"arcwork*.tmp"}, QDir::Files);
            // Renamed already: then the archive is whole.
            const qint64 written = work.isEmpty()
                                       ? QFileInfo(archive).size()
                                       : QFileInfo(tmp.path() + "/" + work.first()).size();
            ::kill(pid_t(p.processId()), SIGCONT);
            // For example, 50% shown needs at least 8491008 * 50 / 100 = 4245504 bytes written.
            // Random data barely compresses, so written bytes track input bytes.
            QVERIFY2(
                written >= qint64(data.size()) * shown.last() / 100,
                qPrintable(
                    QString("%1% shown with %2 bytes written").arg(shown.last()).arg(written)));
            ++checked;
        }
        out += p.readAll();
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(checked > 0, out);
        QCOMPARE(progressValues(out).last(), 100);
    }

    // The help must name each switch and the cw and ch commands. An unknown command q and an
    // unknown switch must both fail.
    void helpAndVersion()
    {
        const ArcRun help = runArc({"--help"});
        QCOMPARE(help.exitCode, 0);
        for (const char *word : {"-hp", "-ae=", "-dp", "-ap", "-sclUTF-16", "-mx", " cw ", " ch "})
            QVERIFY2(help.out.contains(word), word);
        const ArcRun version = runArc({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("arc "));
        QVERIFY(runArc({"q", "x.arc"}).exitCode != 0);
        QVERIFY(runArc({"a", "x.arc", "-bogus"}).exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TestArcOutput)
#include "test_arc_output.moc"
