/*
 * Shows the referenced favorites list as a two-column table without copying it: row i is list
 * entry i, column 0 its name and column 1 its folder. The model does not notice list changes by
 * itself, so refresh() resets it and views re-read every row.
 */
#include "gui/favorites/favorites_model.h"

namespace bc {

FavoritesModel::FavoritesModel(favorites::FavoritesList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{}

int FavoritesModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_list.size());
}

int FavoritesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant FavoritesModel::data(const QModelIndex &index, int role) const
{
    // Rows past the list's end give an empty value instead of reading out of range.
    if (!index.isValid() || index.row() >= m_list.size())
        return {};
    const favorites::Favorite &f = m_list.at(index.row());
    // Tooltip and accessible text repeat the cell text, so a cut-off path in the narrow column can
    // still be read.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
        return index.column() == 0 ? f.name : f.path;
    return {};
}

QVariant FavoritesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::DisplayRole)
        return section == 0 ? tr("Name") : tr("Folder");
    return {};
}

void FavoritesModel::refresh()
{
    // An empty reset pair is enough because the data lives in the list; views drop their indexes
    // and selection and read everything again.
    beginResetModel();
    endResetModel();
}

void FavoritesModel::retranslate()
{
    // Only the header texts depend on the language; sections 0 and 1 are the two columns.
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}

} // namespace bc
