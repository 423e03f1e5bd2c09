// The Delete command as a user gives it: rows selected with the mouse, the Delete key in
// the grid, the question answered.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/engine/jobs/archive_contents.h"
#include "core/settings/strings.h"
#include "gui/app/main_window.h"

#include <QLabel>
#include <QTreeView>
#include <QtTest>

using namespace bc;

class TestDeleteCommand : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::WindowUnderTest> m_ui;
    // Points into m_ui, so it is only valid between init and cleanup.
    MainWindow *m_window = nullptr;
    test::RecordingPrompts *m_prompts = nullptr;
    QTreeView *m_grid = nullptr;
    QString m_dir;

    // In an archive the shown names include "..", as the expected lists below show.
    QStringList shownNames() const { return test::shownRowNames(*m_window); }

    void pressDelete()
    {
        // The grid is given focus so that the Delete key press reaches the grid's own handling.
        m_grid->setFocus();
        QTest::keyClick(m_grid, Qt::Key_Delete);
    }

    // The files an archive holds, read back by 7-Zip or arc (folder entries left out).
    static QStringList filesIn(const QString &archive, const QString &password)
    {
        // Read back with 7zz, or with the program in BC_ARC for .arc files, using the password
        // when one is given.
        const std::optional<QStringList> entries =
            test::archiveEntries(archive, qEnvironmentVariable("BC_ARC"), password);
        if (!entries)
            return {QStringLiteral("(not readable)")};
        QStringList files;
        for (const QString &entry : *entries) {
            // An entry counts as a folder when another entry starts with its name followed by "/".
            // For example, "docs" is dropped because "docs/b.txt" exists. An empty folder has no
            // such entry and is counted as a file.
            const bool folder =
                std::any_of(entries->begin(), entries->end(),
                            [&](const QString &e) { return e.startsWith(entry + u'/'); });
            if (!folder)
                files << entry;
        }
        return files;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        // "docs2" shares the prefix of "docs", so a delete that matched names by prefix would
        // wrongly take docs2/d.txt with it.
        QVERIFY(test::writeTree(m_dir + QStringLiteral("/src"), {{"a.txt", "a"},
                                                                 {"keep.txt", "k"},
                                                                 {"docs/b.txt", "b"},
                                                                 {"docs/deep/c.txt", "c"},
                                                                 {"docs2/d.txt", "d"}}));
        // Started visible, unlike the other window tests, because the failure test checks that the
        // message panel is visible.
        QVERIFY(m_ui->start());
        m_window = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        m_grid = m_ui->grid;
    }
    void cleanup() { m_ui.reset(); }

    void fileSystemViewMovesToTheTrash()
    {
        const QString src = m_dir + QStringLiteral("/src");
        m_window->navigateTo(src);
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {"a.txt", "docs"}));

        // Answering no first shows that the question alone changes nothing on disk.
        m_prompts->yesNoAnswer = false;
        pressDelete();
        // The question gives the number of selected rows, here 2.
        QCOMPARE(m_prompts->yesNoAsked, QStringList{"Delete selected ( 2 )?"});
        QVERIFY(QFileInfo::exists(src + QStringLiteral("/a.txt")));

        m_prompts->yesNoAnswer = true;
        pressDelete();
        QVERIFY(!QFileInfo::exists(src + QStringLiteral("/a.txt")));
        QVERIFY(!QFileInfo::exists(src + QStringLiteral("/docs")));
        // The trash is the one in the test's own home folder. A folder moved there keeps its whole
        // tree, down to docs/deep/c.txt.
        const QString trash = m_ui->filePath(QStringLiteral(".local/share/Trash/files"));
        QVERIFY(QFileInfo(trash + QStringLiteral("/a.txt")).isFile());
        QVERIFY(QFileInfo(trash + QStringLiteral("/docs/deep/c.txt")).isFile());
        QVERIFY(!shownNames().contains(QStringLiteral("a.txt")));
        // docs2 must survive the removal of docs.
        QVERIFY(shownNames().contains(QStringLiteral("docs2")));
        QVERIFY(m_prompts->errors.isEmpty());
    }

    void archiveDeleteRemovesFilesAndFolders_data()
    {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("password");
        QTest::newRow("7z") << "s.7z" << QString();
        QTest::newRow("zip") << "s.zip" << QString();
        QTest::newRow("arc") << "s.arc" << QString();
        QTest::newRow("7z with encrypted names") << "enc.7z"
                                                 << "secret";
    }
    void archiveDeleteRemovesFilesAndFolders()
    {
        QFETCH(QString, archive);
        QFETCH(QString, password);
        const QString path = m_dir + u'/' + archive;
        // .arc archives are built by the program in BC_ARC, and every other format by 7zz run
        // inside src.
        const bool arc = archive.endsWith(QLatin1String(".arc"));
        if (arc) {
            QVERIFY(test::runProgram(m_dir, qEnvironmentVariable("BC_ARC"),
                                     {"a", archive, "a.txt", "keep.txt", "docs", "docs2",
                                      "-dp" + m_dir + "/src", "-y"}));
        } else {
            QStringList args{"a", "-bd", path, "a.txt", "keep.txt", "docs", "docs2"};
            if (!password.isEmpty())
                args << "-p" + password << "-mhe=on";
            QVERIFY(test::runProgram(m_dir + QStringLiteral("/src"), QStringLiteral("7zz"), args));
        }
        // An answer is prepared only for the encrypted case. For the others, any password prompt
        // would be cancelled.
        m_prompts->answer = password.isEmpty() ? std::optional<QString>() : password;
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, archive));
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {"a.txt", "docs"}));
        m_prompts->yesNoAnswer = true;
        pressDelete();
        QCOMPARE(m_prompts->yesNoAsked, QStringList{"Delete selected ( 2 )?"});
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));

        const QStringList expected{"docs2/d.txt", "keep.txt"};
        // Only docs2/d.txt and keep.txt may be left: a.txt and all of docs, including its nested
        // folder, are gone.
        QCOMPARE(filesIn(path, password), expected);
        // The listing shown equals a fresh one: "docs2" is not taken for "docs".
        QCOMPARE(shownNames(), (QStringList{"..", "docs2", "keep.txt"}));
        // The password the archive opened with served the delete; it was asked once.
        QCOMPARE(m_prompts->passwordAsked.size(), password.isEmpty() ? 0 : 1);
    }

    void archiveDeleteThatFailsKeepsTheListing()
    {
        QVERIFY(test::runProgram(m_dir + QStringLiteral("/src"), QStringLiteral("7zz"),
                                 {"a", "-bd", m_dir + "/s.7z", "a.txt", "keep.txt"}));
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, QStringLiteral("s.7z")));
        // The archive is gone under the window's feet: nothing can be deleted from it.
        QVERIFY(QFile::remove(m_dir + QStringLiteral("/s.7z")));
        QVERIFY(test::writeTree(m_dir, {{"s.7z", "not an archive any more"}}));
        QVERIFY(test::selectRowsByName(*m_window, *m_grid, {"a.txt"}));
        m_prompts->yesNoAnswer = true;
        pressDelete();
        // The failed delete leaves the shown listing as it was, including a.txt.
        QCOMPARE(shownNames(), (QStringList{"..", "a.txt", "keep.txt"}));
        // The library's failure is said in the middle of the window.
        const auto *panel = m_window->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->text(), strings().strlFileNoArchive);
    }
};

QTEST_MAIN(TestDeleteCommand)
#include "test_delete_command.moc"
