/*
 * Tests opening archives from the main window in the same way a user does. Each test builds its
 * archives with outside tools inside a temporary work folder, selects the archive's row, opens it,
 * and waits for the listing to finish. It then checks the window's state, the top-level names
 * shown, the times and sizes, and what was asked through the recording prompts. The cases cover
 * many formats, two engines (the library and the console archiver), password prompts including a
 * cancelled one, a listing replaced while it is still running, and files that are not archives at
 * all.
 */
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/window_under_test.h"
#include "core/browse/grid_text.h"
#include "core/settings/strings.h"
#include "core/util/archive_types.h"
#include "gui/app/main_window.h"

#include <QAction>
#include <QScopeGuard>

#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using namespace bc;

namespace {

QString arcProgram()
{
    // Empty when BC_ARC is not set. arcArchivesAndTheirPassword checks for that before using it.
    return qEnvironmentVariable("BC_ARC");
}

} // namespace

class TestArchiveListing : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir; // holds the archives
    test::RecordingPrompts *m_prompts = nullptr;

    // The line edit named "ed" shows the current path, which the tests compare against the work
    // folder.
    QString edText() const { return w->findChild<QLineEdit *>(QStringLiteral("ed"))->text(); }

    QStringList rowNames() const { return test::shownEntryNames(*w); }

    // Opens an archive of the folder as the user does: select its row, then double-click
    // it, or use "Open as archive" for a name that is no archive's.
    void open(const QString &name)
    {
        w->navigateTo(m_dir);
        QVERIFY2(test::selectRowsByName(*w, *grid, {name}), qPrintable(name));
        // A name that isArchByExt recognises is opened by double-clicking its row. Any other name,
        // such as t.dat, goes through the "Open as archive" action.
        if (isArchByExt(name))
            w->openCurrentRow();
        else
            w->action(QStringLiteral("OpenSingleArch"))->trigger();
    }

    bool waitForListing()
    {
        // Waits up to 30 seconds for the listing to end, and returns false if it is still running
        // at that point.
        return QTest::qWaitFor([this] { return !w->isListing(); }, 30000);
    }

    // Makes the sample tree the archives are built from.
    void makeSample()
    {
        QVERIFY(QDir(m_dir).mkpath(QStringLiteral("src/docs/deep")));
        // a.txt holds 5 bytes and readme.md holds 11, which is the size
        // realGzipGoesToTheConsoleArchiver expects. deep/x.bin gives the tree a second level.
        QVERIFY(test::runShell(m_dir, QStringLiteral("printf 'hello' > src/a.txt; "
                                                     "printf 'readme text' > src/docs/readme.md; "
                                                     "printf 'x' > src/docs/deep/x.bin")));
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(QDir().mkpath(m_dir));
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        grid = m_ui->grid;
        makeSample();
    }

    void cleanup() { m_ui.reset(); }

    void opensEveryFormat_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        // The names expected at the archive's top level, in the order the view shows them.
        QTest::addColumn<QStringList>("root");
        const QStringList tree{"a.txt", "docs"};
        QTest::newRow("7z") << "t.7z"
                            << "cd src && 7zz a -bd ../t.7z a.txt docs >/dev/null" << tree;
        QTest::newRow("zip") << "t.zip"
                             << "cd src && 7zz a -bd ../t.zip a.txt docs >/dev/null" << tree;
        QTest::newRow("zip named .dat")
            << "t.dat"
            << "cd src && 7zz a -bd -tzip ../t.dat a.txt docs >/dev/null" << tree;
        QTest::newRow("tar") << "t.tar"
                             << "tar -C src -cf t.tar a.txt docs" << tree;
        // A compressed tar shows the tar's tree.
        QTest::newRow("tar.gz") << "t.tgz"
                                << "tar -C src -czf t.tgz a.txt docs" << tree;
        QTest::newRow("tar.xz") << "t.tar.xz"
                                << "tar -C src -cJf t.tar.xz a.txt docs" << tree;
        QTest::newRow("wim") << "t.wim"
                             << "cd src && 7zz a -bd -twim ../t.wim a.txt docs >/dev/null" << tree;
        QTest::newRow("iso") << "t.iso"
                             << "xorriso -as mkisofs -quiet -o t.iso src 2>/dev/null" << tree;
        // A .deb package is listed as its own members, the control and data tarballs, rather than
        // as the files packed inside them.
        QTest::newRow("deb") << "t.deb"
                             << "mkdir -p pkg/DEBIAN && printf 'Package: t\\nVersion: 1\\n"
                                "Architecture: all\\nMaintainer: t <t@t>\\nDescription: t\\n' "
                                "> pkg/DEBIAN/control && dpkg-deb -b pkg t.deb >/dev/null"
                             << QStringList{"control.tar.xz", "data.tar.xz"};
        // A single compressed stream is shown as one entry, named after the file with its
        // compression extension removed.
        QTest::newRow("xz without a stored name")
            << "notes.txt.xz"
            << "xz -c src/a.txt > notes.txt.xz" << QStringList{"notes.txt"};
        QTest::newRow("bz2") << "b.txt.bz2"
                             << "bzip2 -c src/a.txt > b.txt.bz2" << QStringList{"b.txt"};
        // docs/deep/x.bin is added before a.txt, so the "docs" folder has to be built from the
        // file's path. The root must still show a.txt and docs.
        QTest::newRow("files before their folders")
            << "f.zip"
            << "cd src && 7zz a -bd ../f.zip docs/deep/x.bin a.txt >/dev/null" << tree;
    }
    void opensEveryFormat()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QFETCH(QStringList, root);
        // The ISO row is skipped rather than failed when the tool that builds it is missing.
        if (archive.endsWith(QLatin1String(".iso")) &&
            QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            QSKIP("xorriso is not installed");
        QVERIFY(test::runShell(m_dir, make));
        open(archive);
        QVERIFY(waitForListing());
        QVERIFY2(!w->isFileSystemView(), qPrintable(archive));
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap - ") + archive);
        QCOMPARE(rowNames(), root);
        // Opening "docs" must show at least one of its entries. Either "deep" or "readme.md" is
        // accepted.
        if (root.contains(QStringLiteral("docs"))) {
            w->fillView(QStringLiteral("docs"), false);
            QVERIFY(rowNames().contains(QStringLiteral("deep")) ||
                    rowNames().contains(QStringLiteral("readme.md")));
        }
        // None of these archives is encrypted, so no password should be asked for and no error
        // should be shown.
        QVERIFY(m_prompts->passwordAsked.isEmpty());
        QVERIFY(m_prompts->errors.isEmpty());
    }

    // Both engines' times show in the user's zone: the library's kept in UTC and turned
    // local only for the rows painted, the console archiver's local already.
    void timesShowInLocalTime_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::newRow("7z by the library") << "t.7z"
                                           << "cd src && 7zz a -bd ../t.7z a.txt >/dev/null";
        QTest::newRow("zip by the library") << "t.zip"
                                            << "cd src && 7zz a -bd ../t.zip a.txt >/dev/null";
        QTest::newRow("arc by the console archiver")
            << "t.arc"
            << "ARC a \"$PWD/t.arc\" a.txt \"-dp$PWD/src\" -y";
    }
    void timesShowInLocalTime()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        const QByteArray zone = qgetenv("TZ");
        // A POSIX TZ value gives the offset with the opposite sign, so "UTC-3" puts local time
        // three hours ahead. A time of 13:14:16 UTC must therefore be shown as 16:14:16.
        qputenv("TZ", "UTC-3"); // three hours east
        // Puts TZ back as it was when the test ends, and unsets it if it was unset before, so
        // later tests see the original zone.
        const auto restore = qScopeGuard([&] {
            if (zone.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", zone);
        });
        QVERIFY(test::runShell(m_dir, "touch -d '2024-02-29 13:14:16 UTC' src/a.txt"));
        // Replaces the ARC placeholder in the fetched command with the archiver program. The 7z
        // and zip commands do not contain it and pass through unchanged.
        QVERIFY(test::runShell(m_dir, make.replace(QLatin1String("ARC"), arcProgram())));
        open(archive);
        QVERIFY(waitForListing());
        QVERIFY(!w->isFileSystemView());
        const int row = w->folderView().rowOfName(QStringLiteral("a.txt"));
        QVERIFY(row >= 0);
        // Column 3 of the grid holds the date text.
        const QString shown = grid->model()->index(row, 3).data().toString();
        QCOMPARE(shown, gridDateText(QDateTime(QDate(2024, 2, 29), QTime(16, 14, 16))));
        QVERIFY(shown.contains(QStringLiteral("16:14:16")));
    }

    void realGzipGoesToTheConsoleArchiver()
    {
        QVERIFY(test::runShell(m_dir, QStringLiteral("gzip -c src/docs/readme.md > readme.md.gz")));
        open(QStringLiteral("readme.md.gz"));
        // Checked right after opening, before the listing ends: a real gzip file is sent to the
        // console archiver, not to the library.
        QVERIFY(w->isConsoleArchive());
        QVERIFY(waitForListing());
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), QStringList{"readme.md"});
        // 11 is the byte count of "readme text", the file that was compressed.
        QCOMPARE(w->folderView().row(w->folderView().rowOfName(QStringLiteral("readme.md")))->size,
                 11);
    }

    void arcArchivesAndTheirPassword()
    {
        QVERIFY(!arcProgram().isEmpty());
        QVERIFY(test::runProgram(
            m_dir, arcProgram(),
            {"a", m_dir + "/plain.arc", "a.txt", "docs", "-dp" + m_dir + "/src", "-y"}));
        open(QStringLiteral("plain.arc"));
        QVERIFY(waitForListing());
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), (QStringList{"a.txt", "docs"}));
        w->fillView(QStringLiteral("docs"), false);
        QCOMPARE(rowNames(), (QStringList{"deep", "readme.md"}));

        QVERIFY(test::runProgram(
            m_dir, arcProgram(),
            {"a", m_dir + "/locked.arc", "a.txt", "-dp" + m_dir + "/src", "-hpsecret", "-y"}));
        // The recording prompt answers with this password the first time one is asked for.
        m_prompts->answer = QStringLiteral("secret");
        open(QStringLiteral("locked.arc"));
        QVERIFY(waitForListing());
        // The password is asked for exactly once, and the archive's file name is given with the
        // question.
        QCOMPARE(m_prompts->passwordAsked, QStringList{"locked.arc"});
        QTRY_VERIFY(!w->isFileSystemView());
        QCOMPARE(rowNames(), QStringList{"a.txt"});
        QCOMPARE(w->archivePassword(), QStringLiteral("secret"));
    }

    void encryptedNamesAskForThePassword()
    {
        QVERIFY(
            test::runShell(m_dir, QStringLiteral("cd src && 7zz a -bd -mhe=on -psecret ../enc.7z "
                                                 "a.txt docs >/dev/null")));
        m_prompts->answer = QStringLiteral("secret");
        open(QStringLiteral("enc.7z"));
        QTRY_VERIFY_WITH_TIMEOUT(!w->isFileSystemView() && !w->isListing(), 30000);
        QCOMPARE(m_prompts->passwordAsked, QStringList{"enc.7z"});
        QCOMPARE(rowNames(), (QStringList{"a.txt", "docs"}));

        // Cancel: back in the folder, the archive's row selected again.
        w->returnToFileSystem();
        m_prompts->passwordAsked.clear();
        // With no answer prepared, the prompt is treated as cancelled, so the window must fall
        // back to the folder.
        m_prompts->answer.reset();
        open(QStringLiteral("enc.7z"));
        QVERIFY(waitForListing());
        QTRY_COMPARE(m_prompts->passwordAsked, QStringList{"enc.7z"});
        QTRY_VERIFY(w->isFileSystemView());
        QCOMPARE(edText(), m_dir);
        // After cancelling, exactly one row is selected, and it is the archive's own row.
        const QList<ViewRow *> selected = w->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first()->name, QStringLiteral("enc.7z"));
    }

    // The start-up archive or a drop may open one archive while another is still being
    // read: only the newer one shows, with nothing of the first mixed in.
    void aNewerListingReplacesOneStillRunning()
    {
        // Builds many.zip from 12,000 empty files, stored without compression, so that its listing
        // is still running when the second open starts. It also builds the small t.7z that must
        // win.
        QVERIFY(test::runShell(
            m_dir, QStringLiteral("mkdir many && cd many && seq -f 'entry%05g' 1 12000 | "
                                  "xargs touch && cd .. && 7zz a -bd -mx0 many.zip many "
                                  ">/dev/null && cd src && 7zz a -bd ../t.7z a.txt docs "
                                  ">/dev/null")));
        w->navigateTo(m_dir);
        w->openArchive(m_dir, QStringLiteral("many.zip"), false);
        QVERIFY(w->isListing());
        w->openArchive(m_dir, QStringLiteral("t.7z"), false);
        QVERIFY(waitForListing());
        // The first listing's end, had it been heard, would have sent the window back.
        QTest::qWait(300);
        QVERIFY(!w->isFileSystemView());
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap - t.7z"));
        QCOMPARE(rowNames(), (QStringList{"a.txt", "docs"}));
        // A size of 3, instead of thousands, shows that nothing from many.zip was merged into the
        // model.
        QCOMPARE(int(w->archiveModel().fileList().size()), 3);
    }

    void noArchiveGoesBackToTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("library") << "junk.zip" << false;
        QTest::newRow("console") << "junk.arc" << true;
    }
    void noArchiveGoesBackToTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, errorBox);
        // 4000 random bytes give a file that neither engine accepts as an archive.
        QVERIFY(test::runShell(m_dir, QStringLiteral("head -c 4000 /dev/urandom > ") + name));
        open(name);
        QVERIFY(waitForListing());
        QTRY_VERIFY(w->isFileSystemView());
        QCOMPARE(edText(), m_dir);
        QCOMPARE(w->windowTitle(), QStringLiteral("Brindlecap"));
        // Only the console archiver reports the failure in an error box. The library returns to
        // the folder without showing one.
        if (errorBox)
            QCOMPARE(m_prompts->errors, QStringList{strings().strlFileNoArchive});
        QVERIFY(m_prompts->passwordAsked.isEmpty());
        // The row of the file that failed to open stays selected.
        QCOMPARE(w->selectedRows().size(), 1);
    }
};

QTEST_MAIN(TestArchiveListing)
#include "test_archive_listing.moc"
