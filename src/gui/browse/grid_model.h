#pragma once

#include "core/browse/file_type_cache.h"
#include "core/browse/folder_view.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <functional>

namespace bc {

// The grid's rows: a virtual view over the rows of the folder on screen.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    GridModel(FolderView &view, const FileTypeCache &types, QObject *parent = nullptr);

    // The view's rows changed wholesale.
    void reset(const std::function<void()> &change);
    void retranslate();
    // How a name is shortened to fit the name column.
    void setNameFitter(std::function<QString(const QString &)> fitter);
    void nameColumnResized();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QIcon iconFor(const FileType *type) const;

    FolderView &m_view;
    const FileTypeCache &m_types;
    QStringList m_headers;
    std::function<QString(const QString &)> m_fitName;
    mutable QHash<int, QIcon> m_icons;
};

} // namespace bc
