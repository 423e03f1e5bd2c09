// The output handlers of every operation, fed with literal chunks of archiver output.
#include "core/engine/console/counting_output_handler.h"
#include "core/engine/console/list_output.h"
#include "core/engine/console/progress_output_handler.h"
#include "recording_sink.h"

#include <QtTest>

using namespace bc::console;

// These declarations let the types serve as QtTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(bc::console::ConsoleOperation)
Q_DECLARE_METATYPE(bc::console::OperationSummary)
Q_DECLARE_METATYPE(bc::console::ArchiveError)

namespace bc::console {
// Found by QCOMPARE in the type's namespace to print a summary on mismatch; the nine fields are
// joined with " | ", and qstrdup gives the heap copy that QtTest frees with delete[].
char *toString(const OperationSummary &i)
{
    const QString text =
        QStringList{i.archiveName, i.inputFiles, i.inputSize, i.outputFiles, i.outputSize,
                    i.ratio,       i.realTime,   i.cpuTime,   i.speed}
            .join(" | ");
    return qstrdup(text.toUtf8().constData());
}
} // namespace bc::console

namespace {

// Four backspaces, which the progress pieces below append after each percentage.
const QString kBS4 = QString(4, QChar(8));

// A test as the archiver prints it, one write per piece.
const QStringList kTestRun = {
    "Testing archive: /tmp/t/Data.arc\r\n",
    "Testing 3 files, 1,234 bytes\r\n",
    " Testing a.txt ",
    "  0%" + kBS4,
    " 50%" + kBS4,
    "100%" + kBS4,
    "\r\n",
    " Testing b c.txt 100%" + kBS4 + "\r\n",
    "Tested 3 files, 1,234 => 5,678 bytes. Ratio 21.7%\r\n",
    "Testing time: cpu 0.012 s, real 0.020 s, speed 1,234 KB/s\r\n",
};

// "Tested" prints packed => original; the dialog's source size is the original data.
const OperationSummary kTestInfo = {"/tmp/t/data.arc", "3",     "5,678 bytes", "3",
                                    "1,234 bytes",     "21.7%", "0.020 s",     "0.012 s",
                                    "1,234 KB/s"};

// Feeds the chunks in order to a new handler for the operation, stores its counted lines in
// lineCount when one is given, and returns its summary; everything else the handler reports lands
// in sink.
OperationSummary run(ConsoleOperation operation, const QStringList &chunks, RecordingSink &sink,
                     int *lineCount = nullptr)
{
    ProgressOutputHandler handler(operation, sink);
    for (const QString &chunk : chunks)
        handler.handleChunk(chunk);
    if (lineCount)
        *lineCount = handler.lineCount();
    return handler.operationSummary();
}

} // namespace

class TestConsoleHandlers : public QObject
{
    Q_OBJECT

private slots:
    void testRun_data();
    void testRun();
    void testRunSplitAnywhere();
    void extractAndAddRuns_data();
    void extractAndAddRuns();
    void errorLines_data();
    void errorLines();
    void labelsAndProgress();
    void resetStartsOver();
    void countingHandlers_data();
    void countingHandlers();
    void listLine_data();
    void listLine();
    void listOutput();
    void listPhrases();
};

void TestConsoleHandlers::testRun_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<OperationSummary>("info");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("prompts");

    // kTestRun holds four counted lines: the two "Testing" header lines, "Tested" and "Testing
    // time"; the file lines start with a blank and do not count.
    QTest::newRow("the archiver's output") << kTestRun << kTestInfo << 4 << 0;

    QStringList unfinished = kTestRun;
    // chop(2) removes the "\r\n" of the time line, so that line stays unfinished: the three times
    // stay empty and the count drops to 3.
    unfinished.last().chop(2);
    OperationSummary noTimes = kTestInfo;
    noTimes.cpuTime = noTimes.realTime = noTimes.speed = QString();
    QTest::newRow("a final line without carriage return is never parsed")
        << unfinished << noTimes << 3 << 0;

    QStringList fifth = kTestRun;
    // Inserted before " Testing a.txt ", the warning pushes the time line to the fifth counted
    // line; the summary is expected to match kTestInfo's values.
    fifth.insert(2, "Warning: a.txt is older\r\n");
    OperationSummary secondsInfo = kTestInfo;
    secondsInfo.cpuTime = "0.012 s";
    secondsInfo.realTime = "0.020 s";
    QTest::newRow("a time line at count 5 ends in s") << fifth << secondsInfo << 5 << 0;

    QStringList padded = kTestRun;
    // Index 9 is inserted first because inserting at 3 first would shift the time line to index
    // 10; the blank and indented lines then sit before it, and the "\r\n" at 3 ends the " Testing
    // a.txt " line before its percentages.
    padded.insert(9, "\r\n  note: nothing\r\n\r\n");
    padded.insert(3, "\r\n");
    QTest::newRow("empty and indented lines are not counted and change nothing")
        << padded << kTestInfo << 4 << 0;

    // One chunk carries two lines, and "1 file" in singular still gives its sizes: "Tested 1 file,
    // 4 => 10 bytes" gives input "10 bytes" and output "4 bytes".
    QTest::newRow("count 1 takes the size after file,")
        << QStringList{"Testing archive: /a.arc\r\nTesting 1 file, 10 bytes\r\n",
                       "Tested 1 file, 4 => 10 bytes. Ratio 40%\r\n"}
        << OperationSummary{"/a.arc", "1", "10 bytes", "1", "4 bytes", "40%", {}, {}, {}} << 3 << 0;

    // Only the path up to the first blank is kept.
    QTest::newRow("an archive path with a blank gives its first word")
        << QStringList{"Testing archive: /tmp/my files/a.arc\r\n"}
        << OperationSummary{"/tmp/my", {}, {}, {}, {}, {}, {}, {}, {}} << 1 << 0;

    // The password prompt in the chunk drops the whole chunk, so even its archive line yields
    // nothing: empty summary, no counted lines, one prompt.
    QTest::newRow("a prompt drops its whole chunk")
        << QStringList{"Testing archive: /a.arc\r\n  Enter decryption password:"}
        << OperationSummary{} << 0 << 1;
    // The same prompt as the first character of its own chunk is not reported, and the archive
    // line from the earlier chunk is kept.
    QTest::newRow("a prompt at a chunk's first character is not seen")
        << QStringList{"Testing archive: /a.arc\r\n", "  Enter decryption password:"}
        << OperationSummary{"/a.arc", {}, {}, {}, {}, {}, {}, {}, {}} << 1 << 0;
}

void TestConsoleHandlers::testRun()
{
    QFETCH(QStringList, chunks);
    QFETCH(OperationSummary, info);
    QFETCH(int, lineCount);
    QFETCH(int, prompts);
    RecordingSink sink;
    // -1 shows up in the comparison if run() never writes the count.
    int lines = -1;
    QCOMPARE(run(ConsoleOperation::Test, chunks, sink, &lines), info);
    QCOMPARE(lines, lineCount);
    QCOMPARE(sink.prompts, prompts);
}

void TestConsoleHandlers::testRunSplitAnywhere()
{
    // Wherever the pipe cuts the output, every line is parsed once and whole.
    const QString all = kTestRun.join(QString());
    // cut runs from 0 to size inclusive, so an empty first or second chunk is covered as well.
    for (qsizetype cut = 0; cut <= all.size(); ++cut) {
        RecordingSink sink;
        int lines = -1;
        const OperationSummary info =
            run(ConsoleOperation::Test, {all.left(cut), all.mid(cut)}, sink, &lines);
        QVERIFY2(info == kTestInfo, qPrintable(QString("cut at %1").arg(cut)));
        QCOMPARE(lines, 4);
        // Exactly one size label for every cut shows that the "Testing 3 files" line is reported
        // once, never twice.
        QCOMPARE(sink.sizeLabels, QStringList{"1,234 bytes"});
    }
    RecordingSink sink;
    QStringList characters;
    // The last check delivers one character per chunk.
    for (const QChar c : all)
        characters.append(QString(c));
    QCOMPARE(run(ConsoleOperation::Test, characters, sink), kTestInfo);
}

void TestConsoleHandlers::extractAndAddRuns_data()
{
    QTest::addColumn<ConsoleOperation>("operation");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<OperationSummary>("info");
    QTest::addColumn<QString>("sizeLabel");

    // The archive path is expected with its file name lowercased, "Data.arc" giving
    // "/tmp/t/data.arc"; for extract the size left of => goes to the input fields.
    QTest::newRow("extract")
        << ConsoleOperation::Extract
        << QStringList{"Extracting archive: /tmp/t/Data.arc\r\n",
                       "Extracting 2 files, 2,048 bytes\r\n",
                       " Extracting a.txt 100%" + kBS4 + "\r\n",
                       " Extracting b.txt 100%" + kBS4 + "\r\n",
                       "Extracted 2 files, 1,024 => 2,048 bytes. Ratio 50.0%\r\n",
                       "Extraction time: cpu 0.010 s, real 0.030 s, speed 68 KB/s\r\n"}
        << OperationSummary{"/tmp/t/data.arc", "2",       "1,024 bytes", "2",      "2,048 bytes",
                            "50.0%",           "0.030 s", "0.010 s",     "68 KB/s"}
        << "2,048 bytes";
    // A note line ahead of the archive line in the same chunk does not stop the archive line from
    // being parsed.
    QTest::newRow("extract with a warning line first")
        << ConsoleOperation::Extract
        << QStringList{"Note: something\r\nExtracting archive: /a.arc\r\n",
                       "Extracting 1 file, 5 bytes\r\n",
                       "Extracted 1 file, 3 => 5 bytes. Ratio 60%\r\n",
                       "Extraction time: cpu 0.1 s, real 0.2 s, speed 1 KB/s\r\n"}
        << OperationSummary{"/a.arc", "1",     "3 bytes", "1",     "5 bytes",
                            "60%",    "0.2 s", "0.1 s",   "1 KB/s"}
        << "5 bytes";
    // For add the summary keeps only the archive's file name, lowercased, "/home/u/New.arc" giving
    // "new.arc"; the blank lines change nothing.
    QTest::newRow("add to a new archive")
        << ConsoleOperation::Add
        << QStringList{"Creating archive: /home/u/New.arc\r\n",
                       "Compressing 2 files, 2,048 bytes\r\n",
                       " Compressing a.txt 100%" + kBS4 + "\r\n",
                       "\r\n",
                       "Compressed 2 files, 2,048 => 1,024 bytes. Ratio 50.0%\r\n",
                       "\r\n",
                       "Compression time: cpu 0.100 s, real 0.200 s, speed 10 KB/s\r\n"}
        << OperationSummary{"new.arc", "2",       "2,048 bytes", "2",      "1,024 bytes",
                            "50.0%",   "0.200 s", "0.100 s",     "10 KB/s"}
        << "2,048 bytes";
    // Three lines in one chunk and no time line, so the three time fields stay empty.
    QTest::newRow("add to an existing archive, one file")
        << ConsoleOperation::Add
        << QStringList{"Updating archive: /home/u/Old.arc\r\nCompressing 1 file, 7 bytes\r\n"
                       "Compressed 1 file, 7 => 9 bytes. Ratio 128%\r\n"}
        << OperationSummary{"old.arc", "1", "7 bytes", "1", "9 bytes", "128%", {}, {}, {}}
        << "7 bytes";
}

void TestConsoleHandlers::extractAndAddRuns()
{
    QFETCH(ConsoleOperation, operation);
    QFETCH(QStringList, chunks);
    QFETCH(OperationSummary, info);
    RecordingSink sink;
    QCOMPARE(run(operation, chunks, sink), info);
    QFETCH(QString, sizeLabel);
    QCOMPARE(sink.sizeLabels, QStringList{sizeLabel});
}

void TestConsoleHandlers::errorLines_data()
{
    QTest::addColumn<ConsoleOperation>("operation");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QList<ArchiveError>>("errors");

    using E = ArchiveError;
    // This line's reason is the signature phrase, so it gives NotArchive for test and extract; the
    // same prefix with another reason gives Damaged.
    const QString noArchive =
        "ERROR: /a.arc isn't archive or this archive is corrupt: archive signature not found\r\n";
    QTest::newRow("test: no archive")
        << ConsoleOperation::Test << noArchive << QList<E>{E::NotArchive};
    QTest::newRow("test: damaged structure")
        << ConsoleOperation::Test
        << "ERROR: /a.arc isn't archive or this archive is corrupt: bad entry count\r\n"
        << QList<E>{E::Damaged};
    QTest::newRow("test: damaged data")
        << ConsoleOperation::Test << "ERROR: data error in a.txt: CRC error in a.txt\r\n"
        << QList<E>{E::Damaged};
    QTest::newRow("test: a failure that is no damage")
        << ConsoleOperation::Test << "ERROR: CRC mismatch in a.txt\r\n"
        << QList<E>{E::Other};
    QTest::newRow("test: the reason alone")
        << ConsoleOperation::Test << "ERROR: archive signature not found\r\n"
        << QList<E>{E::NotArchive};
    // The phrase inside a file name, with another reason after the last ": ", is expected to give
    // Other.
    QTest::newRow("test: the signature phrase in a path is no verdict")
        << ConsoleOperation::Test
        << "ERROR: cannot open /t/archive signature not found.arc: Permission denied\r\n"
        << QList<E>{E::Other};
    // A line starting with a blank is no error line at all.
    QTest::newRow("test: indented error is no error line")
        << ConsoleOperation::Test << " ERROR: x\r\n"
        << QList<E>{};
    QTest::newRow("extract: the archiver's error line")
        << ConsoleOperation::Extract << noArchive << QList<E>{E::NotArchive};
    // "Error" followed by a blank counts as an error line in mixed case too; "Errors:" below does
    // not.
    QTest::newRow("extract: error with a blank")
        << ConsoleOperation::Extract << "Error writing /t/b.txt\r\n"
        << QList<E>{E::Other};
    QTest::newRow("extract: a full disk")
        << ConsoleOperation::Extract
        << "ERROR: write error in /t/b.txt: No space left on device\r\n"
        << QList<E>{E::Other};
    QTest::newRow("extract: a question nobody answers")
        << ConsoleOperation::Extract
        << "ERROR: no answer to the overwrite question for x.txt (standard input has ended; use "
           "-o+, -o- or -y)\r\n"
        << QList<E>{E::Other};
    QTest::newRow("extract: damaged data")
        << ConsoleOperation::Extract << "ERROR: data error in a.txt: block is truncated\r\n"
        << QList<E>{E::Damaged};
    QTest::newRow("extract: a word that starts with error")
        << ConsoleOperation::Extract << "Errors: none\r\n"
        << QList<E>{};
    // The add handler is expected to report no errors even for an ERROR line.
    QTest::newRow("add: error lines are not read")
        << ConsoleOperation::Add << "ERROR: disk full\r\n"
        << QList<E>{};
}

void TestConsoleHandlers::errorLines()
{
    QFETCH(ConsoleOperation, operation);
    QFETCH(QString, line);
    QFETCH(QList<ArchiveError>, errors);
    RecordingSink sink;
    // The line arrives as one chunk; only the recorded errors are compared.
    run(operation, {line}, sink);
    QCOMPARE(sink.errors, errors);
}

void TestConsoleHandlers::labelsAndProgress()
{
    RecordingSink sink;
    run(ConsoleOperation::Extract,
        {"Extracting archive: /a.arc\r\nExtracting 2 files, 9 bytes\r\n", " Extracting dir/a.txt ",
         " 40%" + kBS4, "100%" + kBS4, "\r\n Extracting my file.txt 100%" + kBS4, "\r\n"},
        sink);
    // The label is the name up to the first blank, so "my file.txt" gives "my"; besides the name
    // line, each percentage piece and the "\r\n" that ends the line report "dir/a.txt" again, four
    // in all.
    QCOMPARE(sink.fileLabels,
             (QStringList{"dir/a.txt", "dir/a.txt", "dir/a.txt", "dir/a.txt", "my"}));
    // The last 100 comes from the "my" line, which carries its percentage on the same line as the
    // name.
    QCOMPARE(sink.progress, (QList<int>{40, 100, 100}));
}

void TestConsoleHandlers::resetStartsOver()
{
    RecordingSink sink;
    ProgressOutputHandler handler(ConsoleOperation::Test, sink);
    // Leaves a different archive's lines and an unfinished "Test" behind; after reset() the
    // kTestRun result must match a fresh handler's, so neither carries over.
    handler.handleChunk("Testing archive: /old.arc\r\nTesting 2 files, 5 bytes\r\nTest");
    handler.reset();
    for (const QString &chunk : kTestRun)
        handler.handleChunk(chunk);
    QCOMPARE(handler.operationSummary(), kTestInfo);
    QCOMPARE(handler.lineCount(), 4);
}

void TestConsoleHandlers::countingHandlers_data()
{
    QTest::addColumn<ConsoleOperation>("operation");
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<int>("busy");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("prompts");
    QTest::addColumn<int>("notArchive");

    using Op = ConsoleOperation;
    // Three counted lines: " Deleting a.txt" starts with a blank and does not count.
    const QStringList deletion = {"Deleting from archive: /a.arc\r\n", " Deleting a.txt\r\n",
                                  "Deleted 1 file\r\n", "Deleting time: cpu 0 s\r\n"};
    QTest::newRow("delete: busy while the first line is current")
        << Op::Delete << deletion << 2 << 3 << 0 << 0;
    // Two counted lines from one chunk, with one busy report.
    QTest::newRow("read comment") << Op::ReadComment
                                  << QStringList{"Reading comment of /a.arc\r\nComment saved\r\n"}
                                  << 1 << 2 << 0 << 0;
    QTest::newRow("write comment reports no busy work")
        << Op::WriteComment << QStringList{"Writing comment of /a.arc\r\nDone\r\n"} << 0 << 2 << 0
        << 0;
    // As with the test handler, a prompt drops its whole chunk, so no line is counted.
    QTest::newRow("delete: prompt")
        << Op::Delete
        << QStringList{"Deleting from archive: /a.arc\r\n  Enter decryption password:"} << 0 << 0
        << 1 << 0;
    // The error line gives one not-archive report and is not counted itself; the leading "\r\n" is
    // an empty line.
    QTest::newRow("delete: not an archive")
        << Op::Delete
        << QStringList{"\r\nERROR: /a.arc isn't archive or this archive is corrupt: x\r\n"} << 0
        << 0 << 0 << 1;
    // For reading a comment, "Wrong password" is reported as a prompt and its whole chunk is
    // dropped.
    QTest::newRow("read comment: wrong password is a prompt")
        << Op::ReadComment << QStringList{"Reading\r\nWrong password\r\n"} << 0 << 0 << 1 << 0;
    // For writing a comment, the chunk holding "Wrong password" is dropped without a prompt, so
    // only "Done" is counted.
    QTest::newRow("write comment: wrong password is dropped")
        << Op::WriteComment << QStringList{"x\r\nWrong password\r\n", "Done\r\n"} << 0 << 1 << 0
        << 0;
}

void TestConsoleHandlers::countingHandlers()
{
    QFETCH(ConsoleOperation, operation);
    QFETCH(QStringList, chunks);
    QFETCH(int, busy);
    QFETCH(int, lineCount);
    QFETCH(int, prompts);
    QFETCH(int, notArchive);
    RecordingSink sink;
    CountingOutputHandler handler(operation, sink);
    for (const QString &chunk : chunks)
        handler.handleChunk(chunk);
    QCOMPARE(sink.busy, busy);
    QCOMPARE(handler.lineCount(), lineCount);
    QCOMPARE(sink.prompts, prompts);
    QCOMPARE(sink.notArchive, notArchive);
}

void TestConsoleHandlers::listLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("isEntry");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<QString>("path");

    // The date and time take 19 characters, the size follows with its thousands separators
    // removed, and the path starts after the one blank that ends the size, so it may hold blanks.
    QTest::newRow("file") << "2024-03-05 14:07:09       1,234 docs/a b.txt" << true << qint64(1234)
                          << false << "docs/a b.txt";
    QTest::newRow("two separators") << "2024-03-05 14:07:09 987,654,321 big.bin" << true
                                    << qint64(987654321) << false << "big.bin";
    // The size runs straight on from the time without a blank and beyond 32 bits; it is still
    // read, into a 64-bit value.
    QTest::newRow("three separators, past 32 bits, wider than the column")
        << "2024-03-05 14:07:095,000,000,000 huge.bin" << true << qint64(5000000000) << false
        << "huge.bin";
    QTest::newRow("wide size after a blank")
        << "2024-03-05 14:07:09 4,294,967,296 at 4 GiB.bin" << true << qint64(4294967296) << false
        << "at 4 GiB.bin";
    // "-dir-" marks a folder with size 0.
    QTest::newRow("folder") << "2024-03-05 14:07:09       -dir- docs" << true << qint64(0) << true
                            << "docs";
    QTest::newRow("empty file") << "2024-03-05 14:07:09           0 empty.txt" << true << qint64(0)
                                << false << "empty.txt";
    // A size that is no number still gives an entry, with size 0.
    QTest::newRow("size that is no number")
        << "2024-03-05 14:07:09         abc odd.bin" << true << qint64(0) << false << "odd.bin";
    // Only one blank separates size and path, so the second blank stays in the path.
    QTest::newRow("path with leading blank kept") << "2024-03-05 14:07:09          12  lead.txt"
                                                  << true << qint64(12) << false << " lead.txt";
    // The header, rule and totals lines, an impossible date and a line shorter than the date give
    // no entry.
    QTest::newRow("header") << "Date       Time               Size Name" << false << qint64(0)
                            << false << "";
    QTest::newRow("rule") << "------------------- ------------ ----" << false << qint64(0) << false
                          << "";
    QTest::newRow("totals") << "                          3,072 3 files" << false << qint64(0)
                            << false << "";
    QTest::newRow("impossible date")
        << "2024-13-45 14:07:09       1,234 x" << false << qint64(0) << false << "";
    QTest::newRow("short line") << "2024-03-05" << false << qint64(0) << false << "";
}

void TestConsoleHandlers::listLine()
{
    QFETCH(QString, line);
    QFETCH(bool, isEntry);
    QFETCH(qint64, size);
    QFETCH(bool, isFolder);
    QFETCH(QString, path);
    const std::optional<ListEntry> entry = parseListLine(line);
    QCOMPARE(entry.has_value(), isEntry);
    if (!entry)
        return;
    // Every entry row uses the same date and time, so one fixed comparison serves all of them.
    QCOMPARE(entry->date, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    QCOMPARE(entry->size, size);
    QCOMPARE(entry->isFolder, isFolder);
    QCOMPARE(entry->path, path);
}

void TestConsoleHandlers::listOutput()
{
    RecordingSink sink;
    ListOutputParser parser(sink);
    // The chunks cut lines in awkward places: a "\r" at the end of one chunk with its "\n" in the
    // next, and a size split across two chunks.
    parser.parseListOutput(
        "Listing archive: /a.arc\r\n\r\nDate       Time               Size Name\r\n");
    parser.parseListOutput("------------------- ------------ ----\r\n"
                           "2024-03-05 14:07:09       1,234 a.txt\r");
    parser.parseListOutput("\n2024-03-05 14:07:09       -dir- docs\r\n2024-03-05 14:07:09  ");
    parser.parseListOutput("         7 docs/b.txt\r\n------------------- ------------ ----\r\n");
    parser.parseListOutput("                          1,241 2 files\r\n"
                           "2024-03-05 14:07:09           1 never.txt");
    // Three entries: a.txt, docs and docs/b.txt; never.txt has no line end and is never parsed.
    QCOMPARE(sink.entries.size(), 3);
    QCOMPARE(sink.entries.at(0).path, "a.txt");
    QCOMPARE(sink.entries.at(0).size, 1234);
    QVERIFY(sink.entries.at(1).isFolder);
    QCOMPARE(sink.entries.at(2).path, "docs/b.txt");
    QCOMPARE(sink.entries.at(2).size, 7);
    QCOMPARE(sink.busy, 2); // the first line and the empty line after it
    // Seven counted lines: the archive line, header, rule, three entries and the second rule; the
    // empty line and the totals line, which starts with blanks, do not count.
    QCOMPARE(parser.lineCount(), 7);

    // A new listing after reset() does not inherit the unfinished line.
    parser.reset();
    parser.parseListOutput("2024-03-05 14:07:09           2 c.txt\r\n");
    // The sink keeps the earlier three entries; reset() clears only the parser.
    QCOMPARE(sink.entries.size(), 4);
    QCOMPARE(sink.entries.last().path, "c.txt");
}

void TestConsoleHandlers::listPhrases()
{
    RecordingSink sink;
    ListOutputParser parser(sink);
    // The prompt drops the whole chunk, so the archive line is not counted either.
    parser.parseListOutput("Listing archive: /a.arc\r\n  Enter decryption password:");
    QCOMPARE(sink.prompts, 1);
    // The not-archive line is reported but not counted, so the count stays 0.
    parser.parseListOutput("\r\nERROR: /b.arc isn't archive or this archive is corrupt: z\r\n");
    QCOMPARE(sink.notArchive, 1);
    QCOMPARE(parser.lineCount(), 0);
    // A prompt as the first character of its chunk is not reported, so the count stays at 1.
    parser.parseListOutput("  Enter decryption password:");
    QCOMPARE(sink.prompts, 1);
}

QTEST_GUILESS_MAIN(TestConsoleHandlers)
#include "test_console_handlers.moc"
