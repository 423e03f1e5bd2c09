// Reading the program's command line into a start request: switches, the list files of
// the file manager's extension, file arguments and the options for the desktop's actions,
// on real files in a temporary folder.
#include "command_line_fixture.h"
#include "core/commandline/list_file.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace bc;
using namespace bc::commandline;
using bc::test::CommandLineFixture;
using bc::test::readTree;
using bc::test::Tree;
using bc::test::utf16;
using bc::test::writeTree;

// Registers the enum with Qt's meta-type system, so data columns of type StartAction can be
// declared with addColumn and read back with QFETCH.
Q_DECLARE_METATYPE(bc::commandline::StartAction)

namespace {

// "name:F" for a file, "name:D" for a folder, joined by "|".
QString itemsText(const QList<ListedItem> &items)
{
    QStringList parts;
    for (const ListedItem &item : items)
        parts << item.name + (item.isFolder ? QStringLiteral(":D") : QStringLiteral(":F"));
    return parts.join(u'|');
}

// Takes an archiver list argument of the form @"path" and returns the path, or an empty string for
// any other form. For example, @"/v/x.lst" has 10 characters, and mid(2, 7) drops the two leading
// characters and the closing quote, giving /v/x.lst.
QString listPathOf(const QString &listArgument)
{
    if (!listArgument.startsWith(QStringLiteral("@\"")) || !listArgument.endsWith(u'"'))
        return {};
    return listArgument.mid(2, listArgument.size() - 3);
}

// Reads a list file back through the same reader the program uses. On failure it returns one line,
// "unreadable: " followed by the error, so a comparison fails and shows why instead of comparing
// against an empty list.
QStringList linesOf(const QString &listFile)
{
    QString error;
    const auto file = readListFile(listFile, &error);
    return file ? file->lines : QStringList{QStringLiteral("unreadable: ") + error};
}

} // namespace

// Each case builds a fresh CommandLineFixture, which gives every test its own temporary folders.
// Each case then checks the StartRequest that parseCommandLine returns, and sometimes the files it
// leaves behind.
class TestCommandLine : public QObject
{
    Q_OBJECT
private slots:
    // The "installer" column is checked only when it is not negative, and "checks" only for the
    // Associations action. "exitStatus" is 0 for every row except the usage errors.
    void switches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<StartAction>("action");
        QTest::addColumn<int>("installer");
        QTest::addColumn<QString>("checks");
        QTest::addColumn<int>("exitStatus");
        // -1 marks rows where request.installer is not compared.
        const int none = -1;
        QTest::newRow("no arguments")
            << QStringList{} << StartAction::NormalStart << none << QString() << 0;
        // The -install, -INSTALL and -Install rows expect the same switch, so the switch words are
        // matched without regard to ASCII case.
        QTest::newRow("-install") << QStringList{"-install"} << StartAction::Installer
                                  << int(InstallerSwitch::Install) << QString() << 0;
        QTest::newRow("-INSTALL") << QStringList{"-INSTALL"} << StartAction::Installer
                                  << int(InstallerSwitch::Install) << QString() << 0;
        QTest::newRow("-Install") << QStringList{"-Install"} << StartAction::Installer
                                  << int(InstallerSwitch::Install) << QString() << 0;
        QTest::newRow("-ShellReg") << QStringList{"-ShellReg"} << StartAction::Installer
                                   << int(InstallerSwitch::ShellReg) << QString() << 0;
        QTest::newRow("-uninstall") << QStringList{"-uninstall"} << StartAction::Installer
                                    << int(InstallerSwitch::Uninstall) << QString() << 0;
        QTest::newRow("-DLLCLEAN") << QStringList{"-DLLCLEAN"} << StartAction::Installer
                                   << int(InstallerSwitch::DllClean) << QString() << 0;
        // Exact comparison: a longer word, another prefix or a non-ASCII capital is no switch.
        QTest::newRow("-install2")
            << QStringList{"-install2"} << StartAction::NormalStart << none << QString() << 0;
        QTest::newRow("/install") << QStringList{"/install"} << StartAction::NormalStart << none
                                  << QString() << 0;
        QTest::newRow("dotted capital I") << QStringList{QStringLiteral("-\u0130NSTALL")}
                                          << StartAction::NormalStart << none << QString() << 0;
        // With no argument after -ext, the request is a first start with no checks. With "110"
        // after it, the checks string is "110" and it is not a first start.
        QTest::newRow("-ext alone")
            << QStringList{"-ext"} << StartAction::Associations << none << QString() << 0;
        QTest::newRow("-EXT 110") << QStringList{"-EXT", "110"} << StartAction::Associations << none
                                  << "110" << 0;
        // Without a list file, -extract and -open end silently, but -add alone starts normally.
        QTest::newRow("-extract alone")
            << QStringList{"-extract"} << StartAction::EndSilently << none << QString() << 0;
        QTest::newRow("-open alone")
            << QStringList{"-Open"} << StartAction::EndSilently << none << QString() << 0;
        QTest::newRow("-add alone")
            << QStringList{"-add"} << StartAction::NormalStart << none << QString() << 0;
        // The trailing "x" is still help: --help wins over what follows it.
        QTest::newRow("--help") << QStringList{"--help", "x"} << StartAction::PrintHelp << none
                                << QString() << 0;
        QTest::newRow("--version")
            << QStringList{"--version"} << StartAction::PrintVersion << none << QString() << 0;
        // These two options need file arguments; alone they end with the usage exit status.
        QTest::newRow("--extract-here alone")
            << QStringList{"--extract-here"} << StartAction::EndWithError << none << QString()
            << int(kExitUsage);
        QTest::newRow("--add-to alone") << QStringList{"--add-to"} << StartAction::EndWithError
                                        << none << QString() << int(kExitUsage);
    }
    // For every row in this table, endsBeforeRun is true exactly when the action is not
    // NormalStart.
    void switches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(StartAction, action);
        QFETCH(int, installer);
        QFETCH(QString, checks);
        QFETCH(int, exitStatus);
        CommandLineFixture fx;
        QVERIFY(fx.isValid());
        const StartRequest request = fx.parse(arguments);
        QCOMPARE(request.action, action);
        if (installer >= 0)
            QCOMPARE(int(request.installer), installer);
        if (action == StartAction::Associations) {
            // An association request is a first start only when no checks string followed the
            // switch.
            QCOMPARE(request.associationsFirstStart, checks.isEmpty());
            QCOMPARE(request.associationChecks, checks);
        }
        QCOMPARE(request.exitStatus, exitStatus);
        const bool keepsWindow = action == StartAction::NormalStart;
        QCOMPARE(request.endsBeforeRun(), !keepsWindow);
        // Help must mention the --extract-here option, and the version text must start with the
        // program name. An error end must always carry a message.
        if (action == StartAction::PrintHelp)
            QVERIFY(request.message.contains(QLatin1String("--extract-here")));
        if (action == StartAction::PrintVersion)
            QVERIFY(request.message.startsWith(QLatin1String("Brindlecap ")));
        if (action == StartAction::EndWithError)
            QVERIFY(!request.message.isEmpty());
    }

    void extractAndOpenFromList_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<StartAction>("action");
        QTest::newRow("-extract") << "-extract" << StartAction::ExtractOnStart;
        QTest::newRow("-EXTRACT") << "-EXTRACT" << StartAction::ExtractOnStart;
        QTest::newRow("-open") << "-open" << StartAction::OpenArchive;
    }
    // The list file is UTF-16 LE with a byte order mark, from the utf16 helper. Only its first
    // line, the archive path, is used, and the second line is ignored.
    void extractAndOpenFromList()
    {
        QFETCH(QString, option);
        QFETCH(StartAction, action);
        CommandLineFixture fx;
        const QString archive = fx.path(QStringLiteral("a/b.7z"));
        const QByteArray list =
            utf16(archive + QStringLiteral("\r\nignored\r\n"), QStringConverter::Utf16LE);
        QVERIFY(fx.writeList(QStringLiteral("req.lst"), list));

        // The list is named by its bare name, which the parser resolves in the fixture's list-file
        // folder.
        const StartRequest request = fx.parse({option, QStringLiteral("req.lst")});
        QCOMPARE(request.action, action);
        // startFolder is the archive's folder with a trailing slash, while extract.folder is the
        // same folder without one.
        QCOMPARE(request.startFolder, fx.path(QStringLiteral("a/")));
        QVERIFY(!request.endsBeforeRun());
        if (action == StartAction::ExtractOnStart) {
            QCOMPARE(request.startTask(), StartTask::Extract);
            QCOMPARE(request.extract.archive, archive);
            QCOMPARE(request.extract.folder, fx.path(QStringLiteral("a")));
        } else {
            QCOMPARE(request.startArchive, archive);
        }
        // Only "-add" writes its list back.
        QCOMPARE(fx.readFile(fx.lists() + QStringLiteral("/req.lst")), list);
    }

    // The list file is written back without its first line, in the encoding it came in.
    void addFromList_data()
    {
        // Three encodings use CRLF and plain UTF-8 uses LF, so both line breaks are written back
        // as they came.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<QString>("lineBreak");
        QTest::addColumn<bool>("archiveExists");
        QTest::newRow("UTF-16 LE") << int(ListFileEncoding::Utf16LE) << "\r\n" << false;
        QTest::newRow("UTF-16 BE") << int(ListFileEncoding::Utf16BE) << "\r\n" << false;
        QTest::newRow("UTF-8 with mark") << int(ListFileEncoding::Utf8WithBom) << "\r\n" << false;
        QTest::newRow("UTF-8, LF, archive exists") << int(ListFileEncoding::Utf8) << "\n" << true;
    }
    // The first line names a file whose folder becomes the base folder and whose base name gives
    // the archive. The remaining lines are the items.
    void addFromList()
    {
        QFETCH(int, encoding);
        QFETCH(QString, lineBreak);
        QFETCH(bool, archiveExists);
        CommandLineFixture fx;
        // The folder name holds é, so each encoding must carry non-ASCII text both ways.
        const QString docs = fx.path(QStringLiteral("Docs \u00e9t\u00e9"));
        Tree files{{"report.txt", "r"}};
        if (archiveExists)
            files.insert(QStringLiteral("report.7z"), "old");
        QVERIFY(writeTree(docs, files));
        const auto enc = ListFileEncoding(encoding);
        const QStringList rest{QStringLiteral("report.txt"), QStringLiteral("img")};
        QVERIFY(
            fx.writeList(QStringLiteral("add.lst"),
                         encodeListFile(QStringList{docs + QStringLiteral("/report.txt")} + rest,
                                        enc, lineBreak)));

        const StartRequest request = fx.parse({QStringLiteral("-Add"), QStringLiteral("add.lst")});
        QCOMPARE(request.action, StartAction::AddOnStart);
        QCOMPARE(request.startTask(), StartTask::Add);
        QVERIFY(!request.endsBeforeRun());
        const AddRequest &add = request.add;
        // report.txt gives report.7z. newArchive is false only in the row where report.7z already
        // exists.
        QCOMPARE(add.archiveName, docs + QStringLiteral("/report.7z"));
        QCOMPARE(add.typeIndex, 0);
        QCOMPARE(add.newArchive, !archiveExists);
        QCOMPARE(add.baseFolder, docs);
        QCOMPARE(add.innerFolder, QString());
        // "img" was never created and is listed as a folder; only a name that exists as a file is
        // marked :F.
        QCOMPARE(itemsText(add.items), QStringLiteral("report.txt:F|img:D"));
        const QString listFile = fx.lists() + QStringLiteral("/add.lst");
        // The argument passed on is the list file's own path, wrapped as @"...".
        QCOMPARE(add.listArgument, QStringLiteral("@\"%1\"").arg(listFile));
        // The list file now holds only the remaining lines, in the same encoding and with the same
        // line break.
        QCOMPARE(fx.readFile(listFile), encodeListFile(rest, enc, lineBreak));
    }

    // With the root as base folder the names are written back with their full path; the
    // dialog's list keeps them relative.
    void addFromListAtRoot()
    {
        // None of these names exist, and the list is plain UTF-8 with LF.
        CommandLineFixture fx;
        QVERIFY(fx.writeList(QStringLiteral("root.lst"),
                             "/bc-no-such-report.txt\nbc-no-such-report.txt\nimg\n"));
        const StartRequest request = fx.parse({QStringLiteral("-add"), QStringLiteral("root.lst")});
        QCOMPARE(request.action, StartAction::AddOnStart);
        // "/bc-no-such-report.txt" has the root as its folder, so the base is "/" and the archive
        // is /bc-no-such-report.7z.
        QCOMPARE(request.add.baseFolder, QStringLiteral("/"));
        QCOMPARE(request.add.archiveName, QStringLiteral("/bc-no-such-report.7z"));
        // Both items are missing and so are marked as folders.
        QCOMPARE(itemsText(request.add.items), QStringLiteral("bc-no-such-report.txt:D|img:D"));
        // The names written back gain a leading "/" and keep LF endings.
        QCOMPARE(fx.readFile(fx.lists() + QStringLiteral("/root.lst")),
                 QByteArray("/bc-no-such-report.txt\n/img\n"));
    }

    // With a single line, that line is both what names the archive and the one item to add.
    void addFromOneLineList()
    {
        CommandLineFixture fx;
        QVERIFY(writeTree(fx.path(QStringLiteral("d")), {{"notes.md", "n"}}));
        QVERIFY(fx.writeList(QStringLiteral("one.lst"),
                             fx.path(QStringLiteral("d/notes.md")).toUtf8() + "\r\n"));
        const StartRequest request = fx.parse({QStringLiteral("-add"), QStringLiteral("one.lst")});
        QCOMPARE(request.action, StartAction::AddOnStart);
        QCOMPARE(itemsText(request.add.items), QStringLiteral("notes.md:F"));
        QCOMPARE(request.add.archiveName, fx.path(QStringLiteral("d/notes.7z")));
        // The rewritten list holds only the base name, and the CRLF ending is kept.
        QCOMPARE(fx.readFile(fx.lists() + QStringLiteral("/one.lst")), QByteArray("notes.md\r\n"));
    }

    // Missing, empty, unreadable and hostile list files: one message (or a silent end for
    // an empty request), nothing written anywhere, no crash.
    void listFileRefusals_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("listName");
        QTest::addColumn<QByteArray>("content"); // "<none>": no file
        QTest::addColumn<StartAction>("action");
        const QByteArray none("<none>");
        const QByteArray item("{root}/d/a.txt\n");
        const auto refused = StartAction::EndWithError;
        // Each refusal row is generated for all three options. Empty and blank-line lists end
        // silently, and every other row ends with an error.
        for (const char *option : {"-add", "-open", "-extract"}) {
            const QByteArray o(option);
            QTest::newRow(o + " missing") << option << "gone.lst" << none << refused;
            QTest::newRow(o + " empty")
                << option << "e.lst" << QByteArray() << StartAction::EndSilently;
            QTest::newRow(o + " blank lines")
                << option << "e.lst" << QByteArray("\r\n\n") << StartAction::EndSilently;
            // List names are checked before any read: "..", a name with folders, and an absolute
            // name are refused even though no file exists.
            QTest::newRow(o + " parent name") << option << ".." << none << refused;
            QTest::newRow(o + " path as name") << option << "../lists/x.lst" << none << refused;
            QTest::newRow(o + " absolute name")
                << option << "{root}/lists/x.lst" << none << refused;
            QTest::newRow(o + " relative first line")
                << option << "r.lst" << QByteArray("d/a.txt\n") << refused;
            QTest::newRow(o + " first line climbs")
                << option << "r.lst" << QByteArray("{root}/d/../../a.txt\n") << refused;
            QTest::newRow(o + " invalid UTF-8")
                << option << "r.lst" << QByteArray("{root}/d/\xC3\x28.7z\n") << refused;
            // A byte order mark followed by three bytes leaves an odd byte count, which cannot be
            // UTF-16.
            QTest::newRow(o + " odd UTF-16")
                << option << "r.lst" << QByteArray("\xFF\xFE/\x00x", 5) << refused;
            // 00 D8 is a high surrogate in little-endian UTF-16, with no low surrogate after it.
            QTest::newRow(o + " lone surrogate")
                << option << "r.lst" << QByteArray("\xFF\xFE/\x00\x00\xD8x\x00", 8) << refused;
            // A single line of 5001 bytes with no line break.
            QTest::newRow(o + " long line")
                << option << "r.lst" << QByteArray("/") + QByteArray(5000, 'a') << refused;
            QTest::newRow(o + " control character")
                << option << "r.lst" << QByteArray("{root}/d/a\x01.7z\n") << refused;
            // A carriage return in the middle of a line is refused rather than taken as a line
            // break.
            QTest::newRow(o + " carriage return in name")
                << option << "r.lst" << QByteArray("{root}/d/a.7z\r{root}/x\n") << refused;
        }
        // These two rows apply only to -add, whose later lines are item names: a name that climbs
        // out of the base folder, or an absolute one, is refused.
        QTest::newRow("-add name climbs") << "-add"
                                          << "r.lst" << item + "../../etc/passwd\n"
                                          << refused;
        QTest::newRow("-add absolute name") << "-add"
                                            << "r.lst" << item + "/etc/passwd\n"
                                            << refused;
    }
    void listFileRefusals()
    {
        QFETCH(QString, option);
        QFETCH(QString, listName);
        QFETCH(QByteArray, content);
        QFETCH(StartAction, action);
        CommandLineFixture fx;
        QVERIFY(writeTree(fx.path(QStringLiteral("d")), {{"a.txt", "a"}}));
        // The placeholder is replaced in the raw bytes, before the list is written.
        if (content != "<none>") {
            content.replace("{root}", fx.root().toUtf8());
            QVERIFY(fx.writeList(listName, content));
        }
        // The whole folder is read before and after parsing, to check that the parser wrote
        // nothing, not even the rewritten -add list.
        const Tree before = readTree(fx.root());
        const StartRequest request = fx.parse({option, listName});
        QCOMPARE(request.action, action);
        QVERIFY(request.endsBeforeRun());
        if (action == StartAction::EndWithError) {
            // A refusal exits with kExitFailure, while a silent end exits with 0.
            QCOMPARE(request.exitStatus, int(kExitFailure));
            QVERIFY2(!request.message.isEmpty(), "a refusal says why");
        } else {
            QCOMPARE(request.exitStatus, 0);
        }
        QCOMPARE(readTree(fx.root()), before);
    }

    // What may stand in the list file's place, or around it.
    void listFileTraps_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::newRow("link to a readable file") << "link";
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("unreadable") << "unreadable";
        QTest::newRow("shared folder") << "shared folder";
        QTest::newRow("folder is a link") << "folder link";
        QTest::newRow("too large") << "large";
    }
    // Each trap places something other than a plain private file at the list's path or around it.
    // The real request sits in elsewhere.lst, which must never be changed.
    void listFileTraps()
    {
        QFETCH(QString, trap);
        CommandLineFixture fx;
        const QString list = fx.lists() + QStringLiteral("/t.lst");
        const QString target = fx.path(QStringLiteral("elsewhere.lst"));
        const QByteArray request = fx.path(QStringLiteral("a.7z")).toUtf8() + "\nb\n";
        QVERIFY(writeTree(fx.root(), {{"elsewhere.lst", request}}));
        if (trap == u"link") {
            QVERIFY(QFile::link(target, list));
        } else if (trap == u"fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(list).constData(), 0600), 0);
        } else if (trap == u"folder") {
            QVERIFY(QDir().mkdir(list));
        } else if (trap == u"unreadable") {
            // Permission bits do not stop the root user, so this trap cannot be built under root.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            QVERIFY(fx.writeList(QStringLiteral("t.lst"), request));
            QVERIFY(QFile::setPermissions(list, {}));
        } else if (trap == u"shared folder") {
            QVERIFY(fx.writeList(QStringLiteral("t.lst"), request));
            // The list file itself is ordinary, but its folder becomes writable by everyone.
            QCOMPARE(::chmod(QFile::encodeName(fx.lists()).constData(), 0777), 0);
        } else if (trap == u"folder link") {
            QVERIFY(writeTree(fx.path(QStringLiteral("real")), {{"t.lst", request}}));
            QVERIFY(QDir(fx.lists()).removeRecursively());
            // The list-file folder is replaced by a symbolic link to another folder that holds
            // t.lst.
            QVERIFY(QFile::link(fx.path(QStringLiteral("real")), fx.lists()));
        } else if (trap == u"large") {
            QFile f(list);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(ListFileLimits().maxBytes + 1)); // sparse: no disk used
        }
        // All three options are refused for the same trap, one after another, on the same files.
        for (const char *option : {"-add", "-open", "-extract"}) {
            const StartRequest result = fx.parse({QLatin1String(option), QStringLiteral("t.lst")});
            QCOMPARE(result.action, StartAction::EndWithError);
            QVERIFY(!result.message.isEmpty());
        }
        QCOMPARE(fx.readFile(target), request);
        // The link must still be a link afterwards, not replaced by a regular file.
        if (trap == u"link")
            QVERIFY(QFileInfo(list).isSymLink());
    }

    // Names in "files" are created in the current folder before parsing. A "{root}" in archiveName
    // is replaced after that, and other archive names are compared as they stand.
    void fileArguments_data()
    {
        QTest::addColumn<QStringList>("files"); // made in the current folder first
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<StartAction>("action");
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<int>("typeIndex");
        QTest::addColumn<bool>("newArchive");
        QTest::addColumn<QString>("baseFolder"); // relative to the temporary folder
        QTest::addColumn<QString>("items");
        const QStringList none;
        // A single archive argument opens it, even with an upper-case extension and even though
        // the file does not exist.
        QTest::newRow("archive alone, upper-case extension")
            << none << QStringList{"x.ZIP"} << StartAction::OpenArchive << "{root}/cwd/x.ZIP" << 0
            << true << QString() << QString();
        QTest::newRow("file alone")
            << QStringList{"x.txt"} << QStringList{"x.txt"} << StartAction::AddWithoutMainWindow
            << "x.7z" << 0 << true << "cwd"
            << "x.txt:F";
        QTest::newRow("file given by full path from elsewhere")
            << QStringList{"docs/x.txt"} << QStringList{"{root}/cwd/docs/x.txt"}
            << StartAction::AddWithoutMainWindow << "x.7z" << 0 << true << "cwd/docs"
            << "x.txt:F";
        // An existing archive named together with files is added to: typeIndex is 1 for a.zip,
        // while a.ZIP in the next row gives -1.
        QTest::newRow("archive and file")
            << QStringList{"a.zip", "b.txt"} << QStringList{"a.zip", "b.txt"}
            << StartAction::AddWithoutMainWindow << "{root}/cwd/a.zip" << 1 << false << "cwd"
            << "b.txt:F";
        QTest::newRow("archive with upper-case extension and file")
            << QStringList{"a.ZIP", "b.txt"} << QStringList{"a.ZIP", "b.txt"}
            << StartAction::AddWithoutMainWindow << "{root}/cwd/a.ZIP" << -1 << false << "cwd"
            << "b.txt:F";
        // The archive name comes from the first file that exists: b.txt gives b.7z.
        QTest::newRow("missing files are skipped")
            << QStringList{"b.txt"} << QStringList{"gone.txt", "b.txt", "also-gone"}
            << StartAction::AddWithoutMainWindow << "b.7z" << 0 << true << "cwd"
            << "b.txt:F";
        QTest::newRow("nothing that exists")
            << none << QStringList{"gone.txt"} << StartAction::NormalStart << QString() << 0 << true
            << QString() << QString();
        // Without --add-to, a folder argument is not taken, so nothing is left and the program
        // starts normally.
        QTest::newRow("folders are not taken")
            << QStringList{"dir/f"} << QStringList{"dir"} << StartAction::NormalStart << QString()
            << 0 << true << QString() << QString();
        QTest::newRow("files of two folders")
            << QStringList{"a/x.txt", "b/y.txt"} << QStringList{"a/x.txt", "b/y.txt"}
            << StartAction::AddWithoutMainWindow << "a/x.7z" << 0 << true << "cwd"
            << "a/x.txt:F|b/y.txt:F";
        // With --add-to, a.zip counts as an ordinary file item and gives the archive a.7z, "dir"
        // is taken as a folder, and "gone" is skipped.
        QTest::newRow("--add-to takes folders and archives")
            << QStringList{"a.zip", "dir/f"} << QStringList{"--add-to", "a.zip", "dir", "gone"}
            << StartAction::AddWithoutMainWindow << "a.7z" << 0 << true << "cwd"
            << "a.zip:F|dir:D";
        // The same emptiness that gives a normal start without --add-to is an error with it.
        QTest::newRow("--add-to with nothing that exists")
            << none << QStringList{"--add-to", "gone"} << StartAction::EndWithError << QString()
            << 0 << true << QString() << QString();
        // One name holding a newline refuses the whole request, even though b.txt exists.
        QTest::newRow("control character in a name")
            << QStringList{"b.txt"} << QStringList{"b.txt", "x\ny"} << StartAction::EndWithError
            << QString() << 0 << true << QString() << QString();
    }
    // OpenArchive, EndWithError and NormalStart rows stop after their own checks. Only the add
    // rows go on to check the archive, the items and the list.
    void fileArguments()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, arguments);
        QFETCH(StartAction, action);
        QFETCH(QString, archiveName);
        QFETCH(int, typeIndex);
        QFETCH(bool, newArchive);
        QFETCH(QString, baseFolder);
        QFETCH(QString, items);
        CommandLineFixture fx;
        Tree tree;
        for (const QString &file : files)
            tree.insert(file, "data");
        QVERIFY(writeTree(fx.cwd(), tree));
        archiveName.replace(QStringLiteral("{root}"), fx.root());

        const StartRequest request = fx.parse(arguments);
        QCOMPARE(request.action, action);
        if (action == StartAction::OpenArchive) {
            QCOMPARE(request.startArchive, archiveName);
            QCOMPARE(request.startFolder, fx.cwd() + u'/');
            QVERIFY(!request.endsBeforeRun());
            return;
        }
        if (action == StartAction::EndWithError) {
            QVERIFY(!request.message.isEmpty());
            QCOMPARE(request.exitStatus, int(kExitFailure));
            return;
        }
        if (action == StartAction::NormalStart) {
            QVERIFY(!request.endsBeforeRun());
            // A normal start must leave no list file in the view folder.
            QVERIFY(QDir(fx.env.viewFolder).isEmpty());
            return;
        }
        QVERIFY(request.endsBeforeRun());
        const AddRequest &add = request.add;
        QCOMPARE(add.archiveName, archiveName);
        QCOMPARE(add.typeIndex, typeIndex);
        QCOMPARE(add.newArchive, newArchive);
        QCOMPARE(add.baseFolder, fx.path(baseFolder));
        QCOMPARE(itemsText(add.items), items);
        // Adds built from file arguments are marked as opened from the shell.
        QVERIFY(add.openedFromShell);
        // The archiver's list: the same names, in the program's private folder.
        const QString listFile = listPathOf(add.listArgument);
        QCOMPARE(QFileInfo(listFile).absolutePath(), fx.env.viewFolder);
        QStringList names;
        for (const ListedItem &item : add.items)
            names << item.name;
        QCOMPARE(linesOf(listFile), names);
    }

    // A file only found beside the program is taken from there, not from the current folder.
    void fileBesideProgram()
    {
        CommandLineFixture fx;
        QVERIFY(writeTree(fx.path(QStringLiteral("prog")), {{"tool.txt", "t"}}));
        const StartRequest request = fx.parse({QStringLiteral("tool.txt")});
        QCOMPARE(request.action, StartAction::AddWithoutMainWindow);
        // The first item is joined to the base folder to get its full path.
        const QString listed =
            JoinPathForTest(request.add.baseFolder, request.add.items.first().name);
        QCOMPARE(listed, fx.path(QStringLiteral("prog/tool.txt")));
    }

    void extractHereArguments()
    {
        CommandLineFixture fx;
        const StartRequest request =
            fx.parse({QStringLiteral("--extract-here"), QStringLiteral("a.zip"),
                      QStringLiteral("{root}/b.7z")});
        QCOMPARE(request.action, StartAction::ExtractHere);
        QVERIFY(request.endsBeforeRun());
        // a.zip is resolved against the current folder and the absolute path is kept. Neither file
        // exists, yet both are listed.
        QCOMPARE(request.files, (QStringList{fx.cwd() + QStringLiteral("/a.zip"),
                                             fx.path(QStringLiteral("b.7z"))}));
    }

private:
    // Joins without doubling a slash: "/" and "x" give "/x", and "/d" and "x" give "/d/x".
    static QString JoinPathForTest(const QString &folder, const QString &name)
    {
        return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "test_command_line.moc"
