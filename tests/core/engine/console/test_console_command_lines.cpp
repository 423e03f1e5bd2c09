// The archiver's command lines as text, and the argument vectors the runner makes of them.
#include "core/engine/console/command_line_split.h"
#include "core/engine/console/command_lines.h"

#include <QtTest>

using namespace bc::console;

// QTest::addColumn and QFETCH need ConsoleCommand known to Qt's meta-type system, so the data rows
// can carry whole built and expected commands.
Q_DECLARE_METATYPE(bc::console::ConsoleCommand)

namespace {

// Ends with a separator; every expected line shows the program path as this folder with arc
// appended and the whole path quoted.
const QString kDir = QStringLiteral("/opt/brindlecap/");
// Already holds its own quotes after the @, as a list-file argument does; the add rows show how
// the builders wrap it again.
const QString kList = QStringLiteral("@\"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst\"");

// Fills every field but the optional ones (inner folder, password, name encryption), so each add
// row sets only what it tests.
AddCommand addCommand(AddMode mode, CompressionLevel level, AddCipher cipher)
{
    AddCommand c;
    c.mode = mode;
    c.archive = QStringLiteral("/home/u/a.arc");
    c.listFileArgument = kList;
    c.baseFolder = QStringLiteral("/home/u/src");
    c.level = level;
    c.cipher = cipher;
    return c;
}

} // namespace

// Data-driven QtTest cases: each _data slot fills rows and its partner slot runs once per row.
class TestConsoleCommandLines : public QObject
{
    Q_OBJECT

private slots:
    void commandText_data();
    void commandText();
    void splitCommandLine_data();
    void splitCommandLine();
    void quotedArgumentsSurviveSplitting_data();
    void quotedArgumentsSurviveSplitting();
    void hostileNamesStayOneArgument();
    void listFileWithBlankStaysOneArgument();
    void extractArgumentVector();
    void programFolderEndsWithSeparator();
};

// Each row pairs what a builder returns with the exact line text and the secret kept apart from
// it; the doubled blanks in the expected lines are part of the text compared.
void TestConsoleCommandLines::commandText_data()
{
    QTest::addColumn<ConsoleCommand>("built");
    QTest::addColumn<ConsoleCommand>("expected");

    QTest::newRow("list") << listCommandLine(kDir, "/home/u/my docs/a.arc", {})
                          << ConsoleCommand{R"("/opt/brindlecap/arc" l "/home/u/my docs/a.arc")",
                                            {}};
    // The password never shows in the line; it comes back as the secret while the line gets
    // --header-password-fd=3.
    QTest::newRow("list with password")
        << listCommandLine(kDir, "/home/u/a.arc", "s3cr,t")
        << ConsoleCommand{R"("/opt/brindlecap/arc" l "/home/u/a.arc" --header-password-fd=3)",
                          "s3cr,t"};
    QTest::newRow("list, password with a blank is quoted")
        << listCommandLine(kDir, "/home/u/a.arc", "my secret")
        << ConsoleCommand{R"("/opt/brindlecap/arc" l "/home/u/a.arc" --header-password-fd=3)",
                          "my secret"};

    // Folder and name are joined with one slash whether or not the folder ends with one
    // ("/home/u/" and "/home/u" give the same path), and the root gives "/a.xz" rather than
    // "//a.xz".
    QTest::newRow("test") << testCommandLine(kDir, "/home/u/", {"a.arc"}, {})
                          << ConsoleCommand{R"("/opt/brindlecap/arc" t  "/home/u/a.arc" -y -i2)",
                                            {}};
    QTest::newRow("test with password")
        << testCommandLine(kDir, "/home/u", {"a.bz2"}, "pw")
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" t  "/home/u/a.bz2" -y -i2 --header-password-fd=3)", "pw"};
    QTest::newRow("test in the root folder")
        << testCommandLine(kDir, "/", {"a.xz"}, {})
        << ConsoleCommand{R"("/opt/brindlecap/arc" t  "/a.xz" -y -i2)", {}};
    // Each name becomes its own quoted argument, in the given order.
    QTest::newRow("test of two names")
        << testCommandLine(kDir, "/d", {"a.arc", "b.arc"}, {})
        << ConsoleCommand{R"("/opt/brindlecap/arc" t  "/d/a.arc" "/d/b.arc" -y -i2)", {}};

    // One ExtractCommand is changed step by step, so each row below inherits every field the rows
    // above did not reset.
    ExtractCommand x;
    x.archive = "/home/u/a.arc";
    x.files = kList;
    x.target = "/home/u/out/TmpDir1";
    x.password = "pw";
    QTest::newRow("extract, full path, query, from the dialog")
        << extractCommandLine(kDir, x)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" x "/home/u/a.arc"  @"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst" -dp"/home/u/out/TmpDir1" --header-password-fd=3 -op  -i2 -sclUTF-16)",
               "pw"};
    // WithoutPath turns the command letter from x into e, and Overwrite gives -o+, where the first
    // row's default gave -op.
    x.pathMode = ExtractPathMode::WithoutPath;
    x.overwrite = OverwriteMode::Overwrite;
    x.files = "\"doc/read me.txt\"";
    x.password.clear();
    x.assumeYes = true;
    QTest::newRow("extract, without path, overwrite, one quoted name")
        << extractCommandLine(kDir, x)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" e "/home/u/a.arc"  "doc/read me.txt" -dp"/home/u/out/TmpDir1" -o+  -i2 -sclUTF-16 -y)",
               {}};
    // Empty files leave their slot empty, so three blanks stand between the archive and -dp; Skip
    // gives -o-.
    x.pathMode = ExtractPathMode::FullPath;
    x.overwrite = OverwriteMode::Skip;
    x.files.clear();
    QTest::newRow("extract the whole archive, skip")
        << extractCommandLine(kDir, x)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" x "/home/u/a.arc"   -dp"/home/u/out/TmpDir1" -o-  -i2 -sclUTF-16 -y)",
               {}};
    // Rename adds no overwrite switch at all, and a bare name is passed through without quotes.
    x.overwrite = OverwriteMode::Rename;
    x.files = "a.txt";
    x.password = "pw";
    QTest::newRow("extract one bare name, rename")
        << extractCommandLine(kDir, x)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" x "/home/u/a.arc"  a.txt -dp"/home/u/out/TmpDir1" --header-password-fd=3  -i2 -sclUTF-16 -y)",
               "pw"};

    // The list argument is wrapped in one more pair of quotes, giving "@"…"" that the splitter
    // still reads as one argument (see the "list file between two more quotes" row).
    QTest::newRow("add and replace, normal")
        << addCommandLine(
               kDir, addCommand(AddMode::AddAndReplace, CompressionLevel::Normal, AddCipher::None))
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -dp"/home/u/src" -m3  -y -i2 -sclUTF-16)",
               {}};
    // With encryptFileNames the password goes to --header-password-fd, and the Best cipher adds
    // :r100 to each of its three parts.
    AddCommand a = addCommand(AddMode::AddAndUpdate, CompressionLevel::Crazy, AddCipher::Best);
    a.innerFolder = "docs/2024";
    a.password = "pw";
    a.encryptFileNames = true;
    QTest::newRow("add and update, crazy, names encrypted, best cipher")
        << addCommandLine(kDir, a)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" u "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -dp"/home/u/src" -ap"docs/2024" -mx  -y -i2 -sclUTF-16 --header-password-fd=3 -ae=aes:r100+serpent/cfb:r100+twofish:r100)",
               "pw"};
    // Without name encryption the switch is --password-fd instead; the password is trimmed, so "
    // pw " comes back as the secret "pw". Update uses letter f.
    a = addCommand(AddMode::Update, CompressionLevel::Fastest, AddCipher::Strong);
    a.password = "  pw ";
    QTest::newRow("update, fastest, data encrypted, strong cipher")
        << addCommandLine(kDir, a)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" f "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -dp"/home/u/src" -m1  -y -i2 -sclUTF-16 --password-fd=3 -ae=aes+serpent/cfb+twofish)",
               "pw"};
    // A password of blanks trims to nothing, so neither switch nor secret appears, yet the cipher
    // switch still does; trailing slashes are stripped from the base folder, and Sync uses the
    // same letter u as AddAndUpdate.
    a = addCommand(AddMode::Sync, CompressionLevel::Good, AddCipher::Standard);
    a.password = "   ";
    a.baseFolder = "/home/u/src//";
    QTest::newRow("sync, good, blank password, standard cipher")
        << addCommandLine(kDir, a)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" u "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -dp"/home/u/src" -m4  -y -i2 -sclUTF-16 -ae=aes-256)",
               {}};
    a = addCommand(AddMode::AddAndReplace, CompressionLevel::Fast, AddCipher::Fast);
    QTest::newRow("fast level and fast cipher")
        << addCommandLine(kDir, a)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -dp"/home/u/src" -m2  -y -i2 -sclUTF-16 -ae=twofish-256)",
               {}};
    // A base folder of "/" drops -dp entirely.
    a = addCommand(AddMode::AddAndReplace, CompressionLevel::Best, AddCipher::None);
    a.baseFolder = "/";
    QTest::newRow("add from the root: no -dp, the list holds full paths")
        << addCommandLine(kDir, a)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "@"/home/u/.cache/brindlecap/Temp/Tmp_view/k3x9.lst"" -m5  -y -i2 -sclUTF-16)",
               {}};

    // Unlike the list form, the single name is quoted, the base folder loses its trailing slash,
    // and the trimmed password always goes to --header-password-fd.
    AddOneFileCommand one;
    one.archive = "/home/u/a.arc";
    one.file = "b.txt";
    one.baseFolder = "/home/u/.cache/brindlecap/Temp/Tmp_view/docs/";
    one.innerFolder = "docs";
    one.password = " pw ";
    QTest::newRow("add one file")
        << addOneFileCommandLine(kDir, one)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "b.txt" -dp"/home/u/.cache/brindlecap/Temp/Tmp_view/docs" -ap"docs" -y -i2  -sclUTF-16 --header-password-fd=3)",
               "pw"};
    // Clearing the inner folder drops -ap, and an empty password drops the switch and leaves the
    // secret empty.
    one.innerFolder.clear();
    one.password.clear();
    QTest::newRow("add one file into the archive's root")
        << addOneFileCommandLine(kDir, one)
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "b.txt" -dp"/home/u/.cache/brindlecap/Temp/Tmp_view/docs" -y -i2  -sclUTF-16)",
               {}};
    // From the root, the folder is joined onto the name ("/b.txt") and -dp is left out.
    one.baseFolder = "/";
    QTest::newRow("add one file from the root: full path, no -dp")
        << addOneFileCommandLine(kDir, one)
        << ConsoleCommand{R"("/opt/brindlecap/arc" a "/home/u/a.arc"  "/b.txt" -y -i2  -sclUTF-16)",
                          {}};

    // Each name is quoted on its own; the inner folder loses its trailing slash for -ap, and an
    // empty one drops -ap.
    QTest::newRow("delete in a folder")
        << deleteCommandLine(kDir, "/home/u/a.arc", {"a.txt", "sub dir/*"}, "docs/x/", "pw")
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" d "/home/u/a.arc" "a.txt" "sub dir/*" -ap"docs/x" -y -i2 --header-password-fd=3)",
               "pw"};
    QTest::newRow("delete at the root")
        << deleteCommandLine(kDir, "/home/u/a.arc", {"a.txt"}, {}, {})
        << ConsoleCommand{R"("/opt/brindlecap/arc" d "/home/u/a.arc" "a.txt" -y -i2)", {}};

    // Reading passes the comment file as a plain quoted argument after cw; writing passes it
    // through -z after ch.
    QTest::newRow("read comment")
        << readCommentCommandLine(kDir, "/home/u/a.arc", "/tmp/v/c1.txt", {})
        << ConsoleCommand{R"("/opt/brindlecap/arc" cw "/home/u/a.arc" "/tmp/v/c1.txt" -y -i2)", {}};
    QTest::newRow("write comment")
        << writeCommentCommandLine(kDir, "/home/u/a.arc", "/tmp/v/c2.txt", "pw")
        << ConsoleCommand{
               R"("/opt/brindlecap/arc" ch "/home/u/a.arc" -z"/tmp/v/c2.txt" -y -i2 --header-password-fd=3)",
               "pw"};
}

// Both parts are compared, so a builder that leaks the password into the line or changes the
// secret fails here.
void TestConsoleCommandLines::commandText()
{
    QFETCH(ConsoleCommand, built);
    QFETCH(ConsoleCommand, expected);
    QCOMPARE(built.line, expected.line);
    QCOMPARE(built.secret, expected.secret);
}

// Rows pin the splitter's quoting rules: quotes open and close anywhere inside an argument and are
// dropped, while runs of blanks or tabs outside quotes end an argument.
void TestConsoleCommandLines::splitCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted path with blank") << R"("/opt/b c/arc" t  "/x y/z.arc" -y)"
                                            << QStringList{"/opt/b c/arc", "t", "/x y/z.arc", "-y"};
    QTest::newRow("quote inside a switch") << R"(-dp"/a b")" << QStringList{"-dp/a b"};
    QTest::newRow("list file") << R"(@"/t/x.lst")" << QStringList{"@/t/x.lst"};
    // The outer quotes close around the @ and reopen after the inner pair, so all of it joins into
    // one argument.
    QTest::newRow("list file between two more quotes")
        << R"("@"/t/x.lst"")" << QStringList{"@/t/x.lst"};
    QTest::newRow("runs of blanks and tabs") << "a   b\t\tc " << QStringList{"a", "b", "c"};
    // A quoted empty string still yields an argument, unlike the blanks around it.
    QTest::newRow("empty quotes are an argument") << R"(x "" y)" << QStringList{"x", "", "y"};
    QTest::newRow("escaped quote") << R"("a\"b")" << QStringList{"a\"b"};
    // Two backslashes before a quote give one backslash, and that quote is then live, so it closes
    // the argument.
    QTest::newRow("backslash before closing quote") << R"("a\\" b)" << QStringList{"a\\", "b"};
    // Backslashes not followed by a quote are kept as they are, doubled ones included.
    QTest::newRow("plain backslashes stay") << R"(a\b\\c)" << QStringList{"a\\b\\\\c"};
    // Three backslashes before a quote give one backslash plus a literal quote: each pair gives
    // one, and the odd one escapes the quote.
    QTest::newRow("three backslashes and a quote") << R"(a\\\"b)" << QStringList{"a\\\"b"};
    // Blanks alone give an empty list, not one empty argument.
    QTest::newRow("nothing") << "   " << QStringList{};
}

void TestConsoleCommandLines::splitCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QCOMPARE(bc::console::splitCommandLine(text), arguments);
}

// Values chosen to break naive quoting: blanks, quotes, backslashes next to quotes, text that
// looks like switches, non-ASCII and the empty string.
void TestConsoleCommandLines::quotedArgumentsSurviveSplitting_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "/home/u/a.arc";
    QTest::newRow("blank") << "/home/u/my docs/a.arc";
    QTest::newRow("quote") << "/home/u/say \"hi\".arc";
    QTest::newRow("trailing backslash") << "/home/u/odd\\";
    QTest::newRow("backslash and quote") << "a\\\"b\\\\\"c";
    QTest::newRow("switch-like") << "\" -y -hpx \"";
    QTest::newRow("non-ASCII") << QString::fromUtf8("/home/u/архив 名前.arc");
    QTest::newRow("empty") << "";
}

// Each value must come back alone and unchanged after splitting, both quoted as a whole argument
// and glued onto a switch prefix; an empty value must still yield "-hp".
void TestConsoleCommandLines::quotedArgumentsSurviveSplitting()
{
    QFETCH(QString, value);
    QCOMPARE(bc::console::splitCommandLine(quoteArgument(value)), QStringList{value});
    const QStringList bare = bc::console::splitCommandLine("-hp" + bareOrQuotedArgument(value));
    QCOMPARE(bare, QStringList{"-hp" + value});
}

void TestConsoleCommandLines::hostileNamesStayOneArgument()
{
    // An entry name must never turn into extra names or switches, and a password never
    // stands in the line at all.
    const QString name = R"(x" "-hpfoo" "y)";
    // Holds a blank, a quote and a trailing backslash, any of which would break the line if it
    // were written there.
    const QString password = "two words\"and\\";
    const ConsoleCommand command = deleteCommandLine(kDir, "/home/u/a.arc", {name}, "in", password);
    QCOMPARE(bc::console::splitCommandLine(command.line),
             (QStringList{"/opt/brindlecap/arc", "d", "/home/u/a.arc", name, "-apin", "-y", "-i2",
                          "--header-password-fd=3"}));
    QVERIFY(!command.line.contains("two words"));
    QCOMPARE(command.secret, password);
}

// Builds the list argument from a path with a blank, then checks that wrapping it in the add line
// keeps it as one argument; only the first five arguments are checked.
void TestConsoleCommandLines::listFileWithBlankStaysOneArgument()
{
    AddCommand a = addCommand(AddMode::AddAndReplace, CompressionLevel::Normal, AddCipher::None);
    a.listFileArgument = listFileArgument("/home/my docs/x.lst");
    QCOMPARE(a.listFileArgument, R"(@"/home/my docs/x.lst")");
    const QStringList arguments = bc::console::splitCommandLine(addCommandLine(kDir, a).line);
    QCOMPARE(arguments.mid(0, 5), (QStringList{"/opt/brindlecap/arc", "a", "/home/u/a.arc",
                                               "@/home/my docs/x.lst", "-dp/home/u/src"}));
}

// Checks the extract line at the argument level: the archive and target keep their blanks, Rename
// adds no switch, and -y comes last.
void TestConsoleCommandLines::extractArgumentVector()
{
    ExtractCommand x;
    x.archive = "/home/u/a b.arc";
    x.files = listFileArgument("/t/x.lst");
    x.target = "/home/u/out dir";
    x.password = "pw";
    x.overwrite = OverwriteMode::Rename;
    x.assumeYes = true;
    QCOMPARE(
        bc::console::splitCommandLine(extractCommandLine(kDir, x).line),
        (QStringList{"/opt/brindlecap/arc", "x", "/home/u/a b.arc", "@/t/x.lst",
                     "-dp/home/u/out dir", "--header-password-fd=3", "-i2", "-sclUTF-16", "-y"}));
}

// The folder must end with exactly one separator, since callers append the program name straight
// onto it.
void TestConsoleCommandLines::programFolderEndsWithSeparator()
{
    const QString folder = programFolder();
    QVERIFY(folder.endsWith('/'));
    QVERIFY(!folder.endsWith("//"));
    QCOMPARE(folder, QCoreApplication::applicationDirPath() + '/');
}

// The GUI-less main still creates a QCoreApplication, which applicationDirPath needs in the last
// test.
QTEST_GUILESS_MAIN(TestConsoleCommandLines)
#include "test_console_command_lines.moc"
