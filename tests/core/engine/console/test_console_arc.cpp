// The real arc driven through the runner with the program's command lines; its output
// parsed by the program's handlers.
#include "core/engine/console/command_line_split.h"
#include "core/engine/console/command_lines.h"
#include "core/engine/console/counting_output_handler.h"
#include "core/engine/console/exec_thread.h"
#include "core/engine/console/list_output.h"
#include "core/engine/console/progress_output_handler.h"
#include "recording_sink.h"

#include <QtTest>

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace bc::console;

// Needed so ArchiveError can be a QTest column and a QFETCH value in errorKinds.
Q_DECLARE_METATYPE(bc::console::ArchiveError)

namespace {

// Kills the run at a password prompt, as every owner does.
struct PromptKillingSink : RecordingSink
{
    // Set by run() once the child has started; QPointer reads null after the runner is gone, so a
    // late prompt kills nothing.
    QPointer<ConsoleProcess> runner;
    // Killing at once stops the child from waiting for an answer that never comes, so the run ends
    // having shown exactly one prompt.
    void promptDetected() override
    {
        RecordingSink::promptDetected();
        if (runner)
            runner->kill();
    }
};

// Creates missing folders first, so nested sample paths need no separate mkpath; true only when
// all bytes were written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file reads as empty, which fails any comparison against non-empty
// expected content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A list file as the program writes it: UTF-16LE with a byte-order mark, CR LF lines.
bool writeListFile(const QString &path, const QStringList &names)
{
    // After the byte-order mark, each name's UTF-16 units, CR LF included, are appended as raw
    // bytes, two per unit.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString &name : names) {
        const QString line = name + "\r\n";
        bytes.append(reinterpret_cast<const char *>(line.utf16()), line.size() * 2);
    }
    return writeFile(path, bytes);
}

// 5000 bytes from a fixed formula of the index, not text and the same on every call, so an
// extracted copy compares with a fresh blob().
QByteArray blob()
{
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.append(char((i * 7919) % 251));
    return bytes;
}

// What a running process shows every local user: its argument vector and environment
// (NUL-separated), and the descriptors it holds.
QByteArray procFile(qint64 pid, const char *name)
{
    // Empty when the process is gone or the file cannot be read.
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList openDescriptors(qint64 pid)
{
    // The fd folder names each open descriptor by number; sorting by value keeps "10" after "2",
    // so the list compares with {"0", "1", "2"}.
    QStringList fds = QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                          .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    std::sort(fds.begin(), fds.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    return fds;
}

void verifyMatches(const QString &value, const QString &pattern)
{
    // anchoredPattern makes the whole value match, not just a part; a failure prints the value and
    // the pattern.
    QVERIFY2(
        QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(value).hasMatch(),
        qPrintable(value + " !~ " + pattern));
}

} // namespace

class TestConsoleArc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void addListTestExtract();
    void passwordPromptAndRetry();
    void notAnArchive_data();
    void notAnArchive();
    void deleteAndComment();
    void passwordStaysOffTheCommandLine();
    void errorKinds_data();
    void errorKinds();
    void entryNamesCannotForgePhrases();

private:
    template <typename Handler> void run(const ConsoleCommand &command, Handler &handler);
    void addSample(const QString &password = {});

    // Folder holding arc, ending in a slash, handed to every command-line builder.
    QString programDir;
    // Recreated in init, so each test function starts with fresh files and no archive.
    std::unique_ptr<QTemporaryDir> dir;
    // Base folder that the list files name their entries relative to.
    QString source;  // has a blank in its name
    QString archive; // likewise
};

void TestConsoleArc::initTestCase()
{
    // Only the folder is kept and passed to the builders; the last check requires the file itself
    // to be named arc.
    const QString arc = qEnvironmentVariable("BC_ARC");
    QVERIFY2(QFileInfo(arc).isExecutable(), "BC_ARC must name the built arc");
    programDir = QFileInfo(arc).absolutePath() + '/';
    QCOMPARE(QFileInfo(arc).fileName(), QStringLiteral("arc"));
}

void TestConsoleArc::init()
{
    // Runs before each test function: a new temporary folder with the 12-byte text, the 5000-byte
    // blob in sub and an empty file, 5012 bytes in all, under paths with blanks.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    source = dir->filePath("src dir");
    archive = dir->filePath("out dir/Sample.arc");
    QVERIFY(QDir().mkpath(dir->filePath("out dir")));
    QVERIFY(writeFile(source + "/a.txt", "hello world\n"));
    QVERIFY(writeFile(source + "/sub/b.bin", blob()));
    QVERIFY(writeFile(source + "/empty.txt", {}));
}

template <typename Handler>
void TestConsoleArc::run(const ConsoleCommand &command, Handler &handler)
{
    // Each output chunk is forwarded to the handler, which is either a lambda or a Feed struct.
    ConsoleProcess runner(
        command, [&](const QString &chunk) { handler(chunk); }, {}, false);
    QVERIFY(runner.childStarted());
    // Only feeds with a sink member, the Feed structs holding a PromptKillingSink, get the runner,
    // so their sink can kill the child at a prompt; plain lambdas skip this at compile time.
    if constexpr (requires { handler.sink; })
        handler.sink->runner = &runner;
    // Waits up to 60 s; the runner is destroyed on return, which clears any sink's QPointer.
    QVERIFY(runner.waitForEnd(60000));
}

void TestConsoleArc::addSample(const QString &password)
{
    // The list names entries relative to baseFolder, in the program's list-file format.
    const QString list = dir->filePath("k3x9.lst");
    QVERIFY(writeListFile(list, {"a.txt", "sub/b.bin", "empty.txt"}));
    AddCommand add;
    add.archive = archive;
    add.listFileArgument = listFileArgument(list);
    add.baseFolder = source;
    add.level = CompressionLevel::Fastest;
    add.password = password;
    // Names are encrypted whenever a password is given, so listing then needs the password.
    add.encryptFileNames = !password.isEmpty();
    RecordingSink sink;
    ProgressOutputHandler handler(ConsoleOperation::Add, sink);
    auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
    run(addCommandLine(programDir, add), feed);
    QVERIFY(QFileInfo::exists(archive));

    const OperationSummary info = handler.operationSummary();
    // The archive's folder has a blank: the name is cut at it, as on every summary.
    QCOMPARE(info.archiveName, QStringLiteral("out"));
    QCOMPARE(info.inputFiles, QStringLiteral("3"));
    // 12 + 5000 + 0 bytes, written with a comma for thousands.
    QCOMPARE(info.inputSize, QStringLiteral("5,012 bytes"));
    QCOMPARE(info.outputFiles, QStringLiteral("3"));
    verifyMatches(info.outputSize, "[0-9,]+ bytes");
    verifyMatches(info.ratio, "[0-9.]+%");
    verifyMatches(info.cpuTime, "[0-9.]+ s");
    verifyMatches(info.realTime, "[0-9.]+ s");
    verifyMatches(info.speed, "[0-9,]+ KB/s");
    // Exactly one size label shows, carrying the total.
    QCOMPARE(sink.sizeLabels, QStringList{"5,012 bytes"});
    // Which labels show depends on how the output falls into chunks (the literal-chunk
    // tests pin that down); any label shown must name a file being added.
    for (const QString &label : sink.fileLabels)
        QVERIFY2(QStringList({"a.txt", "sub/b.bin", "empty.txt"}).contains(label),
                 qPrintable(label));
    QVERIFY(sink.errors.isEmpty());
}

void TestConsoleArc::addListTestExtract()
{
    addSample();

    RecordingSink listSink;
    ListOutputParser list(listSink);
    auto feedList = [&](const QString &chunk) { list.parseListOutput(chunk); };
    run(listCommandLine(programDir, archive, {}), feedList);
    QMap<QString, qint64> files;
    QStringList folders;
    // Listing gives one entry per file plus the folder sub, each with a valid date.
    for (const ListEntry &entry : listSink.entries) {
        QVERIFY(entry.date.isValid());
        if (entry.isFolder)
            folders.append(entry.path);
        else
            files.insert(entry.path, entry.size);
    }
    QCOMPARE(folders, QStringList{"sub"});
    QCOMPARE(files, (QMap<QString, qint64>{{"a.txt", 12}, {"sub/b.bin", 5000}, {"empty.txt", 0}}));
    // The list run reports busy at least once.
    QVERIFY(listSink.busy >= 1);

    RecordingSink testSink;
    ProgressOutputHandler test(ConsoleOperation::Test, testSink);
    auto feedTest = [&](const QString &chunk) { test.handleChunk(chunk); };
    // The test command takes the folder and the archive names inside it.
    run(testCommandLine(programDir, dir->filePath("out dir"), {"Sample.arc"}, {}), feedTest);
    OperationSummary info = test.operationSummary();
    // The path has a blank: only its first word, lower-cased, is the name.
    QCOMPARE(info.archiveName, dir->filePath("out").toLower());
    QCOMPARE(info.inputFiles, QStringLiteral("3"));
    QCOMPARE(info.outputFiles, QStringLiteral("3"));
    // The original size is the source of a test, as the library test shows it.
    QCOMPARE(info.inputSize, QStringLiteral("5,012 bytes"));
    verifyMatches(info.outputSize, "[0-9,]+ bytes");
    verifyMatches(info.cpuTime, "[0-9.]+ s"); // the fourth counted line too
    verifyMatches(info.speed, "[0-9,]+ KB/s");
    QCOMPARE(test.lineCount(), 4);
    QVERIFY(testSink.errors.isEmpty());
    // Progress is reported at least once during the test.
    QCOMPARE(testSink.progress.isEmpty(), false);

    ExtractCommand extract;
    extract.archive = archive;
    extract.target = dir->filePath("x out");
    // Extraction goes to a new folder with a blank in its name, overwriting and answering yes.
    extract.overwrite = OverwriteMode::Overwrite;
    extract.assumeYes = true;
    RecordingSink extractSink;
    ProgressOutputHandler extractor(ConsoleOperation::Extract, extractSink);
    auto feedExtract = [&](const QString &chunk) { extractor.handleChunk(chunk); };
    run(extractCommandLine(programDir, extract), feedExtract);
    info = extractor.operationSummary();
    QCOMPARE(info.inputFiles, QStringLiteral("3"));
    QCOMPARE(info.outputFiles, QStringLiteral("3"));
    // Extraction reports the unpacked 5,012 bytes as its output size.
    QCOMPARE(info.outputSize, QStringLiteral("5,012 bytes"));
    verifyMatches(info.realTime, "[0-9.]+ s");
    QVERIFY(extractSink.errors.isEmpty());
    QCOMPARE(readFile(extract.target + "/a.txt"), QByteArray("hello world\n"));
    QCOMPARE(readFile(extract.target + "/sub/b.bin"), blob());
    // The empty file must come back as a file rather than be skipped.
    QVERIFY(QFileInfo(extract.target + "/empty.txt").isFile());
}

void TestConsoleArc::passwordPromptAndRetry()
{
    // The sample is added with a password that contains a blank.
    addSample("open sesame");

    PromptKillingSink sink;
    ListOutputParser list(sink);
    // A struct, not a lambda, so run() finds its sink member and hands it the runner.
    struct Feed
    {
        ListOutputParser &parser;
        PromptKillingSink *sink;
        void operator()(const QString &chunk) { parser.parseListOutput(chunk); }
    } feed{list, &sink};
    run(listCommandLine(programDir, archive, {}), feed);
    // Names are encrypted, so listing without a password stops at one prompt with no entries.
    QCOMPARE(sink.prompts, 1);
    QVERIFY(sink.entries.isEmpty());

    // The restart carries the answer; the password has a blank and stays one argument.
    PromptKillingSink again;
    ListOutputParser retry(again);
    Feed feedAgain{retry, &again};
    run(listCommandLine(programDir, archive, "open sesame"), feedAgain);
    QCOMPARE(again.prompts, 0);
    // Four entries: the three files and the folder sub.
    QCOMPARE(again.entries.size(), 4);

    PromptKillingSink wrong;
    ProgressOutputHandler test(ConsoleOperation::Test, wrong);
    struct TestFeed
    {
        ProgressOutputHandler &handler;
        PromptKillingSink *sink;
        void operator()(const QString &chunk) { handler.handleChunk(chunk); }
    } feedWrong{test, &wrong};
    // The wrong password open, the first word of the real one, still prompts once during the test.
    run(testCommandLine(programDir, dir->filePath("out dir"), {"Sample.arc"}, "open"), feedWrong);
    QCOMPARE(wrong.prompts, 1);
}

void TestConsoleArc::notAnArchive_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("list") << int(ConsoleOperation::List);
    QTest::newRow("test") << int(ConsoleOperation::Test);
    QTest::newRow("extract") << int(ConsoleOperation::Extract);
    QTest::newRow("delete") << int(ConsoleOperation::Delete);
}

void TestConsoleArc::notAnArchive()
{
    QFETCH(int, operation);
    const QString bogus = dir->filePath("out dir/bogus.arc");
    // Each operation gets the same plain text file named .arc.
    QVERIFY(writeFile(bogus, "this is plain text, not an archive\n"));
    RecordingSink sink;
    switch (ConsoleOperation(operation)) {
    case ConsoleOperation::List: {
        ListOutputParser parser(sink);
        auto feed = [&](const QString &chunk) { parser.parseListOutput(chunk); };
        run(listCommandLine(programDir, bogus, {}), feed);
        // Listing reports it through notArchiveDetected.
        QCOMPARE(sink.notArchive, 1);
        break;
    }
    case ConsoleOperation::Test: {
        ProgressOutputHandler handler(ConsoleOperation::Test, sink);
        auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
        run(testCommandLine(programDir, dir->filePath("out dir"), {"bogus.arc"}, {}), feed);
        // Test reports it instead as exactly one NotArchive error line.
        QCOMPARE(sink.errors, QList<ArchiveError>{ArchiveError::NotArchive});
        break;
    }
    case ConsoleOperation::Extract: {
        ProgressOutputHandler handler(ConsoleOperation::Extract, sink);
        auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
        ExtractCommand extract;
        extract.archive = bogus;
        extract.target = dir->filePath("x");
        extract.assumeYes = true;
        run(extractCommandLine(programDir, extract), feed);
        // Extraction, like test, reports exactly one NotArchive error line.
        QCOMPARE(sink.errors, QList<ArchiveError>{ArchiveError::NotArchive});
        break;
    }
    // The remaining row is delete, which the counting handler watches.
    default: {
        CountingOutputHandler handler(ConsoleOperation::Delete, sink);
        auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
        run(deleteCommandLine(programDir, bogus, {"a.txt"}, {}, {}), feed);
        // Delete, like list, reports through notArchiveDetected.
        QCOMPARE(sink.notArchive, 1);
        break;
    }
    }
}

void TestConsoleArc::deleteAndComment()
{
    addSample();

    RecordingSink deleteSink;
    CountingOutputHandler deletion(ConsoleOperation::Delete, deleteSink);
    auto feedDelete = [&](const QString &chunk) { deletion.handleChunk(chunk); };
    // The entry b.bin is given together with sub/, and the later listing shows sub/b.bin gone.
    run(deleteCommandLine(programDir, archive, {"b.bin"}, "sub/", {}), feedDelete);
    // Deletion output counts at least one line and includes at least one busy report.
    QVERIFY(deletion.lineCount() >= 1);
    QVERIFY(deleteSink.busy >= 1);
    QCOMPARE(deleteSink.notArchive, 0);

    RecordingSink listSink;
    ListOutputParser list(listSink);
    auto feedList = [&](const QString &chunk) { list.parseListOutput(chunk); };
    run(listCommandLine(programDir, archive, {}), feedList);
    QStringList paths;
    for (const ListEntry &entry : listSink.entries)
        paths.append(entry.path);
    QVERIFY(!paths.contains("sub/b.bin"));
    QVERIFY(paths.contains("a.txt"));

    const QString written = dir->filePath("comment in.txt");
    // Comment lines end in CR LF, and reading back must give the same bytes.
    QVERIFY(writeFile(written, "Line one\r\nLine two\r\n"));
    RecordingSink writeSink;
    CountingOutputHandler writer(ConsoleOperation::WriteComment, writeSink);
    auto feedWrite = [&](const QString &chunk) { writer.handleChunk(chunk); };
    run(writeCommentCommandLine(programDir, archive, written, {}), feedWrite);
    // Writing a comment reports no busy start.
    QCOMPARE(writeSink.busy, 0);

    const QString read = dir->filePath("comment out.txt");
    RecordingSink readSink;
    CountingOutputHandler reader(ConsoleOperation::ReadComment, readSink);
    auto feedRead = [&](const QString &chunk) { reader.handleChunk(chunk); };
    run(readCommentCommandLine(programDir, archive, read, {}), feedRead);
    // Reading the comment of this unencrypted archive asks for no password.
    QCOMPARE(readSink.prompts, 0);
    QCOMPARE(readFile(read), QByteArray("Line one\r\nLine two\r\n"));
}

void TestConsoleArc::passwordStaysOffTheCommandLine()
{
    // The list file is a FIFO, so the child blocks while it is looked at, after it has read
    // its switches (the password among them).
    const QString fifo = dir->filePath("names.fifo");
    // Creates the FIFO readable and writable by the owner only; mkfifo returns 0 on success.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The password holds a blank and a non-ASCII letter; its first word alone is tried later as a
    // wrong password.
    const QString password = QStringLiteral("TopSecret9 \u00e9");
    AddCommand add;
    add.archive = archive;
    add.listFileArgument = listFileArgument(fifo);
    add.baseFolder = source;
    add.password = password;
    add.encryptFileNames = true;
    const ConsoleCommand command = addCommandLine(programDir, add);
    // The command's own line must not contain the password.
    QVERIFY(!command.line.contains("TopSecret9"));

    RecordingSink sink;
    ProgressOutputHandler handler(ConsoleOperation::Add, sink);
    // Started directly rather than through run(), since the FIFO must be fed while the child runs.
    ConsoleProcess runner(
        command, [&](const QString &chunk) { handler.handleChunk(chunk); }, {}, false);
    QVERIFY(runner.childStarted());
    const qint64 pid = runner.processId();
    // Once the child has read its password and closed the descriptor, it holds its standard
    // streams only: nothing else of ours was inherited.
    QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(pid), (QStringList{"0", "1", "2"}), 20000);
    const QByteArray cmdline = procFile(pid, "cmdline");
    // The child was told to read the password from descriptor 3, and neither its argument vector
    // nor its environment contains the password.
    QVERIFY(cmdline.contains("--header-password-fd=3"));
    QVERIFY2(!cmdline.contains("TopSecret9"), cmdline.constData());
    // A non-empty environ shows the file was readable, so the absence check below means something.
    QVERIFY(!procFile(pid, "environ").isEmpty());
    QVERIFY(!procFile(pid, "environ").contains("TopSecret9"));

    {
        // Opening the write end releases the child waiting on the list file; O_CLOEXEC keeps this
        // descriptor out of processes started later.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        // Only a.txt and sub/b.bin are listed, so empty.txt stays out of the archive.
        QByteArray list("\xFF\xFE", 2);
        const QString names = QStringLiteral("a.txt\r\nsub/b.bin\r\n");
        list.append(reinterpret_cast<const char *>(names.utf16()), names.size() * 2);
        // Writing the whole list and then closing gives the child end of file after two names.
        QCOMPARE(::write(writer, list.constData(), size_t(list.size())), ssize_t(list.size()));
        ::close(writer);
    }
    QVERIFY(runner.waitForEnd(60000));
    // Exit code 0 and no error lines mean the add succeeded.
    QCOMPARE(runner.exitCode(), 0);
    QVERIFY(sink.errors.isEmpty());

    // Encrypted with that very password: names hidden without it, readable with it.
    PromptKillingSink none;
    ListOutputParser noPassword(none);
    auto feedNone = [&](const QString &chunk) { noPassword.parseListOutput(chunk); };
    run(listCommandLine(programDir, archive, {}), feedNone);
    // Without a password the names stay hidden: one prompt, no entries.
    QCOMPARE(none.prompts, 1);
    QVERIFY(none.entries.isEmpty());

    PromptKillingSink wrong;
    ListOutputParser wrongPassword(wrong);
    auto feedWrong = [&](const QString &chunk) { wrongPassword.parseListOutput(chunk); };
    // The first word alone is wrong, which shows the password travelled whole, blank and accented
    // letter included.
    run(listCommandLine(programDir, archive, "TopSecret9"), feedWrong);
    QCOMPARE(wrong.prompts, 1);

    RecordingSink right;
    ListOutputParser rightPassword(right);
    auto feedRight = [&](const QString &chunk) { rightPassword.parseListOutput(chunk); };
    run(listCommandLine(programDir, archive, password), feedRight);
    QCOMPARE(right.prompts, 0);
    QStringList paths;
    for (const ListEntry &entry : right.entries)
        paths.append(entry.path);
    paths.sort();
    // Only the two listed files and their folder are stored.
    QCOMPARE(paths, (QStringList{"a.txt", "sub", "sub/b.bin"}));

    ExtractCommand extract;
    extract.archive = archive;
    extract.target = dir->filePath("x out");
    extract.password = password;
    extract.assumeYes = true;
    RecordingSink extractSink;
    ProgressOutputHandler extractor(ConsoleOperation::Extract, extractSink);
    auto feedExtract = [&](const QString &chunk) { extractor.handleChunk(chunk); };
    run(extractCommandLine(programDir, extract), feedExtract);
    QVERIFY(extractSink.errors.isEmpty());
    // Extraction with the password restores the blob byte for byte.
    QCOMPARE(readFile(extract.target + "/sub/b.bin"), blob());
}

void TestConsoleArc::errorKinds_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<ArchiveError>("kind");
    // Damaged data or a cut archive give Damaged; a question left unanswered and a target that
    // cannot be made give Other.
    QTest::newRow("flipped data byte") << "data" << ArchiveError::Damaged;
    QTest::newRow("cut directory") << "cut" << ArchiveError::Damaged;
    QTest::newRow("two same names, a question nobody answers") << "question" << ArchiveError::Other;
    QTest::newRow("target below a file") << "target" << ArchiveError::Other;
}

// Real runs of the extraction: only damage is reported as damage.
void TestConsoleArc::errorKinds()
{
    QFETCH(QString, damage);
    QFETCH(ArchiveError, kind);
    // Two files named x.txt in folders one and two, so extracting without paths gives them the
    // same name.
    QVERIFY(writeFile(source + "/one/x.txt", "first\n"));
    QVERIFY(writeFile(source + "/two/x.txt", "second\n"));
    const QString list = dir->filePath("k.lst");
    QVERIFY(writeListFile(list, {"one", "two", "sub/b.bin"}));
    AddCommand add;
    add.archive = archive;
    add.listFileArgument = listFileArgument(list);
    add.baseFolder = source;
    add.level = CompressionLevel::Fastest;
    RecordingSink addSink;
    ProgressOutputHandler adder(ConsoleOperation::Add, addSink);
    auto feedAdd = [&](const QString &chunk) { adder.handleChunk(chunk); };
    run(addCommandLine(programDir, add), feedAdd);
    QByteArray bytes = readFile(archive);
    // The archive must be over 400 bytes so that offset 200 lies inside it.
    QVERIFY(bytes.size() > 400);

    ExtractCommand extract;
    extract.archive = archive;
    extract.target = dir->filePath("x out");
    extract.assumeYes = true;
    extract.overwrite = OverwriteMode::Overwrite;
    if (damage == "data") {
        bytes[200] = char(bytes[200] ^ 0x55); // inside b.bin's stored block
        QVERIFY(writeFile(archive, bytes));
    } else if (damage == "cut") {
        // The last 10 bytes are removed.
        QVERIFY(writeFile(archive, bytes.left(bytes.size() - 10)));
    } else if (damage == "question") {
        // Without paths both x.txt collide; Query overwrite without assumeYes leaves the question
        // open.
        extract.pathMode = ExtractPathMode::WithoutPath;
        extract.overwrite = OverwriteMode::Query;
        extract.assumeYes = false;
    } else {
        // The target folder would sit below a plain file, so it cannot be created.
        QVERIFY(writeFile(dir->filePath("plain"), "a file"));
        extract.target = dir->filePath("plain/below");
    }
    RecordingSink sink;
    ProgressOutputHandler handler(ConsoleOperation::Extract, sink);
    auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
    run(extractCommandLine(programDir, extract), feed);
    if (damage == "data") {
        // The small files share one block, so its damage fails each of them.
        QVERIFY(!sink.errors.isEmpty());
        for (ArchiveError error : sink.errors)
            QCOMPARE(error, kind);
    } else {
        // Every case but data expects exactly one error of its kind.
        QCOMPARE(sink.errors, QList<ArchiveError>{kind});
    }
}

void TestConsoleArc::entryNamesCannotForgePhrases()
{
    // Names that spell the archiver's phrases are entries like any other.
    const QStringList names{"  Enter decryption password:", "Wrong password",
                            "x isn't archive or this archive is corrupt: y",
                            "ERROR: data error in z: w"};
    for (const QString &name : names)
        QVERIFY(writeFile(source + "/" + name, "named\n"));
    const QString list = dir->filePath("k.lst");
    QVERIFY(writeListFile(list, names));
    AddCommand add;
    add.archive = archive;
    add.listFileArgument = listFileArgument(list);
    add.baseFolder = source;
    RecordingSink addSink;
    ProgressOutputHandler adder(ConsoleOperation::Add, addSink);
    auto feedAdd = [&](const QString &chunk) { adder.handleChunk(chunk); };
    run(addCommandLine(programDir, add), feedAdd);
    // All four names are stored as entries.
    QCOMPARE(adder.operationSummary().outputFiles, QStringLiteral("4"));

    RecordingSink listSink;
    ListOutputParser lister(listSink);
    auto feedList = [&](const QString &chunk) { lister.parseListOutput(chunk); };
    run(listCommandLine(programDir, archive, {}), feedList);
    // Listing takes none of the names for a prompt or a not-an-archive report, and lists exactly
    // them, sorted so order does not matter.
    QCOMPARE(listSink.prompts, 0);
    QCOMPARE(listSink.notArchive, 0);
    QStringList listed;
    for (const ListEntry &entry : listSink.entries)
        listed.append(entry.path);
    listed.sort();
    QStringList expected = names;
    expected.sort();
    QCOMPARE(listed, expected);

    for (const ConsoleOperation operation : {ConsoleOperation::Test, ConsoleOperation::Extract}) {
        RecordingSink sink;
        ProgressOutputHandler handler(operation, sink);
        auto feed = [&](const QString &chunk) { handler.handleChunk(chunk); };
        if (operation == ConsoleOperation::Test) {
            // Test takes the folder and the archive's name, Sample.arc.
            run(testCommandLine(programDir, dir->filePath("out dir"), {"Sample.arc"}, {}), feed);
        } else {
            ExtractCommand extract;
            extract.archive = archive;
            extract.target = dir->filePath("x out");
            extract.assumeYes = true;
            run(extractCommandLine(programDir, extract), feed);
        }
        // Neither run sees a prompt or an error, and each counts four files.
        QCOMPARE(sink.prompts, 0);
        QVERIFY(sink.errors.isEmpty());
        QCOMPARE(handler.operationSummary().outputFiles, QStringLiteral("4"));
    }
    // The extracted file named like the wrong-password phrase holds its own data.
    QCOMPARE(readFile(dir->filePath("x out/Wrong password")), QByteArray("named\n"));
}

// Runs without a GUI; the .moc include serves the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestConsoleArc)
#include "test_console_arc.moc"
