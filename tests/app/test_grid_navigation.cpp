/*
 * Drives the main archive window as a user would, through real mouse clicks, key presses and
 * actions on its grid, history box, mask panel and folder tree, and checks where it navigates and
 * what it selects. Each test gets a fresh isolated directory and fresh forms from init, and
 * cleanup destroys both, so no test sees another's folders, history or selection. Helpers read row
 * names from the window's view and find row rectangles after letting the grid lay itself out, so
 * clicks land on the intended row.
 */
#include "../platform/recording_shell_launcher.h"
#include "app/app_forms.h"
#include "app/main_window.h"

#include "../common/isolated_environment.h"
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>

#include <QtTest>

using namespace bc;

namespace {

// Creates an empty file, or one of the given size; a QVERIFY failure here returns only from this
// helper, not from the calling test.
void touch(const QString &path, qint64 size = 0)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    if (size > 0)
        QVERIFY(f.resize(size));
}

} // namespace

class TestGridNavigation : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<test::IsolatedEnvironment> m_dir;
    TfrmMainArch *w = nullptr;
    QTreeView *grid = nullptr;

    QString root() const { return m_dir->path(); }
    // The path box "ed" holds the current location, so most tests check navigation through its
    // text.
    QString edText() const { return w->findChild<QLineEdit *>(QStringLiteral("ed"))->text(); }

    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < w->view.rowCount(); ++i)
            names << w->view.row(i)->Name;
        return names;
    }

    QStringList selectedNames() const
    {
        QStringList names;
        for (PFilesFlat r : w->selectedRows())
            names << r->Name;
        // Sorted so comparisons ignore selection order; with default ordering upper case comes
        // first, hence "B.TXT" before "a.txt".
        names.sort();
        return names;
    }

    QRect rowRect(const QString &name) const
    {
        const int row = w->view.rowOfName(name);
        // Events are processed before asking for the rectangle so the grid has laid out the row
        // and the click lands on it.
        QCoreApplication::processEvents(); // views lay their rows out lazily
        return grid->visualRect(grid->model()->index(row, 0));
    }

    // A real double-click: press and release, then the second press as a double-click.
    void doubleClick(const QString &name)
    {
        const QPoint at = rowRect(name).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }

    void selectOnly(const QString &name)
    {
        // Focus is given first so later key clicks on the grid reach it.
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowRect(name).center());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
        // The C locale is set before the forms are created so texts and sorting do not depend on
        // the machine's language.
        qputenv("LC_ALL", "C");
        createForms();
        w = forms().frmMainArch;
        grid = w->findChild<QTreeView *>(QStringLiteral("grid"));
        w->resize(900, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanup()
    {
        destroyForms();
        w = nullptr;
        m_dir.reset();
    }

    void eleventhMoveDropsTheOldestStep()
    {
        // Twelve folders d0..d11 and twelve moves; the history keeps only 10 steps, so the oldest
        // is dropped.
        for (int i = 0; i <= 11; ++i)
            QVERIFY(QDir(root()).mkdir(QStringLiteral("d%1").arg(i)));
        w->navigateTo(root() + QStringLiteral("/d0"));
        for (int i = 1; i <= 11; ++i)
            w->navigateTo(root() + QStringLiteral("/d%1").arg(i));
        QCOMPARE(w->history.count(), 10);
        auto *back = w->findChild<QToolButton *>(QStringLiteral("btnBackStep"));
        QVERIFY(back->isEnabled());
        QStringList visited;
        // Stepping back until the button disables visits d10 down to d1, ten steps, after which
        // the history box is disabled too.
        while (back->isEnabled()) {
            QTest::mouseClick(back, Qt::LeftButton);
            visited << edText().section(u'/', -1);
        }
        QCOMPARE(visited.size(), 10);
        QCOMPARE(visited.first(), QStringLiteral("d10"));
        QCOMPARE(visited.last(), QStringLiteral("d1"));
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("cbHistory"))->isEnabled());
    }

    void choosingHistoryItemTwoLeavesTwoSteps()
    {
        for (int i = 0; i < 6; ++i)
            QVERIFY(QDir(root()).mkdir(QStringLiteral("d%1").arg(i)));
        for (int i = 0; i < 6; ++i)
            w->navigateTo(root() + QStringLiteral("/d%1").arg(i));
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbHistory"));
        QCOMPARE(combo->count(), w->history.count());
        const QString third = combo->itemText(2);
        // Choosing entry 2 moves to that entry's path and leaves two steps in both the history and
        // the box.
        w->cbHistorySelect(2);
        QCOMPARE(edText(), third);
        QCOMPARE(w->history.count(), 2);
        QCOMPARE(combo->count(), 2);
    }

    void doubleClickAndBackspaceMove()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("top/sub")));
        touch(root() + QStringLiteral("/top/sub/inner.txt"));
        w->navigateTo(root() + QStringLiteral("/top"));

        // Double-clicking a folder enters it; Backspace goes up; ".." and Return on a folder do
        // the same through the grid.
        doubleClick(QStringLiteral("sub"));
        QCOMPARE(edText(), root() + QStringLiteral("/top/sub"));
        QVERIFY(rowNames().contains(QStringLiteral("inner.txt")));

        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(edText(), root() + QStringLiteral("/top"));

        selectOnly(QStringLiteral(".."));
        doubleClick(QStringLiteral(".."));
        QCOMPARE(edText(), root());

        selectOnly(QStringLiteral("top"));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(edText(), root() + QStringLiteral("/top"));
    }

    void maskSelectsFilesOnly()
    {
        // mkpath makes x.txt a folder, so the mask must skip it even though its name matches.
        QVERIFY(QDir(root()).mkpath(QStringLiteral("m/x.txt")));
        for (const char *name : {"a.txt", "B.TXT", "c.md"})
            touch(root() + QStringLiteral("/m/") + QLatin1String(name));
        w->navigateTo(root() + QStringLiteral("/m"));
        selectOnly(QStringLiteral("c.md"));

        // Keypad plus opens the mask panel with "*.*"; Return applies the mask, closes the panel
        // and adds matches to the selection.
        QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
        auto *panel = w->findChild<QFrame *>(QStringLiteral("pnlMask"));
        auto *mask = w->findChild<QLineEdit *>(QStringLiteral("edMask"));
        QVERIFY(panel->isVisible());
        QCOMPARE(mask->text(), QStringLiteral("*.*"));
        mask->setText(QStringLiteral("*.txt"));
        QTest::keyClick(mask, Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        // Rows selected before stay selected; the folder x.txt never is.
        QCOMPARE(selectedNames(), (QStringList{"B.TXT", "a.txt", "c.md"}));
    }

    void selectionCommandsSkipOnlyTheParentRow()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("s/dir")));
        touch(root() + QStringLiteral("/s/f1"));
        w->navigateTo(root() + QStringLiteral("/s"));
        // Ctrl+A selects everything except "..", keypad minus clears, and keypad asterisk inverts:
        // with only f1 selected, dir becomes the selection.
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedNames(), (QStringList{"dir", "f1"}));
        QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(selectedNames().isEmpty());
        selectOnly(QStringLiteral("f1"));
        QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(selectedNames(), QStringList{"dir"});

        // The root has no ".." row: select all takes every row.
        w->navigateTo(QStringLiteral("/"));
        QVERIFY(!rowNames().contains(QStringLiteral("..")));
        w->action(QStringLiteral("SelectAll"))->trigger();
        QCOMPARE(w->selectedRows().size(), w->view.rowCount());
    }

    void clickInsideMultiSelectionKeepsOneRow()
    {
        QVERIFY(QDir(root()).mkdir(QStringLiteral("five")));
        for (int i = 1; i <= 5; ++i)
            touch(root() + QStringLiteral("/five/f%1").arg(i));
        w->navigateTo(root() + QStringLiteral("/five"));
        w->SelectAllExecute();
        QCOMPARE(w->selectedRows().size(), 5);
        // Pressing inside a multi-selection keeps all five rows so they can be dragged; only the
        // release narrows the selection to the clicked row.
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, rowRect("f3").center());
        QCOMPARE(w->selectedRows().size(), 5); // still draggable as a whole
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, rowRect("f3").center());
        QCOMPARE(selectedNames(), QStringList{"f3"});
    }

    void headerClickResortsArchiveInPlace()
    {
        w->archive.startListing();
        const qint32 top = w->archive.FindOrAddFolder(QStringLiteral("top"), {});
        // Sizes above the 32-bit range check that sorting compares full 64-bit sizes; rootfile
        // lies in the archive root and must not appear in "top".
        w->archive.AddArchiveFile(top, QStringLiteral("small"), {}, 3000000000LL);
        w->archive.AddArchiveFile(top, QStringLiteral("big"), {}, 5000000000LL);
        w->archive.AddArchiveFile(0, QStringLiteral("rootfile"), {}, 1);
        w->fMode = false;
        w->fArc = false;
        w->findChild<QLineEdit *>(QStringLiteral("ed"))->setText(QStringLiteral("top"));
        w->FillView(QStringLiteral("top"), false, -1, -1);
        // The first click on the size column sorts descending; ".." stays first and the location
        // is unchanged.
        w->gridHeaderClick(1); // size, descending first
        QCOMPARE(rowNames(), (QStringList{"..", "big", "small"}));
        QCOMPARE(edText(), QStringLiteral("top"));
        QCOMPARE(grid->header()->sortIndicatorSection(), 1);
        QCOMPARE(grid->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        w->gridHeaderClick(1);
        QCOMPARE(rowNames(), (QStringList{"..", "small", "big"}));

        // ".." at the archive root leaves the archive.
        w->findChild<QLineEdit *>(QStringLiteral("ed"))->setText(QString());
        w->FillView(QString(), false, -1, -1);
        selectOnly(QStringLiteral(".."));
        w->gridDblClick();
        QVERIFY(w->fMode);
    }

    void viewCommandsGoThroughTheShell()
    {
        // The recording launcher captures each shell request as a name with its arguments instead
        // of opening anything.
        platform::RecordingShellLauncher shell;
        QVERIFY(QDir(root()).mkdir(QStringLiteral("v")));
        touch(root() + QStringLiteral("/v/doc.txt"));
        w->navigateTo(root() + QStringLiteral("/v"));
        selectOnly(QStringLiteral("doc.txt"));
        const QString path = root() + QStringLiteral("/v/doc.txt");
        w->action(QStringLiteral("OpenViewFile"))->trigger();
        w->action(QStringLiteral("OpenWith"))->trigger();
        w->action(QStringLiteral("ViewFileAsText"))->trigger();
        // Double-clicking a file ends as a plain "open" of the file, after the three explicit view
        // actions.
        w->gridDblClick();
        using Call = platform::RecordingShellLauncher::Call;
        QCOMPARE(shell.calls, (QList<Call>{{"edit", {path}},
                                           {"openWithChooser", {path}},
                                           {"openInTextEditor", {path}},
                                           {"open", {path}}}));
    }

    void contextMenuFollowsSelection()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("c/dir")));
        touch(root() + QStringLiteral("/c/file"));
        w->navigateTo(root() + QStringLiteral("/c"));
        auto visible = [this](const char *name) {
            return w->findChild<QAction *>(QLatin1String(name))->isVisible();
        };
        selectOnly(QStringLiteral("file"));
        // The signal is emitted directly so the menu's visibility rules run without a real right
        // click; the menu is hidden after each check.
        emit grid->customContextMenuRequested(rowRect("file").center());
        QVERIFY(visible("pmViewFile") && visible("pmOpenWith") && visible("pmOpenSingleArch"));
        QVERIFY(!visible("pmCopy") && !visible("pmReturnToFS"));
        auto *menu = w->findChild<QMenu *>(QStringLiteral("pmGrid"));
        menu->hide();
        selectOnly(QStringLiteral("dir"));
        emit grid->customContextMenuRequested(rowRect("dir").center());
        QVERIFY(!visible("pmViewFile") && !visible("pmOpenWith"));
        menu->hide();
    }

    void folderTreeNavigatesFromDrivesOnly()
    {
        auto *vt = w->findChild<QTreeView *>(QStringLiteral("vt"));
        vt->show();
        QCoreApplication::processEvents();
        QAbstractItemModel *m = vt->model();
        // Four top rows, the third named "Computer"; clicking it does not navigate, while its
        // first child, the root drive, goes to "/".
        QCOMPARE(m->rowCount(), 4);
        const QModelIndex computer = m->index(2, 0);
        QCOMPARE(computer.data().toString(), QStringLiteral("Computer"));
        const QString before = edText();
        QTest::mouseClick(vt->viewport(), Qt::LeftButton, {}, vt->visualRect(computer).center());
        QCOMPARE(edText(), before);
        vt->expand(computer);
        const QModelIndex rootDrive = m->index(0, 0, computer);
        QVERIFY(rootDrive.isValid());
        QCoreApplication::processEvents();
        QTest::mouseClick(vt->viewport(), Qt::LeftButton, {}, vt->visualRect(rootDrive).center());
        QCOMPARE(edText(), QStringLiteral("/"));
        // The drive click is the only move made, so history holds exactly one step.
        QCOMPARE(w->history.count(), 1);
    }

    void vanishedFolderGivesEmptyView()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("gone/x")));
        w->navigateTo(root() + QStringLiteral("/gone"));
        QVERIFY(QDir(root() + QStringLiteral("/gone")).removeRecursively());
        // Refilling a folder that no longer exists gives no rows; Backspace must then do nothing
        // harmful.
        w->FillView(edText(), true, -1, -1);
        QCOMPARE(w->view.rowCount(), 0);
        QTest::keyClick(grid, Qt::Key_Backspace); // nothing to go up to, nothing breaks
        // The back step returns to the window's current directory, which lists rows again.
        w->btnBackStepClick();
        QCOMPARE(edText(), w->fDirectory);
        QVERIFY(w->view.rowCount() > 0);
    }
};

QTEST_MAIN(TestGridNavigation)
#include "test_grid_navigation.moc"
