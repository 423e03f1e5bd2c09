// The main window after a start with a command line: what the shell integration and the
// file association pass to the program.
#include "common/isolated_environment.h"
#include "common/shell_run.h"
#include "core/commandline/command_line_fixture.h"
#include "gui/add/add_dialog.h"
#include "gui/app/main_window.h"
#include "gui/extract/extract_dialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

using namespace bc;

// Each test runs inside its own IsolatedEnvironment with a CommandLineFixture, builds a MainWindow
// from the parsed arguments, and checks what the window shows first.
class TestStartFromCommandLine : public QObject
{
    Q_OBJECT
private:
    // cleanup resets these in the reverse order to the one init used to create them.
    std::unique_ptr<test::IsolatedEnvironment> m_env;
    std::unique_ptr<test::CommandLineFixture> m_args;

    // Writes src/report.txt and src/img/p.png, then runs 7zz inside src so the archive holds
    // report.txt and img; an empty string means a step failed.
    QString makeArchive(const QString &name)
    {
        const QString src = m_args->path(QStringLiteral("src"));
        if (!test::writeTree(src, {{"report.txt", "text"}, {"img/p.png", "png"}}))
            return {};
        if (!test::runProgram(src, QStringLiteral("7zz"),
                              {"a", "-bd", m_args->path(name), "report.txt", "img"}))
            return {};
        return m_args->path(name);
    }

    // Waits for a dialog of type T to show, reads it with `read` and cancels it as the
    // user would.
    template <typename T>
    bool cancelWhenShown(MainWindow &window, const std::function<void(T &)> &read)
    {
        // The dialog already exists as a child of the window before it shows, so it is found once,
        // up front.
        T *dialog = window.findChild<T *>();
        bool seen = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            // seen makes read and reject run only once, even if the timer fires again before the
            // dialog hides.
            if (!seen && dialog->isVisible()) {
                seen = true;
                read(*dialog);
                dialog->reject();
            }
        });
        watcher.start(10);
        // qWaitFor runs the event loop for up to 10 s and returns false if the dialog never
        // showed; the local timer stops when the function returns.
        return QTest::qWaitFor([&] { return seen; }, 10000);
    }

private slots:
    void init()
    {
        m_env = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_env->isValid());
        // Fixes the locale for each test so its settings do not vary between machines.
        qputenv("LC_ALL", "C");
        m_args = std::make_unique<test::CommandLineFixture>();
        QVERIFY(m_args->isValid());
    }
    void cleanup()
    {
        m_args.reset();
        m_env.reset();
    }

    // A double-click on an archive in the file manager passes its path alone.
    void singleArchiveArgumentOpensTheArchive()
    {
        const QString archive = makeArchive(QStringLiteral("some.7z"));
        QVERIFY(!archive.isEmpty());
        MainWindow window(m_args->parse({archive}));
        // false means the window runs normally rather than showing only a dialog.
        QVERIFY(!window.stopBeforeRun());
        window.show();
        // Waits up to 30 s until the archive view is shown and its listing has finished.
        QTRY_VERIFY_WITH_TIMEOUT(!window.isFileSystemView() && !window.isListing(), 30000);
        QCOMPARE(window.openArchivePath(), archive);
        QCOMPARE(window.windowTitle(), QStringLiteral("Brindlecap - some.7z"));
        QStringList names;
        for (int i = 0; i < window.folderView().rowCount(); ++i)
            names << window.folderView().row(i)->name;
        // Sorting makes the check independent of row order; ".." is the row leading back out of
        // the archive.
        names.sort();
        QCOMPARE(names, (QStringList{"..", "img", "report.txt"}));
    }

    void noArgumentsStartsInTheFileSystem()
    {
        MainWindow window(m_args->parse({}));
        QVERIFY(!window.stopBeforeRun());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.isFileSystemView());
        QVERIFY(window.openArchivePath().isEmpty());
    }

    // "-extract" with the extension's list file: the extract dialog first, for the archive
    // on its first line; Cancel ends the program.
    void extractListShowsTheExtractDialogFirst()
    {
        const QString archive = makeArchive(QStringLiteral("b.7z"));
        QVERIFY(!archive.isEmpty());
        QVERIFY(m_args->writeList(QStringLiteral("x.lst"), archive.toUtf8() + "\n"));
        // "-EXTRACT" in upper case must be accepted like the lowercase "-extract".
        MainWindow window(m_args->parse({QStringLiteral("-EXTRACT"), QStringLiteral("x.lst")}));
        QVERIFY(!window.stopBeforeRun());
        QString destination;
        QString title;
        window.show();
        QVERIFY(cancelWhenShown<ExtractDialog>(window, [&](ExtractDialog &dialog) {
            destination = dialog.edArchName->text();
            title = dialog.windowTitle();
        }));
        // The proposed destination is the archive's path without its extension: b.7z gives the
        // folder b beside it.
        QCOMPARE(destination, m_args->path(QStringLiteral("b")));
        QVERIFY2(title.endsWith(QLatin1String("b.7z")), qPrintable(title));
        // Cancel hides the window, which ends the program.
        QTRY_VERIFY(!window.isVisible());
    }

    // "-add": the add dialog first, with the archive named after the first line and the
    // other lines as the files.
    void addListShowsTheAddDialogFirst()
    {
        const QString docs = m_args->path(QStringLiteral("docs"));
        QVERIFY(test::writeTree(docs, {{"report.txt", "r"}, {"img/p.png", "p"}}));
        // The first line, docs/report.txt, names the archive; the remaining lines, report.txt and
        // img, are the files to add.
        QVERIFY(m_args->writeList(QStringLiteral("a.lst"),
                                  (docs + "/report.txt\nreport.txt\nimg\n").toUtf8()));
        MainWindow window(m_args->parse({QStringLiteral("-add"), QStringLiteral("a.lst")}));
        QVERIFY(!window.stopBeforeRun());
        QString name;
        QString type;
        QStringList files;
        window.show();
        QVERIFY(cancelWhenShown<AddDialog>(window, [&](AddDialog &dialog) {
            name = dialog.edArchName->text();
            type = dialog.cbArchType->currentText();
            for (const auto &entry : dialog.sourceRows)
                files << entry->name + (entry->isFolder ? QStringLiteral("/") : QString());
        }));
        // The archive name is the first line's path with its extension replaced: docs/report.txt
        // gives docs/report.7z, of type 7z.
        QCOMPARE(name, docs + QStringLiteral("/report.7z"));
        QCOMPARE(type, QStringLiteral("7z"));
        QCOMPARE(files, (QStringList{"report.txt", "img/"}));
        QTRY_VERIFY(!window.isVisible());
    }

    // An archive and files: the add dialog alone, adding to that archive.
    void archiveAndFilesShowTheAddDialogAlone()
    {
        const QString archive = makeArchive(QStringLiteral("a.zip"));
        QVERIFY(!archive.isEmpty());
        const QString file = m_args->path(QStringLiteral("src/report.txt"));
        MainWindow window(m_args->parse({archive, file}));
        // true means the main window does not run; only the add dialog is shown.
        QVERIFY(window.stopBeforeRun());
        QVERIFY(window.showDialogWithoutWindow());
        auto *dialog = window.findChild<AddDialog *>();
        QTRY_VERIFY(dialog->isVisible());
        QVERIFY(!window.isVisible());
        QCOMPARE(dialog->edArchName->text(), archive);
        QCOMPARE(dialog->cbArchType->currentText(), QStringLiteral("zip"));
        // a.zip already exists, so the dialog adds to it instead of creating a new archive.
        QVERIFY(!dialog->createsNewArchive);
        dialog->reject();
    }
};

QTEST_MAIN(TestStartFromCommandLine)
#include "test_start_from_command_line.moc"
