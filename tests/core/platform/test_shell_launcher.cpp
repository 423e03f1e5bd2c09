/*
 * Tests the shell-launcher layer: how a recording double and a program default take the place of
 * the built-in launcher, how desktop entries are parsed and their Exec lines expanded for a file,
 * and how mimeapps lists pick default applications. It also tests how the process launcher starts
 * applications that a FakeApps fixture sets up for one test. Starting is asynchronous, so the
 * tests wait with QTRY_COMPARE until the arguments each app received appear.
 */
#include "common/recording_shell_launcher.h"
#include "common/test_apps_fixture.h"
#include "core/platform/desktop_entries.h"
#include "core/platform/process_shell_launcher.h"
#include "core/platform/shell_launcher.h"

#include <QTest>

using namespace bc::platform;

class TestShellLauncher : public QObject
{
    Q_OBJECT

private slots:
    void aRecordingDoubleReplacesTheLauncherWhileItLives()
    {
        // Taken before any double exists, this is the built-in launcher, which the test expects to
        // be a ProcessShellLauncher and to come back each time a double or default goes away.
        ShellLauncher *builtIn = &shellLauncher();
        QVERIFY(dynamic_cast<ProcessShellLauncher *>(builtIn));
        {
            // Constructing the double installs it, so shellLauncher() returns it until its scope
            // closes.
            RecordingShellLauncher recorder;
            QCOMPARE(&shellLauncher(), &recorder);
            // With result false, every call on the double reports failure, so both negated checks
            // pass only if the calls reach the double.
            recorder.result = false;
            QVERIFY(
                !shellLauncher().runElevated(QStringLiteral("/bin/prog"), {QStringLiteral("-x")}));
            QVERIFY(!shellLauncher().explore(QStringLiteral("/tmp")));
            // Calls are recorded in order as a method name plus arguments; for runElevated the
            // program comes first, followed by each argument.
            const QList<RecordingShellLauncher::Call> expected = {
                {QStringLiteral("runElevated"),
                 {QStringLiteral("/bin/prog"), QStringLiteral("-x")}},
                {QStringLiteral("explore"), {QStringLiteral("/tmp")}}};
            QCOMPARE(recorder.calls, expected);
        }
        QCOMPARE(&shellLauncher(), builtIn);
        // The program's own default sits under a test's double and outlives it.
        RecordingShellLauncher programDefault(false);
        setDefaultShellLauncher(&programDefault);
        QCOMPARE(&shellLauncher(), &programDefault);
        {
            RecordingShellLauncher recorder;
            QCOMPARE(&shellLauncher(), &recorder);
        }
        QCOMPARE(&shellLauncher(), &programDefault);
        // Passing nullptr clears the program default so the built-in launcher serves again;
        // otherwise shellLauncher() would still point at programDefault after it is destroyed.
        setDefaultShellLauncher(nullptr);
        QCOMPARE(&shellLauncher(), builtIn);
    }

    void execLinesExpand_data()
    {
        // Every row expands against the entry built in execLinesExpand, named Fake App with icon
        // fake-icon, for the single file /tmp/my file ä.txt.
        QTest::addColumn<QString>("exec");
        QTest::addColumn<QStringList>("expected");
        const QString file = QStringLiteral("/tmp/my file ä.txt");
        // %U gives the file as an encoded file URL: the space becomes %20 and ä becomes its UTF-8
        // bytes %C3%A4.
        const QString url = QStringLiteral("file:///tmp/my%20file%20%C3%A4.txt");
        QTest::newRow("file code") << "editor %f" << QStringList{"editor", file};
        QTest::newRow("url list") << "browser --new %U" << QStringList{"browser", "--new", url};
        // With no field code in the line, the file is still appended as the last argument.
        QTest::newRow("no code appends the file")
            << "viewer -r" << QStringList{"viewer", "-r", file};
        QTest::newRow("quoted program")
            << "\"/opt/My App/run\" %F" << QStringList{"/opt/My App/run", file};
        // Inside double quotes a backslash escapes both the quote and the dollar sign, so the
        // third argument comes out as echo "$1".
        QTest::newRow("escapes in quotes")
            << "sh -c \"echo \\\"\\$1\\\"\" %f" << QStringList{"sh", "-c", "echo \"$1\"", file};
        // %c becomes the entry's name within the same argument and %% a single percent sign; the
        // file is appended because no file code appears.
        QTest::newRow("percent sign and name")
            << "app --title=%c 100%%" << QStringList{"app", "--title=Fake App", "100%", file};
        // %i expands to two arguments, --icon and the icon name, while %d is dropped without a
        // trace.
        QTest::newRow("icon and deprecated codes")
            << "app %i %d %f" << QStringList{"app", "--icon", "fake-icon", file};
        // An unterminated quote yields no command at all rather than a partial one, just like an
        // empty Exec line.
        QTest::newRow("unterminated quote") << "\"app %f" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void execLinesExpand()
    {
        QFETCH(QString, exec);
        QFETCH(QStringList, expected);
        DesktopEntry entry;
        entry.name = QStringLiteral("Fake App");
        entry.icon = QStringLiteral("fake-icon");
        entry.exec = exec;
        QCOMPARE(commandLineFor(entry, {QStringLiteral("/tmp/my file ä.txt")}), expected);
    }

    void onlyApplicationsAreEntries()
    {
        // A Type other than Application is rejected, and so is a file whose keys lack the [Desktop
        // Entry] group header.
        QVERIFY(!parseDesktopEntry(QStringLiteral("[Desktop Entry]\nType=Link\nURL=x\n")));
        QVERIFY(!parseDesktopEntry(QStringLiteral("Type=Application\n")));
        // The comment line is skipped, \s in Name decodes to a space, and MimeType is split on ';'
        // with the trailing empty item dropped. Name=Other in the later action group does not
        // override the main name.
        const auto entry = parseDesktopEntry(QStringLiteral(
            "# c\n[Desktop Entry]\nType=Application\nName=A\\sB\nExec=a\nTerminal=true\n"
            "MimeType=text/plain;image/png;\n[Desktop Action new]\nName=Other\n"));
        QVERIFY(entry);
        QCOMPARE(entry->name, QStringLiteral("A B"));
        QCOMPARE(entry->mimeTypes,
                 QStringList({QStringLiteral("text/plain"), QStringLiteral("image/png")}));
        QVERIFY(entry->terminal);
    }

    void defaultApplicationsFollowMimeappsLists()
    {
        FakeApps apps;
        apps.addApp(QStringLiteral("lister"), QStringLiteral("text/plain;"));
        apps.addApp(QStringLiteral("systemdefault"), QStringLiteral("text/plain;"));
        apps.addApp(QStringLiteral("userdefault"), QStringLiteral("image/png;"),
                    QStringLiteral("home"));
        // The extra line Hidden=true makes gone count nowhere, even though it names text/plain.
        apps.addApp(QStringLiteral("gone"), QStringLiteral("text/plain;"), QStringLiteral("sys"),
                    QStringLiteral("Hidden=true"));
        // An empty optional maps to an empty string, so a missing default fails the comparison
        // with a readable value.
        const auto idOf = [](const std::optional<DesktopEntry> &e) {
            return e ? e->id : QString();
        };

        // Without any list the first application that names the type serves.
        QCOMPARE(applicationsFor(QStringLiteral("text/plain")).size(), 2);
        // Here text/plain counts two entries, lister and systemdefault, because userdefault names
        // only image/png and gone is hidden. A type that no entry names has no default at all.
        QVERIFY(!defaultApplicationFor(QStringLiteral("application/x-nothing")));

        apps.setMimeApps(
            QStringLiteral("sys/applications"),
            QStringLiteral("[Default Applications]\ntext/plain=systemdefault.desktop\n"));
        // The system list alone picks systemdefault, even though lister also names text/plain.
        QCOMPARE(idOf(defaultApplicationFor(QStringLiteral("text/plain"))),
                 QStringLiteral("systemdefault.desktop"));
        // The user's list wins; ids that are not installed (or hidden) are passed over.
        apps.setMimeApps(
            QStringLiteral("config"),
            QStringLiteral("[Default Applications]\n"
                           "text/plain=missing.desktop;gone.desktop;userdefault.desktop;\n"
                           "[Added Associations]\ntext/plain=lister.desktop;\n"
                           "[Removed Associations]\ntext/plain=systemdefault.desktop;\n"));
        // missing is not installed and gone is hidden, so both are skipped. userdefault then wins
        // although its entry names only image/png: a listed default needs only to be installed and
        // visible.
        QCOMPARE(idOf(defaultApplicationFor(QStringLiteral("text/plain"))),
                 QStringLiteral("userdefault.desktop"));
        QStringList order;
        // The list starts with the default and then the added lister; systemdefault is dropped by
        // Removed Associations.
        for (const DesktopEntry &e : applicationsFor(QStringLiteral("text/plain")))
            order << e.id;
        QCOMPARE(order, QStringList({QStringLiteral("userdefault.desktop"),
                                     QStringLiteral("lister.desktop")}));
    }

    void startsTheDefaultApplications()
    {
        FakeApps apps;
        apps.addApp(QStringLiteral("texteditor"), QStringLiteral("text/plain;"));
        apps.addApp(QStringLiteral("filemanager"), QStringLiteral("inode/directory;"));
        // The image viewer takes URLs through %U, while the other apps here receive plain file
        // paths.
        apps.addApp(QStringLiteral("imageviewer"), QStringLiteral("image/png;"),
                    QStringLiteral("sys"), {}, QStringLiteral("--view %U"));
        // A non-ASCII folder name and file names with spaces check that paths reach the apps
        // unchanged.
        const QString folder = apps.root() + QStringLiteral("/Мои файлы");
        QVERIFY(QDir().mkpath(folder));
        const QString text = folder + QStringLiteral("/read me.txt");
        const QString image = folder + QStringLiteral("/p.png");
        FakeApps::write(text, QStringLiteral("hello"));
        FakeApps::write(image, QStringLiteral("\x89PNG\r\n\x1a\n"));

        ProcessShellLauncher launcher;
        // openInTextEditor uses the text editor even for a PNG, regardless of the file's own type.
        QVERIFY(launcher.openInTextEditor(image));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("texteditor")), QStringList{image});
        // open follows the file's type: the image goes to imageviewer as --view plus its encoded
        // file URL.
        QVERIFY(launcher.open(image));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("imageviewer")),
                     QStringList({QStringLiteral("--view"),
                                  QString::fromUtf8(QUrl::fromLocalFile(image).toEncoded())}));
        QVERIFY(launcher.explore(folder));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("filemanager")), QStringList{folder});
        // The first start's marker is removed, so the following check can only be met by the edit
        // call.
        QFile::remove(apps.marker(QStringLiteral("texteditor")));
        QVERIFY(launcher.edit(text));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("texteditor")), QStringList{text});

        // explore refuses a plain file, and open and openInTextEditor refuse a path that does not
        // exist, each returning false.
        QVERIFY(!launcher.explore(text));
        QVERIFY(!launcher.open(folder + QStringLiteral("/missing.txt")));
        QVERIFY(!launcher.openInTextEditor(folder + QStringLiteral("/missing.txt")));
    }

    void withoutAnyApplicationNothingStarts()
    {
        FakeApps apps;
        const QString text = apps.root() + QStringLiteral("/a.txt");
        FakeApps::write(text, QStringLiteral("x"));
        const QByteArray path = qgetenv("PATH");
        // PATH is narrowed to the fixture's bin folder, where this test installed nothing, so no
        // program can be found through PATH either.
        qputenv("PATH", QFile::encodeName(apps.root() + QStringLiteral("/bin")));
        ProcessShellLauncher launcher;
        const bool started = launcher.openInTextEditor(text);
        const bool opened = launcher.open(text);
        // PATH is restored before the checks because a failing QVERIFY returns from the test and
        // would leave the narrowed PATH for later tests.
        qputenv("PATH", path);
        QVERIFY(!started);
        QVERIFY(!opened);
    }

    void elevatedRunStartsTheProgramForTheAdministrator()
    {
        // Without administrator rights the elevated start would wait for someone to consent, so
        // the test runs only when the user is an administrator.
        if (!isUserAnAdmin())
            QSKIP("needs pkexec and a person to consent unless the tests run as root");
        FakeApps apps;
        apps.addApp(QStringLiteral("installer"), QString());
        ProcessShellLauncher launcher;
        // The argument "a b" must arrive as one argument, unsplit on the way to the program.
        QVERIFY(launcher.runElevated(apps.root() + QStringLiteral("/bin/installer"),
                                     {QStringLiteral("-install"), QStringLiteral("a b")}));
        QTRY_COMPARE(apps.argsOf(QStringLiteral("installer")),
                     QStringList({QStringLiteral("-install"), QStringLiteral("a b")}));
        // A program that does not exist makes runElevated return false.
        QVERIFY(!launcher.runElevated(apps.root() + QStringLiteral("/bin/none"), {}));
    }
};

// The GUI-less main provides a core application whose event loop QTRY_COMPARE runs while it waits.
QTEST_GUILESS_MAIN(TestShellLauncher)
#include "test_shell_launcher.moc"
