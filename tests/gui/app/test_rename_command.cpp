// Renaming as a user does it: the focused row, F2 (or the menu), the new name typed into
// the edit over the row, Enter or Escape.
#include "common/grid_selection.h"
#include "common/shell_run.h"
#include "common/tree_fixture.h"
#include "common/window_under_test.h"
#include "core/engine/jobs/archive_contents.h"
#include "core/settings/strings.h"
#include "gui/app/main_window.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QtTest>

using namespace bc;

// Each test writes src/a.txt ("alpha"), src/other.txt ("o") and src/docs/c.txt ("gamma"), then
// starts a shown window at 900 by 600 so the grid rows have room to be clicked.
class TestRenameCommand : public QObject
{
    Q_OBJECT
private:
    // Owns the window; m_window, m_prompts and m_grid point into it and are valid only between
    // init and cleanup.
    std::unique_ptr<test::WindowUnderTest> m_ui;
    MainWindow *m_window = nullptr;
    test::RecordingPrompts *m_prompts = nullptr;
    QTreeView *m_grid = nullptr;
    QString m_dir;

    QStringList shownNames() const { return test::shownRowNames(*m_window); }

    void focusRow(const QString &name)
    {
        // The folder view's row number is used directly as the model row, so the test relies on
        // both keeping the same order.
        const int row = m_window->folderView().rowOfName(name);
        QVERIFY2(row >= 0, qPrintable(name));
        m_grid->setFocus();
        const QRect rect = m_grid->visualRect(m_grid->model()->index(row, 0));
        // A real click on the row's centre moves the current row the way a user's click does,
        // which F2 and the Rename action act on.
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, {}, rect.center());
    }

    // Looked up by object name on every call, so it also finds an editor created after the row was
    // focused.
    QLineEdit *edit() const { return m_window->findChild<QLineEdit *>(QStringLiteral("edRename")); }

    // F2, the whole name typed anew, then the key that ends the edit.
    void renameWithKeys(const QString &newName, Qt::Key end = Qt::Key_Return)
    {
        QTest::keyClick(m_grid, Qt::Key_F2);
        QVERIFY(edit()->isVisible());
        // Ctrl+A selects the whole old name, so the typed text replaces it instead of being added
        // to it.
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), newName);
        QTest::keyClick(edit(), end);
        // Both Return and Escape must close the editor; only their effect on the name differs.
        QVERIFY(!edit()->isVisible());
    }

    // A name ending in ".arc" is built with the BC_ARC archiver in m_dir; any other name, e.g.
    // "s.7z", is built by 7zz run inside src with the absolute path m_dir/s.7z. Either way the
    // archive holds a.txt and docs, and an empty string means the archiver failed.
    QString makeArchive(const QString &name)
    {
        const QString path = m_dir + u'/' + name;
        if (name.endsWith(QLatin1String(".arc"))) {
            if (!test::runProgram(m_dir, qEnvironmentVariable("BC_ARC"),
                                  {"a", name, "a.txt", "docs", "-dp" + m_dir + "/src", "-y"}))
                return {};
        } else if (!test::runProgram(m_dir + QStringLiteral("/src"), QStringLiteral("7zz"),
                                     {"a", "-bd", path, "a.txt", "docs"})) {
            return {};
        }
        return path;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<test::WindowUnderTest>();
        QVERIFY(m_ui->isValid());
        m_dir = m_ui->filePath(QStringLiteral("work"));
        QVERIFY(test::writeTree(m_dir + QStringLiteral("/src"),
                                {{"a.txt", "alpha"}, {"other.txt", "o"}, {"docs/c.txt", "gamma"}}));
        QVERIFY(m_ui->start());
        m_window = m_ui->window.get();
        m_prompts = m_ui->prompts.get();
        m_grid = m_ui->grid;
        m_window->resize(900, 600);
    }
    void cleanup() { m_ui.reset(); }

    void renamesInsideArchives_data()
    {
        // The same rename steps run once for each archive format.
        QTest::addColumn<QString>("archive");
        QTest::newRow("7z") << "s.7z";
        QTest::newRow("arc") << "s.arc";
    }
    void renamesInsideArchives()
    {
        QFETCH(QString, archive);
        const QString path = makeArchive(archive);
        QVERIFY(!path.isEmpty());
        const QString arc = qEnvironmentVariable("BC_ARC");
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, archive));

        focusRow(QStringLiteral("a.txt"));
        renameWithKeys(QStringLiteral("b.txt"));
        // Any error recorded by the prompts is printed with the failure.
        QVERIFY2(m_prompts->errors.isEmpty(), qPrintable(m_prompts->errors.join(u'\n')));
        QVERIFY(shownNames().contains(QStringLiteral("b.txt")));
        QVERIFY(!shownNames().contains(QStringLiteral("a.txt")));

        // In a subfolder the file stays in it.
        focusRow(QStringLiteral("docs"));
        // Return on a folder row enters it; QTRY_VERIFY polls because the subfolder's rows may
        // appear only after the key returns.
        QTest::keyClick(m_grid, Qt::Key_Return);
        QTRY_VERIFY(shownNames().contains(QStringLiteral("c.txt")));
        focusRow(QStringLiteral("c.txt"));
        renameWithKeys(QStringLiteral("e.txt"));
        QVERIFY(shownNames().contains(QStringLiteral("e.txt")));

        // The entries are read back from the archive file itself, so the check does not depend on
        // what the window shows.
        const std::optional<QStringList> entries = test::archiveEntries(path, arc);
        QVERIFY(entries);
        // Full paths are checked, so "docs/e.txt" proves the renamed file stayed in its folder.
        QVERIFY2(entries->contains(QStringLiteral("b.txt")) &&
                     entries->contains(QStringLiteral("docs/e.txt")) &&
                     !entries->contains(QStringLiteral("a.txt")) &&
                     !entries->contains(QStringLiteral("docs/c.txt")),
                 qPrintable(entries->join(u' ')));
    }

    // Builds s.7z and hashes it before any rename.
    void sameNameInOtherCaseOrEscapeChangesNothing()
    {
        const QString path = makeArchive(QStringLiteral("s.7z"));
        QVERIFY(!path.isEmpty());
        const QByteArray before = test::fileHash(path);
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, QStringLiteral("s.7z")));
        focusRow(QStringLiteral("a.txt"));
        // A name differing only in letter case, ended with Return, must leave the archive
        // unchanged.
        renameWithKeys(QStringLiteral("A.TXT"));
        focusRow(QStringLiteral("a.txt"));
        // Escape discards the typed name z.txt.
        renameWithKeys(QStringLiteral("z.txt"), Qt::Key_Escape);
        // Equal hashes show that neither rename touched the archive's bytes.
        QCOMPARE(test::fileHash(path), before);
        QVERIFY(shownNames().contains(QStringLiteral("a.txt")));
    }

    // On a folder row, F2 opens no editor; the message panel states the reason.
    void folderRowsAreNotRenamed()
    {
        QVERIFY(!makeArchive(QStringLiteral("s.7z")).isEmpty());
        QVERIFY(test::openArchiveByName(*m_window, *m_grid, m_dir, QStringLiteral("s.7z")));
        focusRow(QStringLiteral("docs"));
        QTest::keyClick(m_grid, Qt::Key_F2);
        QVERIFY(!edit()->isVisible());
        const auto *panel = m_window->findChild<QLabel *>(QStringLiteral("pnlMsg"));
        QVERIFY(panel && panel->isVisible());
        QCOMPARE(panel->text(), strings().strlNoRenameFolder);
    }

    // On disk the menu command renames; another file of the new name is replaced only
    // after the user agreed.
    void renamesOnDiskAskingBeforeReplacing()
    {
        const QString src = m_dir + QStringLiteral("/src");
        // This test works in a plain folder on disk, not inside an archive.
        m_window->navigateTo(src);
        focusRow(QStringLiteral("a.txt"));
        m_window->action(QStringLiteral("Rename"))->trigger();
        QVERIFY(edit()->isVisible());
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), QStringLiteral("other.txt"));
        // The recorded prompt will answer No when asked whether to replace other.txt.
        m_prompts->yesNoAnswer = false;
        // Keypad Enter also ends the edit.
        QTest::keyClick(edit(), Qt::Key_Enter, Qt::KeypadModifier);
        // Exactly one question is asked; after the No, other.txt keeps its content "o" and a.txt
        // is still there.
        QCOMPARE(m_prompts->yesNoAsked.size(), 1);
        QCOMPARE(test::readTree(src).value("other.txt"), QByteArray("o"));
        QVERIFY(QFileInfo::exists(src + QStringLiteral("/a.txt")));

        focusRow(QStringLiteral("a.txt"));
        m_window->action(QStringLiteral("Rename"))->trigger();
        QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit(), QStringLiteral("b.txt"));
        QTest::keyClick(edit(), Qt::Key_Return);
        // After the rename, b.txt holds "alpha", so the content moved along with the name.
        QCOMPARE(test::readTree(src).value("b.txt"), QByteArray("alpha"));
        QVERIFY(shownNames().contains(QStringLiteral("b.txt")));
    }
};

QTEST_MAIN(TestRenameCommand)
#include "test_rename_command.moc"
