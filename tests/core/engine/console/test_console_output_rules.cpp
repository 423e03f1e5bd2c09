// Words after keywords, phrases, the backspace percentage and line reassembly.
#include "core/engine/console/line_splitter.h"
#include "core/engine/console/output_phrases.h"
#include "core/engine/console/progress_scan.h"
#include "core/engine/console/token_after.h"

#include <QtTest>

using namespace bc::console;

// Registers the two enums as metatypes, which QTest::addColumn needs before phrases_data can use
// them as column types.
Q_DECLARE_METATYPE(bc::console::ConsoleOperation)
Q_DECLARE_METATYPE(bc::console::PhraseHit)

namespace {

// A percentage as the archiver draws it: the text, then as many backspaces.
QString drawn(const QString &text)
{
    // QString(n, QChar(8)) builds n backspaces, one for each drawn character: " 42%" becomes those
    // four characters followed by four backspaces, so the run erases exactly the text it follows.
    return text + QString(text.size(), QChar(8));
}

} // namespace

// QTest pairs each slot ending in _data with the slot of the same name, which then runs once for
// every row that the _data slot adds.
class TestConsoleOutputRules : public QObject
{
    Q_OBJECT

private slots:
    void tokenAfter_data();
    void tokenAfter();
    void sizeAfterCount_data();
    void sizeAfterCount();
    void phrases_data();
    void phrases();
    void progressScan_data();
    void progressScan();
    void progressTextDoesNotPileUp();
    void lineSplitter_data();
    void lineSplitter();
};

// The rows pin down one rule: find the first occurrence of the keyword, skip exactly one character
// after it, and take text up to the next blank, without trailing control characters. The rule is
// case-sensitive, and it gives an empty word when the keyword is missing or nothing follows the
// skipped character.
void TestConsoleOutputRules::tokenAfter_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("word");

    // The shared line lets keywords such as "files," and "=>" show that a keyword can be any text,
    // punctuation included.
    const QString result = "tested 3 files, 1,234 => 567 bytes. ratio 45.9%";
    QTest::newRow("count") << "tested" << result << "3";
    QTest::newRow("size after files,") << "files," << result << "1,234";
    QTest::newRow("size after =>") << "=>" << result << "567";
    QTest::newRow("ratio keeps its percent sign") << "ratio" << result << "45.9%";
    QTest::newRow("control characters trimmed") << "ratio"
                                                << "ratio 45%\t\b"
                                                << "45%";
    QTest::newRow("keyword missing") << "speed" << result << "";
    QTest::newRow("keyword at the end") << "ratio"
                                        << "tested ratio"
                                        << "";
    QTest::newRow("keyword and one character at the end") << "ratio"
                                                          << "ratio "
                                                          << "";
    // The word stops at the first blank, so a path containing a space comes back cut after
    // "/tmp/my".
    QTest::newRow("path with a blank gives its first word")
        << "testing archive:"
        << "testing archive: /tmp/my archive.arc"
        << "/tmp/my";
    QTest::newRow("case-sensitive") << "Tested" << result << "";
    QTest::newRow("one character skipped, whatever it is") << "cpu"
                                                           << "cpu=0.5 s"
                                                           << "0.5";
    // "real" is first found inside "unreal"; skipping the blank after it leaves "5,", and the
    // comma stays because only blanks end the word.
    QTest::newRow("first occurrence counts, punctuation kept") << "real"
                                                               << "unreal 5, real 7"
                                                               << "5,";
}

void TestConsoleOutputRules::tokenAfter()
{
    QFETCH(QString, keyword);
    QFETCH(QString, line);
    QFETCH(QString, word);
    // The namespace is spelled out because, inside this member function, the unqualified name
    // would find the slot tokenAfter instead of the free function.
    QCOMPARE(bc::console::tokenAfter(keyword, line), word);
}

// The rows expect the text after "<count> file," when the count is exactly "1", and after "<count>
// files," otherwise, up to the line's end. "11" must not be read as "1", and a count with the
// wrong plural yields an empty size.
void TestConsoleOutputRules::sizeAfterCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("size");

    QTest::newRow("1 takes file,") << "1"
                                   << "testing 1 file, 1,024 bytes"
                                   << "1,024 bytes";
    QTest::newRow("2 takes files,") << "2"
                                    << "testing 2 files, 2,048 bytes"
                                    << "2,048 bytes";
    QTest::newRow("11 is not 1") << "11"
                                 << "testing 11 files, 5 bytes"
                                 << "5 bytes";
    QTest::newRow("1 with files, finds nothing") << "1"
                                                 << "tested 1 files, 9 bytes"
                                                 << "";
    QTest::newRow("10 with file, finds nothing") << "10"
                                                 << "tested 10 file, 9 bytes"
                                                 << "";
}

void TestConsoleOutputRules::sizeAfterCount()
{
    QFETCH(QString, count);
    QFETCH(QString, line);
    QFETCH(QString, size);
    // Qualified for the same reason as tokenAfter: the slot's name would otherwise hide the free
    // function.
    QCOMPARE(bc::console::sizeAfterCount(count, line), size);
}

// Each row feeds one chunk for one operation and expects a PhraseHit. List reports Prompt and
// NotArchive but ignores "Wrong password". Add turns the prompt into Drop and ignores the archive
// error. Write comment turns "Wrong password" into Drop.
void TestConsoleOutputRules::phrases_data()
{
    QTest::addColumn<ConsoleOperation>("operation");
    QTest::addColumn<QString>("chunk");
    QTest::addColumn<PhraseHit>("hit");

    // The prompt stands after a "Testing archive" line, so it does not start at the chunk's first
    // character; the three strings are reused across operations.
    const QString prompt = "Testing archive: /a.arc\r\n  Enter decryption password:";
    const QString wrong = "\r\nWrong password\r\n";
    const QString notArc = "ERROR: /a.arc isn't archive or this archive is corrupt: x\r\n";
    using Op = ConsoleOperation;
    // The same phrase as a bare chunk gives None, so the expectations require a phrase to follow
    // earlier text, apart from the "ERROR: " form checked at the end.
    QTest::newRow("test: prompt at the first character is missed")
        << Op::Test << "  Enter decryption password:" << PhraseHit::None;
    QTest::newRow("test: prompt after text") << Op::Test << prompt << PhraseHit::Prompt;
    // A second prompt after the line break is still found when the first one, at character zero,
    // is ignored.
    QTest::newRow("test: prompt at the start and again later")
        << Op::Test
        << "  Enter decryption password:\r\n  Enter decryption password:" << PhraseHit::Prompt;
    QTest::newRow("test: wrong password") << Op::Test << wrong << PhraseHit::Prompt;
    QTest::newRow("test: wrong password at the first character") << Op::Test << "Wrong password\r\n"
                                                                 << PhraseHit::None;
    QTest::newRow("extract: wrong password") << Op::Extract << wrong << PhraseHit::Prompt;
    QTest::newRow("list: prompt") << Op::List << prompt << PhraseHit::Prompt;
    QTest::newRow("list: not an archive") << Op::List << notArc << PhraseHit::NotArchive;
    QTest::newRow("list: wrong password is no phrase") << Op::List << wrong << PhraseHit::None;
    QTest::newRow("add: prompt is dropped") << Op::Add << prompt << PhraseHit::Drop;
    QTest::newRow("add: not an archive is no phrase") << Op::Add << notArc << PhraseHit::None;
    // With both phrases in one chunk, Prompt is expected rather than NotArchive.
    QTest::newRow("delete: prompt wins over not an archive")
        << Op::Delete << prompt + notArc << PhraseHit::Prompt;
    QTest::newRow("delete: not an archive") << Op::Delete << notArc << PhraseHit::NotArchive;
    QTest::newRow("read comment: wrong password") << Op::ReadComment << wrong << PhraseHit::Prompt;
    QTest::newRow("read comment: not an archive")
        << Op::ReadComment << notArc << PhraseHit::NotArchive;
    QTest::newRow("write comment: prompt") << Op::WriteComment << prompt << PhraseHit::Prompt;
    QTest::newRow("write comment: wrong password is dropped")
        << Op::WriteComment << wrong << PhraseHit::Drop;
    QTest::newRow("ordinary output") << Op::Test << "Tested 1 file, 1 => 1 bytes\r\n"
                                     << PhraseHit::None;

    // Entry names stand inside rows and item lines; there they are text, not phrases.
    const QString row = "Listing archive: /a.arc\r\n2024-01-01 00:00:00            1 ";
    // The row ends just after a listing row's date, time and size, so what follows is an entry
    // name. The rows expect None even when that name reads exactly like a phrase.
    QTest::newRow("list: entry named like the prompt")
        << Op::List << row + "x  Enter decryption password:\r\n"
        << PhraseHit::None;
    QTest::newRow("list: entry name ends the chunk with the prompt")
        << Op::List << row + "  Enter decryption password:" << PhraseHit::None;
    QTest::newRow("list: entry named like an error")
        << Op::List << row + "ERROR: /b.arc isn't archive or this archive is corrupt: x\r\n"
        << PhraseHit::None;
    QTest::newRow("delete: entry named like an error")
        << Op::Delete << row + "x isn't archive or this archive is corrupt: y\r\n"
        << PhraseHit::None;
    // Here "Wrong password" is a file name on a "Testing" item line, followed either by a
    // backspaced percentage or by the line's end.
    QTest::newRow("test: file named Wrong password")
        << Op::Test << "Testing 1 file, 5 bytes\r\n Testing Wrong password  50%\b\b\b\b"
        << PhraseHit::None;
    QTest::newRow("test: file named Wrong password, line ends")
        << Op::Test << "Testing 1 file, 5 bytes\r\n Testing Wrong password\r\n"
        << PhraseHit::None;
    // "Wrong passwords" gives None, so the phrase must make up the whole line, not merely start
    // it.
    QTest::newRow("read comment: Wrong password inside a longer line")
        << Op::ReadComment << "x\r\nWrong passwords\r\n"
        << PhraseHit::None;
    // The "ERROR: " prefixed form counts, both after other text and, in the next row, as the
    // chunk's first line.
    QTest::newRow("test: wrong password as an error line")
        << Op::Test << "Testing archive: /a.zip\r\nERROR: Wrong password\r\n"
        << PhraseHit::Prompt;
    QTest::newRow("extract: wrong password error line opens the chunk")
        << Op::Extract << "ERROR: Wrong password\r\n"
        << PhraseHit::Prompt;
}

void TestConsoleOutputRules::phrases()
{
    QFETCH(ConsoleOperation, operation);
    QFETCH(QString, chunk);
    QFETCH(PhraseHit, hit);
    QCOMPARE(checkPhrases(operation, chunk), hit);
}

// Chunks are fed in order, and each feed can yield at most one percentage. A value is read from
// the text erased by its backspace run and is released only once a character after that run
// arrives. In "two", the first feed returns 5; the 10 waits and comes out of the following feed,
// even an empty one.
void TestConsoleOutputRules::progressScan_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QList<int>>("values");

    const QString two = drawn("  5%") + drawn(" 10%") + " ";
    QTest::newRow("two values in one chunk move the bar once") << QStringList{two} << QList<int>{5};
    QTest::newRow("the second value comes with the next chunk")
        << QStringList{two, ""} << QList<int>{5, 10};
    // "  7" and "%" are four characters, matched by the four backspaces spread over two chunks;
    // the "x" completes the run and yields 7.
    QTest::newRow("run split over three chunks")
        << QStringList{"  7", "%\b\b", "\b\b", "x"} << QList<int>{7};
    // Nothing follows the run, so the feed yields nothing yet.
    QTest::newRow("a value waits for the character after its run")
        << QStringList{drawn(" 42%")} << QList<int>{};
    // The digits after the point or comma are dropped, so both rows give 42.
    QTest::newRow("decimals with a point are cut")
        << QStringList{drawn("42.5%") + "x"} << QList<int>{42};
    QTest::newRow("decimals with a comma are cut")
        << QStringList{drawn("42,5%") + "x"} << QList<int>{42};
    // A run holding no digits still yields a value, 0.
    QTest::newRow("no number gives 0") << QStringList{drawn(" ab%") + "x"} << QList<int>{0};
    // Only the four characters erased by the four backspaces are read, so the "1" in "a1.txt" does
    // not leak into the value 12.
    QTest::newRow("only the erased text counts")
        << QStringList{" Testing a1.txt " + drawn(" 12%") + "z"} << QList<int>{12};
    // Each chunk's first character completes the previous chunk's run, and the closing "\r\n"
    // completes the 100.
    QTest::newRow("label and percentages as the archiver writes them")
        << QStringList{" Extracting b.txt " + drawn("  0%"), drawn(" 50%"), drawn("100%"), "\r\n"}
        << QList<int>{0, 50, 100};
    QTest::newRow("text without backspaces")
        << QStringList{"Tested 1 file\r\n", "ab"} << QList<int>{};
}

void TestConsoleOutputRules::progressScan()
{
    QFETCH(QStringList, chunks);
    QFETCH(QList<int>, values);
    // A fresh scan for every row, so no half-read run carries over between rows.
    ProgressScan scan;
    QList<int> taken;
    for (const QString &chunk : chunks) {
        if (const std::optional<int> value = scan.feed(chunk))
            taken.append(*value);
    }
    QCOMPARE(taken, values);

    // A reset forgets a half-drawn value.
    scan.reset();
    // Without the reset, a row that leaves " 42%" plus backspaces pending would have this "x"
    // complete it and return 42. After the reset, text() holds only "x", so the accumulated text
    // is cleared too.
    QVERIFY(!scan.feed("x").has_value());
    QVERIFY(scan.text() == "x");
}

// 2000 lines without backspaces come to well over 40,000 characters. The buffer must stay within
// 2048, and a percentage drawn afterwards must still be read.
void TestConsoleOutputRules::progressTextDoesNotPileUp()
{
    ProgressScan scan;
    for (int i = 0; i < 2000; ++i)
        QVERIFY(!scan.feed(QStringLiteral(" Compressing file%1.txt\r\n").arg(i)).has_value());
    QVERIFY(scan.text().size() <= 2048);
    // The "\r\n" after the run completes it within the same feed, so 33 comes back at once.
    QCOMPARE(scan.feed(drawn(" 33%") + "\r\n"), std::optional<int>(33));
}

// Lines end at CR, and an LF right after a CR is swallowed, even when it opens the next chunk. An
// LF anywhere else is kept as a character. Text after the last CR stays pending.
void TestConsoleOutputRules::lineSplitter_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("pending");

    QTest::newRow("line split over two chunks is taken once")
        << QStringList{"Tested 1 fi", "le, 5 bytes\r\n"} << QStringList{"Tested 1 file, 5 bytes"}
        << "";
    QTest::newRow("final line without carriage return stays")
        << QStringList{"a\r\nb"} << QStringList{"a"} << "b";
    QTest::newRow("bare carriage returns end lines too")
        << QStringList{"a\rb\r\n"} << QStringList{"a", "b"} << "";
    QTest::newRow("line feed of a CR at a chunk's end")
        << QStringList{"a\r", "\nb\r\n"} << QStringList{"a", "b"} << "";
    // The second CR ends an empty line, and its LF, arriving at the start of the next chunk, is
    // dropped instead of starting another line.
    QTest::newRow("empty line split between CR and LF")
        << QStringList{"a\r\n\r", "\nb\r\n"} << QStringList{"a", "", "b"} << "";
    // After "a\r" the next character is "x", not LF, so the later "\n" stays inside the line
    // "x\nb".
    QTest::newRow("a later line feed is a character")
        << QStringList{"a\r", "x\nb\r"} << QStringList{"a", "x\nb"} << "";
}

void TestConsoleOutputRules::lineSplitter()
{
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, lines);
    QFETCH(QString, pending);
    LineSplitter splitter;
    QStringList taken;
    for (const QString &chunk : chunks) {
        splitter.append(chunk);
        // Lines are taken after every append; the first row expects each complete line to be
        // handed out only once.
        taken += splitter.takeLines();
    }
    QCOMPARE(taken, lines);
    QCOMPARE(splitter.pending(), pending);
}

// Expands to a main that runs the tests under a QCoreApplication, without any GUI.
QTEST_GUILESS_MAIN(TestConsoleOutputRules)
#include "test_console_output_rules.moc"
