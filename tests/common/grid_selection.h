#pragma once

// Selects rows of the main window's grid by name, as a user's clicks would.

#include "app/main_window.h"

#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>

namespace bc::test {

// False when a name is not shown.
inline bool selectRowsByName(const TfrmMainArch &window, QTreeView &grid, const QStringList &names)
{
    grid.selectionModel()->clearSelection();
    for (const QString &name : names) {
        const int row = window.view.rowOfName(name);
        if (row < 0)
            return false;
        grid.selectionModel()->select(grid.model()->index(row, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return true;
}

} // namespace bc::test
