/*
 * Drives the main window the way a user does, with clicks and key presses on its grid, header,
 * folder tree, history controls and folder drop-down, and checks where navigation lands and which
 * rows end up selected. Before each test function, init creates a fresh isolated environment and a
 * new, shown 900x600 window. After it, cleanup deletes that window before dropping the
 * environment, so nothing carries over between tests. The helpers read the current folder from the
 * line edit named "ed" and the row names from the window's folder view. They sort the selected
 * names, so selection order never matters. Rows are found through the grid's visual rectangles,
 * which are only valid once pending events have run.
 */
#include "common/recording_shell_launcher.h"
#include "gui/app/main_window.h"

#include "common/grid_selection.h"
#include "common/shell_run.h"

#include "common/isolated_environment.h"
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

// Creates the file, emptying it if it exists, because WriteOnly truncates. A positive size then
// grows it to that many bytes, so sort tests get distinct sizes without writing any data. A failed
// QVERIFY returns from this helper only; the test is marked failed and its caller goes on.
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
    // Created anew in init and released in cleanup only after the window has been deleted.
    std::unique_ptr<test::IsolatedEnvironment> m_dir;
    // Owned by the test: built in init and deleted in cleanup.
    MainWindow *w = nullptr;
    // Looked up by object name from each new window; the window owns it.
    QTreeView *grid = nullptr;

    QString root() const { return m_dir->path(); }
    QString edText() const { return w->findChild<QLineEdit *>(QStringLiteral("ed"))->text(); }

    // Names in the grid's current display order, so the ".." row appears when present and the list
    // follows the active sort.
    QStringList rowNames() const
    {
        QStringList names;
        for (int i = 0; i < w->folderView().rowCount(); ++i)
            names << w->folderView().row(i)->name;
        return names;
    }

    // Sorted case-sensitively, so upper case comes before lower case: "B.TXT" sorts ahead of
    // "a.txt", as the mask test expects.
    QStringList selectedNames() const
    {
        QStringList names;
        for (ViewRow *r : w->selectedRows())
            names << r->name;
        names.sort();
        return names;
    }

    // The folder view's row number is used directly as the grid model's row, so the two are
    // expected to share row order.
    QRect rowRect(const QString &name) const
    {
        const int row = w->folderView().rowOfName(name);
        QCoreApplication::processEvents(); // views lay their rows out lazily
        return grid->visualRect(grid->model()->index(row, 0));
    }

    // A failed double-click is reported by QVERIFY and ends this helper; the calling test then
    // goes on.
    void doubleClick(const QString &name) { QVERIFY(test::doubleClickRow(*w, *grid, name)); }

    // A click on the middle of a header section, where a user clicks.
    void clickHeader(int section)
    {
        QHeaderView *header = grid->header();
        // Both coordinates are in the header viewport's own frame, and sectionViewportPosition
        // already allows for horizontal scrolling. For example, a section starting at 200 and 100
        // wide gives x = 250.
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }

    // A click with no modifiers replaces the whole selection with this one row. Focusing the grid
    // first makes later key clicks go to it.
    void selectOnly(const QString &name)
    {
        grid->setFocus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, rowRect(name).center());
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<test::IsolatedEnvironment>();
        QVERIFY(m_dir->isValid());
        qputenv("LC_ALL", "C");
        w = new MainWindow();
        grid = w->findChild<QTreeView *>(QStringLiteral("grid"));
        // A fixed size keeps the row and header positions the same from run to run.
        w->resize(900, 600);
        w->show();
        // Mouse clicks sent before the window is exposed could miss widgets that are not yet
        // mapped.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

    void cleanup()
    {
        delete w;
        w = nullptr;
        m_dir.reset();
    }

    // Twelve folders d0..d11 give one starting visit and eleven moves. The back history keeps ten,
    // so the step to d0 is the one dropped.
    void eleventhMoveDropsTheOldestStep()
    {
        for (int i = 0; i <= 11; ++i)
            QVERIFY(QDir(root()).mkdir(QStringLiteral("d%1").arg(i)));
        w->navigateTo(root() + QStringLiteral("/d0"));
        for (int i = 1; i <= 11; ++i)
            w->navigateTo(root() + QStringLiteral("/d%1").arg(i));
        // Ten remain after eleven moves, which shows the limit.
        QCOMPARE(w->backHistory().count(), 10);
        auto *back = w->findChild<QToolButton *>(QStringLiteral("btnBackStep"));
        QVERIFY(back->isEnabled());
        QStringList visited;
        // Each click moves one step back until the button disables itself; with ten steps, that is
        // ten clicks.
        while (back->isEnabled()) {
            QTest::mouseClick(back, Qt::LeftButton);
            // Keeps only the last path component, for example ".../d10" becomes "d10".
            visited << edText().section(u'/', -1);
        }
        QCOMPARE(visited.size(), 10);
        // The newest step, d10, comes first and the oldest kept step, d1, comes last.
        QCOMPARE(visited.first(), QStringLiteral("d10"));
        QCOMPARE(visited.last(), QStringLiteral("d1"));
        // Once the back history is empty, the history combo is disabled too.
        QVERIFY(!w->findChild<QComboBox *>(QStringLiteral("cbHistory"))->isEnabled());
    }

    // Six visits give a back history that the combo mirrors entry for entry. Choosing the entry at
    // index 2 goes to that folder and leaves two entries in both the history and the combo.
    void choosingHistoryItemTwoLeavesTwoSteps()
    {
        for (int i = 0; i < 6; ++i)
            QVERIFY(QDir(root()).mkdir(QStringLiteral("d%1").arg(i)));
        for (int i = 0; i < 6; ++i)
            w->navigateTo(root() + QStringLiteral("/d%1").arg(i));
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cbHistory"));
        QCOMPARE(combo->count(), w->backHistory().count());
        const QString third = combo->itemText(2);
        w->goToHistoryItem(2);
        QCOMPARE(edText(), third);
        QCOMPARE(w->backHistory().count(), 2);
        QCOMPARE(combo->count(), 2);
    }

    // Covers four ways to move: double-click a folder to enter it, Backspace to go to the parent,
    // double-click ".." to go up, and Return on a selected folder to open it.
    void doubleClickAndBackspaceMove()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("top/sub")));
        touch(root() + QStringLiteral("/top/sub/inner.txt"));
        w->navigateTo(root() + QStringLiteral("/top"));

        doubleClick(QStringLiteral("sub"));
        QCOMPARE(edText(), root() + QStringLiteral("/top/sub"));
        QVERIFY(rowNames().contains(QStringLiteral("inner.txt")));

        // Backspace goes up one level from top/sub to top.
        QTest::keyClick(grid, Qt::Key_Backspace);
        QCOMPARE(edText(), root() + QStringLiteral("/top"));

        selectOnly(QStringLiteral(".."));
        doubleClick(QStringLiteral(".."));
        QCOMPARE(edText(), root());

        selectOnly(QStringLiteral("top"));
        // Return on a selected folder opens it.
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(edText(), root() + QStringLiteral("/top"));
    }

    // mkpath makes x.txt a folder, so the mask also matches a folder name, and that folder must
    // stay unselected.
    void maskSelectsFilesOnly()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("m/x.txt")));
        for (const char *name : {"a.txt", "B.TXT", "c.md"})
            touch(root() + QStringLiteral("/m/") + QLatin1String(name));
        w->navigateTo(root() + QStringLiteral("/m"));
        selectOnly(QStringLiteral("c.md"));

        // Keypad plus opens the mask panel with "*.*" filled in.
        QTest::keyClick(grid, Qt::Key_Plus, Qt::KeypadModifier);
        auto *panel = w->findChild<QFrame *>(QStringLiteral("pnlMask"));
        auto *mask = w->findChild<QLineEdit *>(QStringLiteral("edMask"));
        QVERIFY(panel->isVisible());
        QCOMPARE(mask->text(), QStringLiteral("*.*"));
        mask->setText(QStringLiteral("*.txt"));
        // Return applies the mask and hides the panel. "B.TXT" ends up selected under "*.txt", so
        // the match ignores case.
        QTest::keyClick(mask, Qt::Key_Return);
        QVERIFY(!panel->isVisible());
        // Rows selected before stay selected; the folder x.txt never is.
        QCOMPARE(selectedNames(), (QStringList{"B.TXT", "a.txt", "c.md"}));
    }

    // Select all, clear and invert all leave the ".." row out. Ctrl+A takes "dir" and "f1", and
    // keypad minus clears the selection.
    void selectionCommandsSkipOnlyTheParentRow()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("s/dir")));
        touch(root() + QStringLiteral("/s/f1"));
        w->navigateTo(root() + QStringLiteral("/s"));
        QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedNames(), (QStringList{"dir", "f1"}));
        QTest::keyClick(grid, Qt::Key_Minus, Qt::KeypadModifier);
        QVERIFY(selectedNames().isEmpty());
        selectOnly(QStringLiteral("f1"));
        // Keypad asterisk inverts the selection: with only f1 selected, only dir is left selected.
        QTest::keyClick(grid, Qt::Key_Asterisk, Qt::KeypadModifier);
        QCOMPARE(selectedNames(), QStringList{"dir"});

        // The root has no ".." row: select all takes every row.
        w->navigateTo(QStringLiteral("/"));
        QVERIFY(!rowNames().contains(QStringLiteral("..")));
        w->action(QStringLiteral("SelectAll"))->trigger();
        // Without a ".." row, the selection count equals the row count.
        QCOMPARE(w->selectedRows().size(), w->folderView().rowCount());
    }

    // Pressing inside a five-row selection keeps all five selected until release; the release then
    // narrows the selection to the row pressed.
    void clickInsideMultiSelectionKeepsOneRow()
    {
        QVERIFY(QDir(root()).mkdir(QStringLiteral("five")));
        for (int i = 1; i <= 5; ++i)
            touch(root() + QStringLiteral("/five/f%1").arg(i));
        w->navigateTo(root() + QStringLiteral("/five"));
        w->selectAllRows();
        QCOMPARE(w->selectedRows().size(), 5);
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, rowRect("f3").center());
        QCOMPARE(w->selectedRows().size(), 5); // still draggable as a whole
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, rowRect("f3").center());
        QCOMPARE(selectedNames(), QStringList{"f3"});
    }

    // The archive holds top/small (3000 bytes), top/big (5000 bytes) and rootfile (1 byte), so
    // sorting by size gives a known order inside "top".
    void headerClickResortsArchiveInPlace()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("src/top")));
        touch(root() + QStringLiteral("/src/top/small"), 3000);
        touch(root() + QStringLiteral("/src/top/big"), 5000);
        touch(root() + QStringLiteral("/src/rootfile"), 1);
        // Run from inside src with the output path "../sizes.7z", so the archive is written to the
        // environment root, where openArchiveByName looks for it.
        QVERIFY(test::runProgram(root() + QStringLiteral("/src"), QStringLiteral("7zz"),
                                 {"a", "-bd", "../sizes.7z", "top", "rootfile"}));
        QVERIFY(test::openArchiveByName(*w, *grid, root(), QStringLiteral("sizes.7z")));
        doubleClick(QStringLiteral("top"));
        // Inside an archive, the edit shows the path within the archive rather than a file-system
        // path.
        QCOMPARE(edText(), QStringLiteral("top"));
        clickHeader(1); // size, descending first
        // ".." stays first and the files follow descending by size: big (5000) before small
        // (3000). The archive path is unchanged.
        QCOMPARE(rowNames(), (QStringList{"..", "big", "small"}));
        QCOMPARE(edText(), QStringLiteral("top"));
        QCOMPARE(grid->header()->sortIndicatorSection(), 1);
        QCOMPARE(grid->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(1);
        // A second click on the same column reverses the order to ascending.
        QCOMPARE(rowNames(), (QStringList{"..", "small", "big"}));

        // ".." at the archive root leaves the archive.
        doubleClick(QStringLiteral(".."));
        // An empty path means the archive's own root.
        QCOMPARE(edText(), QString());
        selectOnly(QStringLiteral(".."));
        w->openCurrentRow();
        QVERIFY(w->isFileSystemView());
    }

    // Every row keeps ".." on top, and the folder "dir" sorts among the files by the column's
    // value. For example, under Size descending the order is b.txt (30), c.dat (20), a.zip (10),
    // then dir. Under Modified descending, dir comes first because it was just created, ahead of
    // a.zip (2024), c.dat (2022) and b.txt (2020).
    void headerClicksSortByTheirColumn_data()
    {
        QTest::addColumn<int>("section");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<int>("firstOrder");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<int>("secondOrder");
        // Sort orders are stored as int, matching the int columns, and are compared as int in the
        // test.
        const int up = Qt::AscendingOrder;
        const int down = Qt::DescendingOrder;
        // The first click on Size or Modified sorts descending, on Name or Type ascending;
        // Name starts out ascending, so its first click turns it round.
        QTest::newRow("name") << 0 << QStringList{"..", "c.dat", "b.txt", "a.zip", "dir"} << down
                              << QStringList{"..", "dir", "a.zip", "b.txt", "c.dat"} << up;
        QTest::newRow("size") << 1 << QStringList{"..", "b.txt", "c.dat", "a.zip", "dir"} << down
                              << QStringList{"..", "dir", "a.zip", "c.dat", "b.txt"} << up;
        QTest::newRow("type") << 2 << QStringList{"..", "dir", "c.dat", "b.txt", "a.zip"} << up
                              << QStringList{"..", "a.zip", "b.txt", "c.dat", "dir"} << down;
        QTest::newRow("modified") << 3 << QStringList{"..", "dir", "a.zip", "c.dat", "b.txt"}
                                  << down << QStringList{"..", "b.txt", "c.dat", "a.zip", "dir"}
                                  << up;
    }
    void headerClicksSortByTheirColumn()
    {
        QFETCH(int, section);
        QFETCH(QStringList, first);
        QFETCH(int, firstOrder);
        QFETCH(QStringList, second);
        QFETCH(int, secondOrder);
        const QString folder = root() + QStringLiteral("/h");
        QVERIFY(QDir(root()).mkpath(QStringLiteral("h/dir")));
        // Each file has its own size, extension and year, so Name, Size, Type and Modified each
        // give a different order.
        const struct
        {
            const char *name;
            qint64 size;
            int year;
        } files[] = {{"a.zip", 10, 2024}, {"b.txt", 30, 2020}, {"c.dat", 20, 2022}};
        for (const auto &f : files) {
            const QString path = folder + u'/' + QLatin1String(f.name);
            touch(path, f.size);
            // setFileTime needs an open file, so each file is opened again after touch. The
            // modification time is set to noon on June 1 of the given year.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QDateTime(QDate(f.year, 6, 1), QTime(12, 0)),
                                     QFileDevice::FileModificationTime));
        }
        w->navigateTo(folder);
        // Selecting b.txt first lets the test check that the selection follows its row through
        // each re-sort.
        selectOnly(QStringLiteral("b.txt"));

        clickHeader(section);
        QCOMPARE(rowNames(), first);
        QCOMPARE(grid->header()->sortIndicatorSection(), section);
        QCOMPARE(int(grid->header()->sortIndicatorOrder()), firstOrder);
        QCOMPARE(selectedNames(), QStringList{"b.txt"}); // the selection moves with its row
        QCOMPARE(edText(), folder);

        clickHeader(section);
        QCOMPARE(rowNames(), second);
        QCOMPARE(grid->header()->sortIndicatorSection(), section);
        QCOMPARE(int(grid->header()->sortIndicatorOrder()), secondOrder);
    }

    // Return and keypad Enter open the selected folder; with Ctrl held, neither does, and the
    // folder stays "/k".
    void enterKeysOpenTheSelectedFolder_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+keypad Enter")
            << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << false;
    }
    void enterKeysOpenTheSelectedFolder()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        QVERIFY(QDir(root()).mkpath(QStringLiteral("k/sub")));
        w->navigateTo(root() + QStringLiteral("/k"));
        selectOnly(QStringLiteral("sub"));
        // Key and modifiers travel as int through the data table and are cast back here.
        QTest::keyClick(grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edText(), root() + (opens ? QStringLiteral("/k/sub") : QStringLiteral("/k")));
    }

    // Each view command reaches the shell launcher once, with the file's full path, in the order
    // it was triggered. OpenViewFile maps to edit, OpenWith to openWithChooser, ViewFileAsText to
    // openInTextEditor, and opening the row to open.
    void viewCommandsGoThroughTheShell()
    {
        platform::RecordingShellLauncher shell;
        QVERIFY(QDir(root()).mkdir(QStringLiteral("v")));
        touch(root() + QStringLiteral("/v/doc.txt"));
        w->navigateTo(root() + QStringLiteral("/v"));
        selectOnly(QStringLiteral("doc.txt"));
        const QString path = root() + QStringLiteral("/v/doc.txt");
        w->action(QStringLiteral("OpenViewFile"))->trigger();
        w->action(QStringLiteral("OpenWith"))->trigger();
        w->action(QStringLiteral("ViewFileAsText"))->trigger();
        w->openCurrentRow();
        using Call = platform::RecordingShellLauncher::Call;
        QCOMPARE(shell.calls, (QList<Call>{{"edit", {path}},
                                           {"openWithChooser", {path}},
                                           {"openInTextEditor", {path}},
                                           {"open", {path}}}));
    }

    // The context menu's items follow the selected row. For a file, view, open-with and
    // open-as-archive are shown while copy and return-to-file-system are hidden. For a folder,
    // view and open-with are hidden.
    void contextMenuFollowsSelection()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("c/dir")));
        touch(root() + QStringLiteral("/c/file"));
        w->navigateTo(root() + QStringLiteral("/c"));
        auto visible = [this](const char *name) {
            return w->findChild<QAction *>(QLatin1String(name))->isVisible();
        };
        selectOnly(QStringLiteral("file"));
        // The signal is emitted directly at the row's centre instead of sending a right-click.
        emit grid->customContextMenuRequested(rowRect("file").center());
        QVERIFY(visible("pmViewFile") && visible("pmOpenWith") && visible("pmOpenSingleArch"));
        QVERIFY(!visible("pmCopy") && !visible("pmReturnToFS"));
        auto *menu = w->findChild<QMenu *>(QStringLiteral("pmGrid"));
        // The menu is closed before the next request so that each check starts from a closed menu.
        menu->hide();
        selectOnly(QStringLiteral("dir"));
        emit grid->customContextMenuRequested(rowRect("dir").center());
        QVERIFY(!visible("pmViewFile") && !visible("pmOpenWith"));
        menu->hide();
    }

    // The folder tree "vt" has four top rows, and row 2 is "Computer". Clicking that row leaves
    // the current folder as it was. Clicking its first child, the root drive, goes to "/" and
    // records one back step.
    void folderTreeNavigatesFromDrivesOnly()
    {
        auto *vt = w->findChild<QTreeView *>(QStringLiteral("vt"));
        vt->show();
        QCoreApplication::processEvents();
        QAbstractItemModel *m = vt->model();
        QCOMPARE(m->rowCount(), 4);
        // Index 2 is checked by caption right away, so a change in row order fails at that point.
        const QModelIndex computer = m->index(2, 0);
        QCOMPARE(computer.data().toString(), QStringLiteral("Computer"));
        const QString before = edText();
        QTest::mouseClick(vt->viewport(), Qt::LeftButton, {}, vt->visualRect(computer).center());
        QCOMPARE(edText(), before);
        vt->expand(computer);
        const QModelIndex rootDrive = m->index(0, 0, computer);
        QVERIFY(rootDrive.isValid());
        // Lets the expanded children be laid out so visualRect returns a real position.
        QCoreApplication::processEvents();
        QTest::mouseClick(vt->viewport(), Qt::LeftButton, {}, vt->visualRect(rootDrive).center());
        QCOMPARE(edText(), QStringLiteral("/"));
        QCOMPARE(w->backHistory().count(), 1);
    }

    // A folder deleted while it is shown is refilled with only a ".." row, so the user can still
    // leave it.
    void vanishedFolderKeepsAWayUp()
    {
        QVERIFY(QDir(root()).mkpath(QStringLiteral("gone/x")));
        w->navigateTo(root() + QStringLiteral("/gone"));
        QVERIFY(QDir(root() + QStringLiteral("/gone")).removeRecursively());
        w->fillView(edText(), true, -1, -1);
        QCOMPARE(rowNames(), QStringList{".."});
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backspace);
        // Backspace reaches the parent, whose list no longer has "gone".
        QCOMPARE(edText(), root());
        QVERIFY(rowNames().contains(QStringLiteral("..")));
        QVERIFY(!rowNames().contains(QStringLiteral("gone")));
        // Going back returns to the vanished path, which again shows only "..".
        w->goBack();
        QCOMPARE(edText(), root() + QStringLiteral("/gone"));
        QCOMPARE(rowNames(), QStringList{".."});
    }

    // This home has no Desktop folder, as on many desktops.
    void missingDesktopLeadsHome()
    {
        // The environment root serves as home: the Desktop row's tooltip is that root, and
        // clicking the row goes there from "/".
        QVERIFY(!QFileInfo::exists(root() + QStringLiteral("/Desktop")));
        auto *vt = w->findChild<QTreeView *>(QStringLiteral("vt"));
        vt->show();
        QCoreApplication::processEvents();
        const QModelIndex desktop = vt->model()->index(3, 0);
        QCOMPARE(desktop.data().toString(), QStringLiteral("Desktop"));
        QCOMPARE(desktop.data(Qt::ToolTipRole).toString(), root());
        w->navigateTo(QStringLiteral("/"));
        QTest::mouseClick(vt->viewport(), Qt::LeftButton, {}, vt->visualRect(desktop).center());
        QCOMPARE(edText(), root());
        QVERIFY(w->folderView().rowCount() > 0);
    }

    // With the option on, the base lists Users and Users2 but not Other; with it off, it lists all
    // three. Under Users, the option keeps only Public; without it, Zed is listed too.
    void dropDownShowsTheWayToTheFolder_data()
    {
        QTest::addColumn<bool>("rarStyle");
        QTest::addColumn<QStringList>("underBase");
        QTest::newRow("only the way") << true << QStringList{"Users", "Users2"};
        QTest::newRow("every subfolder") << false << QStringList{"Other", "Users", "Users2"};
    }
    void dropDownShowsTheWayToTheFolder()
    {
        QFETCH(bool, rarStyle);
        QFETCH(QStringList, underBase);
        const QString base = root() + QStringLiteral("/base");
        for (const char *sub : {"Users/Public/deep", "Users/Zed", "Users2/x", "Other"})
            QVERIFY(QDir(base).mkpath(QLatin1String(sub)));
        // Set before navigating, so the drop-down is built under this option.
        w->setDropDownListShown(rarStyle);
        const QString target = base + QStringLiteral("/Users/Public");
        w->navigateTo(target);
        auto *button = w->findChild<QToolButton *>(QStringLiteral("btnDropDown"));
        auto *vsg = w->findChild<QTreeView *>(QStringLiteral("vsg"));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(vsg->isVisible());
        // The tooltip holds each node's full path, while the display text holds only its caption.
        const auto pathOf = [](const QModelIndex &i) { return i.data(Qt::ToolTipRole).toString(); };
        const auto captions = [vsg](const QModelIndex &parent) {
            QStringList out;
            for (int row = 0; row < vsg->model()->rowCount(parent); ++row)
                out << vsg->model()->index(row, 0, parent).data().toString();
            return out;
        };
        // The drop-down opens with the current folder as its current index, and that folder's
        // ancestors are the Users and base nodes.
        const QModelIndex current = vsg->currentIndex();
        QCOMPARE(pathOf(current), target);
        const QModelIndex users = current.parent();
        const QModelIndex baseNode = users.parent();
        QCOMPARE(pathOf(users), base + QStringLiteral("/Users"));
        QCOMPARE(pathOf(baseNode), base);
        QCOMPARE(captions(baseNode), underBase);
        const QStringList underUsers =
            rarStyle ? QStringList{"Public"} : QStringList{"Public", "Zed"};
        QCOMPARE(captions(users), underUsers);
        // Filled one level ahead, so it shows it can be opened, but not opened itself.
        QCOMPARE(captions(current), QStringList{"deep"});
        QVERIFY(!vsg->isExpanded(current));
        for (QModelIndex i = users; i.isValid(); i = i.parent())
            QVERIFY2(vsg->isExpanded(i), qPrintable(pathOf(i)));
        QCOMPARE(captions({}).size(), 2); // Computer and Desktop

        // Going one step up from there with the keyboard.
        QCoreApplication::processEvents();
        QTest::mouseClick(vsg->viewport(), Qt::LeftButton, {}, vsg->visualRect(users).center());
        // Keypad Enter on the clicked Users node navigates there and closes the drop-down.
        QTest::keyClick(vsg, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(edText(), base + QStringLiteral("/Users"));
        QVERIFY(!vsg->isVisible());

        // Opened again, it follows the new folder.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(vsg->isVisible());
        QCOMPARE(pathOf(vsg->currentIndex()), base + QStringLiteral("/Users"));
        // A second click on the button closes the open drop-down.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!vsg->isVisible());
    }
};

// QTEST_MAIN supplies main() with a QApplication. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_MAIN(TestGridNavigation)
#include "test_grid_navigation.moc"
