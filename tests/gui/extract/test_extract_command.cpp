// The Extract command and the view commands inside archives, through the real window,
// the real engines and real archives.
#include "common/file_size_limit.h"
#include "common/grid_selection.h"
#include "common/recording_shell_launcher.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/browse/selection.h"
#include "core/engine/extract/staging_merge.h"
#include "core/engine/sevenzip/sevenzip_test_support.h"
#include "core/settings/working_paths.h"
#include "core/util/conflict_resolver.h"
#include "gui/app/main_window.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/extract/extract_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QtTest>

#include <sys/stat.h>

using namespace bc;
using test::Tree;

namespace {

// Runs the Extract command and the view commands against real archives made by 7zz or by the
// console archiver named in BC_ARC, through a real window. Each test gets a new hidden window from
// init(), with a work folder whose "src" holds kSource: four files of 5, 11, 6 and 1 bytes, 23 in
// all, 18 of them under docs. The test builds its archives in that folder. extract() fills and
// confirms the ExtractDialog from a timer. The destination is then read back with readTree and
// compared as a whole. Errors and password questions are recorded by the window's prompts, and
// ScriptedResolver answers file conflicts.
const Tree kSource = {
    {"a.txt", "hello"},
    {"docs/readme.md", "readme text"},
    {"docs/b.txt", "b text"},
    {"docs/deep/x.bin", "x"},
};

// How each archive of the tests is made from the folder "src".
QString makeCommand(const QString &name, const QString &password = {})
{
    // BC_ARC names the console archiver; its branch runs in the shell's folder and takes the files
    // from src through -dp, so a.txt and docs sit at the archive's top, as in the 7zz branch,
    // which changes into src and writes ../name.
    const QString arc = qEnvironmentVariable("BC_ARC");
    if (name.endsWith(QLatin1String(".arc"))) {
        // An empty password adds no switch; "secret" adds " -hpsecret" here and " -psecret" for
        // 7zz.
        const QString pw = password.isEmpty() ? QString() : QStringLiteral(" -hp") + password;
        return arc + " a " + name + " a.txt docs -dp\"$PWD/src\"" + pw + " -y >/dev/null";
    }
    const QString pw = password.isEmpty() ? QString() : QStringLiteral(" -p") + password;
    return "cd src && 7zz a -bd ../" + name + " a.txt docs" + pw + " >/dev/null";
}

// Answers every conflict the same way.
class ScriptedResolver : public ConflictResolver
{
public:
    // init() never resets choice, so it keeps the last value set; every test here sets only
    // Overwrite, the default.
    ConflictChoice choice = ConflictChoice::Overwrite;
    // Counts questions since init() set it to zero; overwriteModes uses it to check that only the
    // query mode asks.
    int asked = 0;
    ConflictAnswer askConflict(const QString &, const QString &) override
    {
        ++asked;
        // Each call gives the same choice, with false as the second member.
        return {choice, false};
    }
};

} // namespace

class TestExtractCommand : public QObject
{
    Q_OBJECT
private:
    // m_ui owns the window and its prompts; w, grid and m_prompts point into it and are valid only
    // from init() to cleanup().
    std::unique_ptr<test::WindowUnderTest> m_ui;
    test::RecordingPrompts *m_prompts = nullptr;
    MainWindow *w = nullptr;
    QTreeView *grid = nullptr;
    QString m_dir;
    // Outlives each window; init() hands it to the new window's prompts.
    ScriptedResolver m_resolver;

    void selectRows(const QStringList &names)
    {
        // Selects the named rows of the current listing; on failure the message lists the names
        // asked for.
        QVERIFY2(test::selectRowsByName(*w, *grid, names), qPrintable(names.join(u' ')));
    }

    void openArchive(const QString &name, const QString &innerFolder = {})
    {
        // Opens the archive by name from m_dir; with innerFolder it then enters that folder and
        // checks that the window shows just its name, e.g. "docs".
        QVERIFY2(test::openArchiveByName(*w, *grid, m_dir, name), qPrintable(name));
        if (!innerFolder.isEmpty()) {
            selectRows({innerFolder});
            w->openCurrentRow();
            QCOMPARE(w->currentFolderText(), innerFolder);
        }
    }

    // Runs the Extract command; the dialog is filled and confirmed as the user would.
    void extract(const QString &destination, int pathType = 0, int overwrite = 1)
    {
        // The dialog already exists as a child of the window; it only becomes visible once the
        // command shows it.
        ExtractDialog *dialog = w->findChild<ExtractDialog *>();
        // driven limits the filling and the click to once per call, though the timer keeps firing
        // until extract() returns.
        bool driven = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            if (dialog->isVisible() && !driven) {
                driven = true;
                // pathType 0 keeps paths, 1 drops them; overwrite 0 is query, 1 overwrite, 2 skip,
                // 3 rename, the order the data rows and the OverwriteMode switch below rely on.
                dialog->edArchName->setText(destination);
                dialog->cbPathType->setCurrentIndex(pathType);
                dialog->cbOverwrite->setCurrentIndex(overwrite);
                QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
                // A refused destination leaves the dialog open.
                if (dialog->isVisible())
                    dialog->reject();
            }
        });
        // The timer lives on this stack and stops when extract() returns, so it never touches a
        // later dialog.
        driver.start(10);
        // The checks after extract() read the destination at once, so the command has ended by the
        // time trigger() returns; the timer is what reaches the dialog meanwhile.
        w->action(QStringLiteral("ExtractArch"))->trigger();
    }

    void extractFromFileSystem(const QString &archive, const QString &destination, int pathType = 0,
                               int overwrite = 1)
    {
        // Going back to m_dir first makes the archive a row of the folder listing, even after an
        // earlier call opened an archive.
        w->navigateTo(m_dir);
        selectRows({archive});
        extract(destination, pathType, overwrite);
    }

    // m_dir/out, absent until a test or an extraction makes it.
    QString dest() const { return m_dir + QStringLiteral("/out"); }

    // Rows for each engine, a new or an existing destination, with and without paths.
    static void engineDestinationPathRows(const Tree &fullPath, const Tree &withoutPath)
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<int>("pathType");
        QTest::addColumn<Tree>("expected");
        // 2 engines × new or existing × full or no path = 8 rows, e.g. "s.7z new full path" with
        // pathType 0 and the fullPath tree.
        for (const char *archive : {"s.7z", "s.arc"}) {
            for (bool existing : {false, true}) {
                const QByteArray where = existing ? " existing" : " new";
                QTest::newRow(QByteArray(archive + where + " full path").constData())
                    << archive << existing << 0 << fullPath;
                QTest::newRow(QByteArray(archive + where + " without path").constData())
                    << archive << existing << 1 << withoutPath;
            }
        }
    }

    // A file of the user's already in the destination, which must stay.
    bool prepareExistingDestination(Tree *expected) const
    {
        // readTree reads the whole destination, so adding keep.txt to the expected tree proves the
        // user's file survived untouched.
        expected->insert(QStringLiteral("keep.txt"), "mine");
        return test::writeTree(dest(), {{"keep.txt", "mine"}});
    }

private slots:
    void init()
    {
        // Each test starts from a new window and work folder; archives are made beside src, in
        // m_dir.
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(test::writeTree(m_dir + QStringLiteral("/src"), kSource));
        // Conflict questions are counted from zero in each test.
        m_resolver.asked = 0;
        // The window stays hidden; the dialogs are driven through their widgets, not the screen.
        QVERIFY(m_ui->start(test::WindowUnderTest::Show::Hidden));
        w = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        m_prompts->conflicts = &m_resolver;
        grid = m_ui->grid;
    }

    // Ends the window before the next init() builds another; w, grid and m_prompts dangle until
    // then.
    void cleanup() { m_ui.reset(); }

    void wholeArchive_data()
    {
        // Without paths every file lands at the top: docs/deep/x.bin becomes x.bin.
        engineDestinationPathRows(kSource, {{"a.txt", "hello"},
                                            {"readme.md", "readme text"},
                                            {"b.txt", "b text"},
                                            {"x.bin", "x"}});
    }
    void wholeArchive()
    {
        QFETCH(QString, archive);
        QFETCH(bool, existing);
        QFETCH(int, pathType);
        QFETCH(Tree, expected);
        // The command runs in m_dir, so the archive is m_dir/<archive>, the row
        // extractFromFileSystem selects.
        QVERIFY(test::runShell(m_dir, makeCommand(archive)));
        if (existing)
            QVERIFY(prepareExistingDestination(&expected));
        extractFromFileSystem(archive, dest(), pathType);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        // Exactly the archive's files: no staging folder is left behind.
        QCOMPARE(test::readTree(dest()), expected);
    }

    void progressWindowShowsSizeAndFile_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QStringList>("names");
        // Traced: the whole archive unpacks 5+11+6+1 = 23 bytes, docs alone 11+6+1 = 18; the
        // trailing space keeps "23" from matching e.g. "230".
        QTest::newRow("whole archive") << QStringList() << "23 " << kSource.keys();
        QTest::newRow("selected folder")
            << QStringList{"docs"} << "18 "
            << QStringList{"docs/readme.md", "docs/b.txt", "docs/deep/x.bin"};
    }
    void progressWindowShowsSizeAndFile()
    {
        QFETCH(QStringList, selected);
        QFETCH(QString, size);
        QFETCH(QStringList, names);
        QVERIFY(test::runShell(m_dir, makeCommand(QStringLiteral("s.7z"))));
        if (selected.isEmpty()) {
            extractFromFileSystem(QStringLiteral("s.7z"), dest());
        } else {
            openArchive(QStringLiteral("s.7z"));
            selectRows(selected);
            extract(dest());
        }
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        // Holds in both rows, since the default path type keeps docs/ in front of the file.
        QVERIFY(QFileInfo::exists(dest() + QStringLiteral("/docs/readme.md")));
        // The labels keep what the library last told.
        const ProgressDialog *progress = w->findChild<ProgressDialog *>();
        // The progress window stays a child of the main window after the run, so its labels can
        // still be read.
        QVERIFY(progress);
        // The unpacked total of what is extracted, in bytes.
        QVERIFY2(progress->lblFilesSize->text().startsWith(size),
                 qPrintable(progress->lblFilesSize->text()));
        // The last file named must be one that was extracted, written with its path inside the
        // archive.
        QVERIFY2(names.contains(progress->lblFileName->text()),
                 qPrintable(progress->lblFileName->text()));
    }

    void everyFormat_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::addColumn<Tree>("expected");
        const Tree one = {{"a.txt", "hello"}};
        // 7zz makes zip, tar and wim through -t from the same src tree, so each yields kSource.
        QTest::newRow("zip") << "s.zip"
                             << "cd src && 7zz a -bd -tzip ../s.zip a.txt docs >/dev/null"
                             << kSource;
        QTest::newRow("tar") << "s.tar"
                             << "cd src && 7zz a -bd -ttar ../s.tar a.txt docs >/dev/null"
                             << kSource;
        QTest::newRow("wim") << "s.wim"
                             << "cd src && 7zz a -bd -twim ../s.wim a.txt docs >/dev/null"
                             << kSource;
        // gz, bz2 and xz hold one stream made from src/a.txt; the only expected file is a.txt, the
        // archive's name without its last suffix.
        QTest::newRow("gz") << "a.txt.gz"
                            << "gzip -c src/a.txt > a.txt.gz" << one;
        QTest::newRow("bz2") << "a.txt.bz2"
                             << "bzip2 -c src/a.txt > a.txt.bz2" << one;
        QTest::newRow("xz (console)") << "a.txt.xz"
                                      << "xz -c src/a.txt > a.txt.xz" << one;
    }
    void everyFormat()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QFETCH(Tree, expected);
        // The make command runs in m_dir, next to src.
        QVERIFY(test::runShell(m_dir, make));
        extractFromFileSystem(archive, dest());
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        QCOMPARE(test::readTree(dest()), expected);
    }

    void selectedEntriesFromInnerFolder_data()
    {
        // Inside docs a full path is counted from docs, so deep/x.bin and not docs/deep/x.bin; the
        // unselected b.txt never appears.
        engineDestinationPathRows({{"readme.md", "readme text"}, {"deep/x.bin", "x"}},
                                  {{"readme.md", "readme text"}, {"x.bin", "x"}});
    }
    void selectedEntriesFromInnerFolder()
    {
        QFETCH(QString, archive);
        QFETCH(bool, existing);
        QFETCH(int, pathType);
        QFETCH(Tree, expected);
        QVERIFY(test::runShell(m_dir, makeCommand(archive)));
        if (existing)
            QVERIFY(prepareExistingDestination(&expected));
        openArchive(archive, QStringLiteral("docs"));
        // A file and a folder together: the folder brings its whole subtree.
        selectRows({QStringLiteral("readme.md"), QStringLiteral("deep")});
        extract(dest(), pathType);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        QCOMPARE(test::readTree(dest()), expected);
    }

    void extractFilesForDragging_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::newRow("library") << "s.7z";
        QTest::newRow("console") << "s.arc";
    }
    void extractFilesForDragging()
    {
        QFETCH(QString, archive);
        QVERIFY(test::runShell(m_dir, makeCommand(archive)));
        openArchive(archive, QStringLiteral("docs"));
        selectRows({QStringLiteral("readme.md"), QStringLiteral("deep")});
        // The selection is taken while docs is open, so its rows are readme.md and deep.
        OwningList<ViewRow> selection = w->selectedEntries(SelectionFilter::FilesAndFolders, true);
        const QString listFile = m_dir + QStringLiteral("/drag.lst");
        // makeListFile writes the list and returns the names argument; it must run before the move
        // below hands the selection to source.
        const QString names = makeListFile(selection, QString(), listFile);
        const QString folder = m_dir + QStringLiteral("/drag");
        ExtractSource source;
        source.archive = m_dir + u'/' + archive;
        source.namesArgument = names;
        source.selection = std::move(selection);
        source.fromOpenArchive = true;
        // With docs as innerFolder the result holds only paths below docs, as the expected tree
        // shows.
        source.innerFolder = QStringLiteral("docs");
        // extractInto is called straight, without the dialog, so no timer is needed here.
        QVERIFY(w->findChild<ExtractDialog *>()->extractInto(std::move(source), folder,
                                                             ExtractPurpose::DragDrop));
        // What the user dragged, without the folder it was in.
        const Tree expected = {{"readme.md", "readme text"}, {"deep/x.bin", "x"}};
        QCOMPARE(test::readTree(folder), expected);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void overwriteModes_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Tree>("afterFirst");
        QTest::addColumn<Tree>("afterSecond");
        // 2 engines × 4 modes = 8 rows; mode is the overwrite index that extract() sets.
        for (const char *archive : {"s.7z", "s.arc"}) {
            const QByteArray a(archive);
            // The query row is answered Overwrite by m_resolver, so it expects the same as the
            // overwrite row.
            QTest::newRow((a + " query answers overwrite").constData())
                << QString(archive) << 0 << Tree{{"a.txt", "hello"}} << Tree{{"a.txt", "hello"}};
            QTest::newRow((a + " overwrite").constData())
                << QString(archive) << 1 << Tree{{"a.txt", "hello"}} << Tree{{"a.txt", "hello"}};
            QTest::newRow((a + " skip").constData())
                << QString(archive) << 2 << Tree{{"a.txt", "old"}} << Tree{{"a.txt", "old"}};
            // Rename: the first run puts the archive's a.txt beside "old" as "a (0).txt"; the
            // second finds both names taken, adds "a (1).txt" and keeps the earlier ones.
            QTest::newRow((a + " rename").constData())
                << QString(archive) << 3 << Tree{{"a.txt", "old"}, {"a (0).txt", "hello"}}
                << Tree{{"a.txt", "old"}, {"a (0).txt", "hello"}, {"a (1).txt", "hello"}};
        }
    }
    void overwriteModes()
    {
        QFETCH(QString, archive);
        QFETCH(int, mode);
        QFETCH(Tree, afterFirst);
        QFETCH(Tree, afterSecond);
        QVERIFY(test::runShell(m_dir, makeCommand(archive)));
        QVERIFY(test::writeTree(dest(), {{"a.txt", "old"}}));
        // Only a.txt: the files of the archive that meet nothing are not the point here.
        const auto onlyA = [this] {
            Tree tree = test::readTree(dest());
            for (auto it = tree.begin(); it != tree.end();)
                it = it.key().startsWith(QLatin1String("a")) ? std::next(it) : tree.erase(it);
            return tree;
        };
        // Both runs keep paths and use the row's mode; the second meets what the first one wrote.
        extractFromFileSystem(archive, dest(), 0, mode);
        QCOMPARE(onlyA(), afterFirst);
        extractFromFileSystem(archive, dest(), 0, mode);
        QCOMPARE(onlyA(), afterSecond);
        // asked > 0 must hold exactly when the mode is query (0).
        QCOMPARE(m_resolver.asked > 0, mode == 0);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void encryptedArchiveAsksForPassword_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("make");
        QTest::newRow("7z data") << "e.7z" << makeCommand(QStringLiteral("e.7z"), "secret");
        // -mhe=on encrypts the names as well, so the password is needed already to list the
        // archive.
        QTest::newRow("7z names") << "e.7z"
                                  << "cd src && 7zz a -bd ../e.7z a.txt docs -psecret -mhe=on "
                                     ">/dev/null";
        QTest::newRow("arc") << "e.arc" << makeCommand(QStringLiteral("e.arc"), "secret");
    }
    void encryptedArchiveAsksForPassword()
    {
        QFETCH(QString, archive);
        QFETCH(QString, make);
        QVERIFY(test::runShell(m_dir, make));
        QVERIFY(test::writeTree(dest(), {{"keep.txt", "mine"}}));

        // Cancel at the question: the destination is as it was.
        m_prompts->answer.reset();
        extractFromFileSystem(archive, dest());
        // Exactly one password question, for this archive, in this run.
        QCOMPARE(m_prompts->passwordAsked, QStringList{archive});
        QCOMPARE(test::readTree(dest()), Tree({{"keep.txt", "mine"}}));

        // The same into a folder that does not exist yet leaves no folder behind.
        const QString fresh = m_dir + QStringLiteral("/new/deeper");
        // passwordAsked is not cleared first, so this run's question is not counted by the next
        // check.
        extractFromFileSystem(archive, fresh);
        // Neither "new" nor "new/deeper" is left after the cancelled run.
        QVERIFY(!QFileInfo::exists(m_dir + QStringLiteral("/new")));

        // Cleared so that the third run's one question is counted alone.
        m_prompts->passwordAsked.clear();
        m_prompts->answer = QStringLiteral("secret");
        extractFromFileSystem(archive, dest());
        QCOMPARE(m_prompts->passwordAsked, QStringList{archive});
        Tree expected = kSource;
        expected.insert(QStringLiteral("keep.txt"), "mine");
        // With the right password the whole of kSource arrives beside keep.txt.
        QCOMPARE(test::readTree(dest()), expected);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void cancelLeavesDestinationAsItWas_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<bool>("existing");
        // 2 engines × existing or new destination = 4 rows.
        for (const char *archive : {"big.7z", "big.arc"}) {
            QTest::newRow(QByteArray(archive + QByteArray(" existing")).constData())
                << archive << true;
            QTest::newRow(QByteArray(archive + QByteArray(" new")).constData()) << archive << false;
        }
    }
    void cancelLeavesDestinationAsItWas()
    {
        QFETCH(QString, archive);
        QFETCH(bool, existing);
        // Large enough that the cancel comes long before the end.
        QVERIFY(test::runShell(m_dir + QStringLiteral("/src"),
                               QStringLiteral("head -c 150000000 /dev/zero > zeros.bin")));
        // The big archive holds only zeros.bin, made by the console archiver with -dp or by 7zz
        // from src.
        QVERIFY(
            test::runShell(m_dir, archive.endsWith(QLatin1String(".arc"))
                                      ? qEnvironmentVariable("BC_ARC") +
                                            " a big.arc zeros.bin -dp\"$PWD/src\" -y >/dev/null"
                                      : QStringLiteral("cd src && 7zz a -bd ../big.7z zeros.bin "
                                                       ">/dev/null")));
        // Removing the source before the snapshot means `before` holds the archive but not the 150
        // MB file.
        QVERIFY(QFile::remove(m_dir + QStringLiteral("/src/zeros.bin")));
        if (existing)
            QVERIFY(test::writeTree(dest(), {{"keep.txt", "mine"}}));
        // The snapshot covers all of m_dir, so a file left anywhere in it, in out or elsewhere,
        // fails the comparison.
        const Tree before = test::readTree(m_dir);

        // Yes/no questions are answered yes.
        m_prompts->yesNoAnswer = true;
        ProgressDialog *progress = w->findChild<ProgressDialog *>();
        QTimer canceller;
        // Every 5 ms, once the progress window is visible, cancel is requested again until
        // extraction ends.
        connect(&canceller, &QTimer::timeout, this, [progress] {
            if (progress->isVisible())
                progress->cancelOperation();
        });
        canceller.start(5);
        extractFromFileSystem(archive, dest());
        // With a new destination out must not exist afterwards; with an existing one only keep.txt
        // stays.
        QCOMPARE(test::readTree(m_dir), before);
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void hostileArchiveWritesOnlyIntoTheDestination()
    {
        // Entries: a plain file, one climbing with "..", one with an absolute path into m_dir, a
        // link to m_dir and a file written through that link.
        sevenzip::testing::TarBuilder tar;
        tar.addFile(QStringLiteral("good.txt"), "good");
        tar.addFile(QStringLiteral("../evil.txt"), "evil");
        tar.addFile(m_dir + QStringLiteral("/abs.txt"), "evil");
        tar.addSymlink(QStringLiteral("link"), m_dir);
        tar.addFile(QStringLiteral("link/through.txt"), "evil");
        QVERIFY(test::writeTree(m_dir, {{"h.tar", tar.finish()}}));
        const Tree before = test::readTree(m_dir);
        extractFromFileSystem(QStringLiteral("h.tar"), dest());
        // `before` was taken while out did not exist, so after dropping out/ the rest must match
        // exactly: nothing was written outside the destination.
        Tree after = test::readTree(m_dir);
        for (auto it = after.begin(); it != after.end();)
            it = it.key().startsWith(QLatin1String("out/")) ? after.erase(it) : std::next(it);
        QCOMPARE(after, before);
        // The harmful entries do not stop the plain file from arriving.
        QCOMPARE(test::readTree(dest()).value(QStringLiteral("good.txt")), QByteArray("good"));
        // A link that points out of the destination is not made.
        QVERIFY(!QFileInfo(dest() + QStringLiteral("/link")).isSymLink());
    }

    void writeFailureLeavesDestinationAsItWas_data()
    {
        // The reason must reach the user, not only "damaged".
        QTest::addColumn<QString>("archive");
        QTest::newRow("library") << "big.7z";
        QTest::newRow("console") << "big.arc";
    }
    void writeFailureLeavesDestinationAsItWas()
    {
        QFETCH(QString, archive);
        // 3,000,000 random bytes, larger than the 1,000,000-byte limit below once unpacked.
        QVERIFY(test::runShell(m_dir + QStringLiteral("/src"),
                               QStringLiteral("head -c 3000000 /dev/urandom > big.bin")));
        QVERIFY(test::runShell(
            m_dir, archive.endsWith(QLatin1String(".arc"))
                       ? qEnvironmentVariable("BC_ARC") +
                             " a big.arc a.txt big.bin -dp\"$PWD/src\" -y >/dev/null"
                       : QStringLiteral("cd src && 7zz a -bd ../big.7z a.txt big.bin >/dev/null")));
        QVERIFY(test::writeTree(dest(), {{"keep.txt", "mine"}}));
        // Only keep.txt; the failed run must leave neither a partial big.bin nor a.txt.
        const Tree before = test::readTree(dest());

        // No file may grow past 1 MB: the extraction fails while writing, as on a full disk.
        {
            // The limit ends with this block, so the reading and checks after it run without it.
            test::FileSizeLimit limit(1000000);
            QVERIFY(limit.isValid());
            extractFromFileSystem(archive, dest());
        }

        QCOMPARE(test::readTree(dest()), before);
        // The library's reason goes to the message panel, the archiver's to a box.
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        // The console archiver's failure arrives as exactly one error box.
        if (archive.endsWith(QLatin1String(".arc"))) {
            QCOMPARE(m_prompts->errors.size(), 1);
            QVERIFY2(m_prompts->errors.first().contains(QLatin1String("File too large")),
                     qPrintable(m_prompts->errors.first()));
            // A full disk is no damage of the archive.
            QVERIFY2(m_prompts->errors.first().startsWith(QLatin1String("Extraction failed: ")),
                     qPrintable(m_prompts->errors.first()));
            QVERIFY(!m_prompts->errors.first().contains(QLatin1String("damaged")));
        } else {
            // The library's failure shows no box, only the message panel.
            QVERIFY(m_prompts->errors.isEmpty());
            QVERIFY(!panel->isHidden());
            QVERIFY2(panel->text().contains(QLatin1String("Cannot write")),
                     qPrintable(panel->text()));
        }
    }

    // Rows for each engine and each overwrite mode; "query" is answered with overwrite.
    static void engineModeRows()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("mode");
        for (const char *archive : {"h.7z", "h.arc"}) {
            // mode counts 0 to 3 in the order of the names, the values the OverwriteMode switch
            // below reads.
            int mode = 0;
            for (const char *name : {"query", "overwrite", "skip", "rename"}) {
                QTest::newRow(QByteArray(archive + QByteArray(" ") + name).constData())
                    << archive << mode;
                ++mode;
            }
        }
    }

    // Makes `archive` ("*.7z" or "*.arc") of the tree, through 7zz or the console archiver.
    bool makeArchiveOf(const Tree &tree, const QString &archive)
    {
        // One folder per archive, e.g. m_dir/tree-h.7z, so the two engines' rows never share
        // sources.
        const QString folder = m_dir + QStringLiteral("/tree-") + archive;
        if (!test::writeTree(folder, tree))
            return false;
        QStringList tops;
        // tops keeps each first path part once: {"evil/file.txt", "victim.txt"} gives evil and
        // victim.txt, joined as "evil" "victim.txt" with quotes.
        for (auto it = tree.begin(); it != tree.end(); ++it) {
            const QString top = it.key().section(u'/', 0, 0);
            if (!tops.contains(top))
                tops << top;
        }
        const QString names = u'"' + tops.join(QStringLiteral("\" \"")) + u'"';
        // Both branches write the archive into m_dir: the console archiver from there with -dp,
        // 7zz from the folder to its parent.
        if (archive.endsWith(QLatin1String(".arc")))
            return test::runShell(m_dir, qEnvironmentVariable("BC_ARC") + " a " + archive + ' ' +
                                             names + " -dp\"" + folder + "\" -y >/dev/null");
        return test::runShell(folder, "7zz a -bd ../" + archive + ' ' + names + " >/dev/null");
    }

    void destinationLinksAreNeverWrittenThrough_data() { engineModeRows(); }
    void destinationLinksAreNeverWrittenThrough()
    {
        QFETCH(QString, archive);
        QFETCH(int, mode);
        // The archive has a folder evil and a file victim.txt, the names the destination's links
        // take below.
        QVERIFY(makeArchiveOf({{"evil/file.txt", "archive"}, {"victim.txt", "archive"}}, archive));
        // The destination holds links to a folder elsewhere where the archive has a folder
        // and a file.
        const QString sentinel = m_dir + QStringLiteral("/sentinel");
        const Tree sentinelTree{{"keep.txt", "keep"}};
        QVERIFY(test::writeTree(sentinel, sentinelTree));
        QVERIFY(QDir().mkpath(dest()));
        QVERIFY(QFile::link(sentinel, dest() + QStringLiteral("/evil")));
        QVERIFY(QFile::link(sentinel + QStringLiteral("/keep.txt"),
                            dest() + QStringLiteral("/victim.txt")));
        // The query row is answered Overwrite.
        m_resolver.choice = ConflictChoice::Overwrite;
        extractFromFileSystem(archive, dest(), 0, mode);

        // In every mode the folder the links point to keeps exactly its one file.
        QCOMPARE(test::readTree(sentinel), sentinelTree);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        const QFileInfo evil(dest() + QStringLiteral("/evil"));
        const QFileInfo victim(dest() + QStringLiteral("/victim.txt"));
        const Tree files = test::readTree(dest());
        // mode is the overwrite index of the row, 0 to 3.
        switch (OverwriteMode(mode)) {
        case OverwriteMode::Query:
        case OverwriteMode::Overwrite:
            // The links went; a real folder and a file took their places.
            QVERIFY(!evil.isSymLink() && evil.isDir());
            QVERIFY(!victim.isSymLink());
            QCOMPARE(files.value(QStringLiteral("evil/file.txt")), QByteArray("archive"));
            QCOMPARE(files.value(QStringLiteral("victim.txt")), QByteArray("archive"));
            break;
        case OverwriteMode::Skip:
            QVERIFY(evil.isSymLink() && victim.isSymLink());
            break;
        // Rename leaves both links; the archive's versions go to the "(0)" names.
        case OverwriteMode::Rename:
            QVERIFY(evil.isSymLink() && victim.isSymLink());
            QCOMPARE(files.value(QStringLiteral("evil (0)/file.txt")), QByteArray("archive"));
            QCOMPARE(files.value(QStringLiteral("victim (0).txt")), QByteArray("archive"));
            break;
        }
    }

    void linksOfASecondArchiveAreCheckedInTheDestination_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("query") << 0;
        QTest::newRow("overwrite") << 1;
        QTest::newRow("skip") << 2;
        QTest::newRow("rename") << 3;
    }
    void linksOfASecondArchiveAreCheckedInTheDestination()
    {
        QFETCH(int, mode);
        // The user's own link to elsewhere, and a first archive's link to its own folder.
        const QString sentinel = m_dir + QStringLiteral("/sentinel");
        QVERIFY(test::writeTree(sentinel, {{"keep.txt", "keep"}}));
        QVERIFY(QDir().mkpath(dest()));
        // The user's link x points to the sentinel folder.
        QVERIFY(QFile::link(sentinel, dest() + QStringLiteral("/x")));
        sevenzip::testing::TarBuilder first;
        // d points at ".", so once extracted into the destination it points at the destination
        // itself, as checked below.
        first.addSymlink(QStringLiteral("d"), QStringLiteral("."));
        // Harmless in the empty staging folder, out through both links in the destination.
        sevenzip::testing::TarBuilder second;
        second.addFile(QStringLiteral("ok.txt"), "ok");
        // l points at d/x/keep.txt: the staging folder has no d, but in the destination d leads
        // back there and x to the sentinel, so l would reach sentinel/keep.txt.
        second.addSymlink(QStringLiteral("l"), QStringLiteral("d/x/keep.txt"));
        QVERIFY(test::writeTree(m_dir,
                                {{"first.tar", first.finish()}, {"second.tar", second.finish()}}));

        // Each mode is used for both archives.
        extractFromFileSystem(QStringLiteral("first.tar"), dest(), 0, mode);
        QCOMPARE(QFile::symLinkTarget(dest() + QStringLiteral("/d")), dest());
        QVERIFY(m_prompts->errors.isEmpty());
        extractFromFileSystem(QStringLiteral("second.tar"), dest(), 0, mode);
        // l is refused, while ok.txt from the same archive still arrives.
        QVERIFY(!QFileInfo(dest() + QStringLiteral("/l")).isSymLink());
        QCOMPARE(test::readTree(dest()).value(QStringLiteral("ok.txt")), QByteArray("ok"));
        QCOMPARE(test::readTree(sentinel), Tree({{"keep.txt", "keep"}}));
        // The refusal is told, not silent: by the library as it writes (the message panel)
        // or by the merge (a box).
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        // Boxes and panel text are joined, so the check passes whichever of the two told the user.
        const QString told =
            m_prompts->errors.join(u'\n') + u'\n' + (panel->isHidden() ? QString() : panel->text());
        QVERIFY2(told.contains(QLatin1String("link l")), qPrintable(told));
        // At most one box, whether the refusal came from the library or from the merge.
        QVERIFY(m_prompts->errors.size() <= 1);
    }

    void sameNamesWithoutPath_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("prefilled");
        QTest::addColumn<Tree>("expected");
        // Without paths both x.txt meet inside the archive; in every mode the second becomes "x
        // (1).txt".
        const Tree fresh{{"x.txt", "a"}, {"x (1).txt", "b"}};
        // Indexed by mode, 0 to 3, as the rows below pick them.
        const QList<Tree> prefilled{
            {{"x.txt", "a"}, {"x (1).txt", "b"}},                       // query: overwrite
            {{"x.txt", "a"}, {"x (1).txt", "b"}},                       // overwrite
            {{"x.txt", "old"}, {"x (1).txt", "b"}},                     // skip
            {{"x.txt", "old"}, {"x (0).txt", "a"}, {"x (1).txt", "b"}}, // rename
        };
        // 2 engines × 4 modes × empty or prefilled destination = 16 rows.
        for (const char *archive : {"d.7z", "d.arc"}) {
            int mode = 0;
            for (const char *name : {"query", "overwrite", "skip", "rename"}) {
                const QByteArray row = QByteArray(archive) + ' ' + name;
                QTest::newRow((row + " into an empty folder").constData())
                    << archive << mode << false << fresh;
                QTest::newRow((row + " into a folder holding the name").constData())
                    << archive << mode << true << prefilled.at(mode);
                ++mode;
            }
        }
    }
    void sameNamesWithoutPath()
    {
        QFETCH(QString, archive);
        QFETCH(int, mode);
        QFETCH(bool, prefilled);
        QFETCH(Tree, expected);
        QVERIFY(makeArchiveOf({{"a/x.txt", "a"}, {"b/x.txt", "b"}}, archive));
        if (prefilled)
            QVERIFY(test::writeTree(dest(), {{"x.txt", "old"}}));
        m_resolver.choice = ConflictChoice::Overwrite;
        // Path type 1: without paths, so a/ and b/ are dropped.
        extractFromFileSystem(archive, dest(), 1, mode);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        QCOMPARE(test::readTree(dest()), expected);
    }

    void timesAndModesAsSevenZip_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<uint>("umask");
        for (const char *archive : {"t.7z", "t.arc"}) {
            QTest::newRow(QByteArray(archive + QByteArray(" umask 022")).constData())
                << archive << 022u;
            QTest::newRow(QByteArray(archive + QByteArray(" umask 077")).constData())
                << archive << 077u;
        }
    }
    void timesAndModesAsSevenZip()
    {
        QFETCH(QString, archive);
        QFETCH(uint, umask);
        // The sources sit in m_dir/tree-t, so 7zz's ../t.7z lands in m_dir.
        const QString src = m_dir + QStringLiteral("/tree-t");
        QVERIFY(test::writeTree(src, {{"dir/inner/a.txt", "a"}, {"dir/run.sh", "run"}}));
        // Modes 755 for run.sh and 775 for dir, and one fixed UTC time on both files and both
        // folders, are set before packing.
        QVERIFY(
            test::runShell(src, QStringLiteral("chmod 755 dir/run.sh && chmod 775 dir && "
                                               "touch -d '2001-02-03 04:05:06 UTC' dir/inner/a.txt "
                                               "dir/run.sh dir/inner dir && "
                                               "7zz a -bd ../t.7z dir >/dev/null")));
        // The console archive is made from the same tree.
        QVERIFY(test::runShell(m_dir, qEnvironmentVariable("BC_ARC") + " a t.arc dir -dp\"" + src +
                                          "\" -y >/dev/null"));
        // The fetched `umask` hides the function, hence ::umask; it is set for both 7zz's
        // reference extraction and ours and restored before any QVERIFY, which returns early and
        // would leave it set for later tests.
        const mode_t old = ::umask(mode_t(umask));
        // The reference is 7zz's own extraction of t.7z, in m_dir/reference, for both engines'
        // rows.
        const bool referenced =
            test::runShell(m_dir, QStringLiteral("7zz x -bd -oreference t.7z >/dev/null"));
        extractFromFileSystem(archive, dest());
        ::umask(old);
        QVERIFY(referenced);
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));

        const QDateTime stored(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);
        for (const char *path : {"dir/inner/a.txt", "dir/run.sh", "dir/inner", "dir"}) {
            const QFileInfo ours(dest() + u'/' + QLatin1String(path));
            const QFileInfo theirs(m_dir + QStringLiteral("/reference/") + QLatin1String(path));
            QVERIFY2(ours.exists(), path);
            // Each path keeps the stored time, the same as 7zz's result.
            QCOMPARE(ours.lastModified().toUTC(), stored);
            QCOMPARE(ours.lastModified().toUTC(), theirs.lastModified().toUTC());
        }
        // If stat fails, st stays zero and the mode reads 0, which fails the checks below.
        const auto modeOf = [this](const char *path) {
            struct stat st
            {};
            ::stat(QFile::encodeName(dest() + u'/' + QLatin1String(path)).constData(), &st);
            return uint(st.st_mode & 07777);
        };
        // 0755 & ~022 = 0755, 0755 & ~077 = 0700; for dir 0775 gives 0755 or 0700.
        QCOMPARE(modeOf("dir/run.sh"), 0755u & ~umask);
        QCOMPARE(modeOf("dir"), 0775u & ~umask);
        // a.txt's exact mode is not fixed: no umask bit may be set, and the owner must read and
        // write.
        QCOMPARE(modeOf("dir/inner/a.txt") & umask, 0u);
        QCOMPARE(modeOf("dir/inner/a.txt") & 0600u, 0600u);
    }

    void refusedDestinations_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("error");
        // A relative path and a "//" network path are both refused with the same message.
        QTest::newRow("relative") << "relative/out"
                                  << "Set correct drive";
        QTest::newRow("network") << "//server/share/out"
                                 << "Set correct drive";
        QTest::newRow("below a file") << "src/a.txt/out"
                                      << "Folder is read-only or no right";
    }
    void refusedDestinations()
    {
        QFETCH(QString, destination);
        QFETCH(QString, error);
        QVERIFY(test::runShell(m_dir, makeCommand(QStringLiteral("s.7z"))));
        // Only the "below a file" row starts with src/; it is made absolute under m_dir, where
        // src/a.txt is a file.
        if (destination.startsWith(QLatin1String("src/")))
            destination = m_dir + u'/' + destination;
        const Tree before = test::readTree(m_dir);
        extractFromFileSystem(QStringLiteral("s.7z"), destination);
        // Exactly one error, the expected one, and nothing in m_dir changed.
        QCOMPARE(m_prompts->errors, QStringList{error});
        QCOMPARE(test::readTree(m_dir), before);
    }

    void viewCommandsExtractIntoViewFolder_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("verb");
        // 2 engines × 3 commands = 6 rows; verb is the launcher call each command must make.
        for (const char *archive : {"s.7z", "s.arc"}) {
            const QByteArray a(archive);
            QTest::newRow((a + " view").constData()) << archive << "OpenViewFile"
                                                     << "open";
            QTest::newRow((a + " as text").constData()) << archive << "ViewFileAsText"
                                                        << "openInTextEditor";
            QTest::newRow((a + " open with").constData()) << archive << "OpenWith"
                                                          << "openWithChooser";
        }
    }
    void viewCommandsExtractIntoViewFolder()
    {
        QFETCH(QString, archive);
        QFETCH(QString, action);
        QFETCH(QString, verb);
        // Records the launches instead of opening anything.
        platform::RecordingShellLauncher launcher;
        QVERIFY(test::runShell(m_dir, makeCommand(archive)));
        openArchive(archive, QStringLiteral("docs"));
        selectRows({QStringLiteral("readme.md")});
        w->action(action)->trigger();
        // In the view folder the file keeps its docs/ path inside the archive.
        const QString file = viewFolder(w->workingFolder()) + QStringLiteral("/docs/readme.md");
        // Exactly one launch, with the extracted file as its only argument.
        QCOMPARE(launcher.calls, QList<platform::RecordingShellLauncher::Call>({{verb, {file}}}));
        // The file really holds the archive's content.
        QCOMPARE(test::readTree(viewFolder(w->workingFolder())).value("docs/readme.md"),
                 QByteArray("readme text"));
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void nothingSelectedInFileSystemSaysSo()
    {
        w->navigateTo(m_dir);
        // Nothing is selected in the folder listing.
        grid->selectionModel()->clearSelection();
        w->action(QStringLiteral("ExtractArch"))->trigger();
        // The dialog is never shown; the panel says why.
        QVERIFY(!w->findChild<ExtractDialog *>()->isVisible());
        const auto *panel = w->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        QVERIFY(panel && !panel->isHidden());
        QCOMPARE(panel->text(), QStringLiteral("No file selected"));
    }
};

// Generates main(), which builds the application and runs each private slot as a test, with init()
// before and cleanup() after every one.
QTEST_MAIN(TestExtractCommand)
#include "test_extract_command.moc"
