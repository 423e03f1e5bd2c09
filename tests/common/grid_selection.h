#pragma once

// Finds, selects and double-clicks rows of the main window's grid by name, as a user would.

#include "gui/app/main_window.h"

#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTest>
#include <QTreeView>

namespace bc::test {

// False when a name is not shown.
inline bool selectRowsByName(const MainWindow &window, QTreeView &grid, const QStringList &names)
{
    grid.selectionModel()->clearSelection();
    for (const QString &name : names) {
        const int row = window.folderView().rowOfName(name);
        if (row < 0)
            return false;
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return true;
}

// The names of the rows the window shows, sorted.
inline QStringList shownRowNames(const MainWindow &window)
{
    QStringList names;
    for (int i = 0; i < window.folderView().rowCount(); ++i)
        names << window.folderView().row(i)->name;
    names.sort();
    return names;
}

// The same without the ".." row: the entries of the folder shown.
inline QStringList shownEntryNames(const MainWindow &window)
{
    QStringList names = shownRowNames(window);
    names.removeAll(QStringLiteral(".."));
    return names;
}

// A real double-click on the row of `name`: press and release, then the second press as a
// double-click. False when the name is not shown.
inline bool doubleClickRow(const MainWindow &window, QTreeView &grid, const QString &name)
{
    const int row = window.folderView().rowOfName(name);
    if (row < 0)
        return false;
    QCoreApplication::processEvents(); // views lay their rows out lazily
    const QPoint at = grid.visualRect(grid.model()->index(row, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    return true;
}

// Shows `folder`, opens the archive `name` in it as a double-click on its row does, and
// waits for the listing. False when the row is missing or the archive did not open.
inline bool openArchiveByName(MainWindow &window, QTreeView &grid, const QString &folder,
                              const QString &name)
{
    window.navigateTo(folder);
    if (!selectRowsByName(window, grid, {name}))
        return false;
    window.openCurrentRow();
    return QTest::qWaitFor([&window] { return !window.isListing(); }, 30000) &&
           !window.isFileSystemView();
}

} // namespace bc::test
