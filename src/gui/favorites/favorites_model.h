#pragma once

#include "core/favorites/favorites_list.h"

#include <QAbstractTableModel>

namespace bc {

// The manager's grid: row i shows favorite i of the list it is given (no copy), column 0
// the name and column 1 the folder. Call refresh() after the list changed.
class FavoritesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit FavoritesModel(favorites::FavoritesList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void refresh();
    void retranslate();

private:
    favorites::FavoritesList &m_list;
};

} // namespace bc
