// The working folder for list files and viewed files, through the real window.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/window_under_test.h"
#include "core/settings/working_paths.h"
#include "gui/app/main_window.h"
#include "gui/extract/extract_dialog.h"

#include <QAction>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

using namespace bc;

// Each test gets a fresh WindowUnderTest and its own "work" folder holding s.arc, which is built
// from src/a.txt and src/docs/b.txt before the window starts hidden.
class TestPrivateWorkingFolder : public QObject
{
    Q_OBJECT
private:
    // Owns the window under test; w, m_prompts and grid point into it and stop being valid once
    // cleanup resets it.
    std::unique_ptr<test::WindowUnderTest> m_ui;
    test::RecordingPrompts *m_prompts = nullptr;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir;

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_dir + QStringLiteral("/src/docs")));
        for (const char *name : {"src/a.txt", "src/docs/b.txt"}) {
            QFile file(m_dir + u'/' + QLatin1String(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("text");
        }
        // Runs the archiver named by BC_ARC with m_dir as its working folder, so s.arc lands in
        // m_dir.
        QVERIFY(test::runProgram(m_dir, qEnvironmentVariable("BC_ARC"),
                                 {"a", "s.arc", "a.txt", "docs", "-dp" + m_dir + "/src", "-y"}));
        // The window stays hidden; tests trigger its actions directly instead of clicking.
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        grid = m_ui->grid;
    }

    void cleanup() { m_ui.reset(); }

    void startsInAPrivateFolderOfTheUsersCache()
    {
        const QString view = viewFolder(w->workingFolder());
        QVERIFY2(view.startsWith(m_ui->filePath(QStringLiteral(".cache/brindlecap/"))),
                 qPrintable(view));
        struct stat st
        {};
        // lstat reports a symbolic link as a link rather than as the folder it points to, so
        // S_ISDIR holds only for a real folder at this path.
        QCOMPARE(::lstat(QFile::encodeName(view).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode));
        // Masking with 0777 drops the file-type bits and keeps only the permission bits; 0700
        // means only the owner may read, write or enter.
        QCOMPARE(st.st_mode & 0777, 0700u);
    }

    // Without its list file the console archiver would extract everything.
    void selectionWithoutAListFileExtractsNothing()
    {
        QVERIFY(test::openArchiveByName(*w, *grid, m_dir, QStringLiteral("s.arc")));
        const QString view = viewFolder(w->workingFolder());
        // Removing the folder and writing a plain file at its path means the view folder cannot be
        // recreated there.
        QVERIFY(QDir(view).removeRecursively());
        QFile blocker(view);
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder belongs
        blocker.close();
        QVERIFY(test::selectRowsByName(*w, *grid, {QStringLiteral("a.txt")}));

        bool dialogShown = false;
        QTimer watcher;
        // Polls every 10 ms while the action runs; a dialog that did appear is rejected so the
        // test cannot hang.
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (w->findChild<ExtractDialog *>()->isVisible()) {
                dialogShown = true;
                w->findChild<ExtractDialog *>()->reject();
            }
        });
        watcher.start(10);
        w->action(QStringLiteral("ExtractArch"))->trigger();
        watcher.stop();

        QVERIFY(!dialogShown);
        // Exactly one error is expected, and it must name the blocked path.
        QCOMPARE(m_prompts->errors.size(), 1);
        QVERIFY2(m_prompts->errors.first().contains(view), qPrintable(m_prompts->errors.first()));
    }
};

QTEST_MAIN(TestPrivateWorkingFolder)
#include "test_private_working_folder.moc"
