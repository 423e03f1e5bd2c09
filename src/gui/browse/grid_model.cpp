/*
 * Presents the rows of a FolderView as a four-column table of name, size, type and modified date,
 * reading each cell from the view when it is asked for rather than copying rows. Callers wrap any
 * wholesale change of the view in reset(), so attached views drop their indexes first.
 * retranslate() and nameColumnResized() only announce that headers or name cells must be redrawn.
 * Icons come from the FileTypeCache by icon index and are kept in a cache that lives as long as
 * the model.
 */
#include "gui/browse/grid_model.h"

#include "core/browse/grid_text.h"
#include "gui/browse/file_icons.h"

namespace bc {

GridModel::GridModel(FolderView &view, const FileTypeCache &types, QObject *parent)
    : QAbstractTableModel(parent), m_view(view), m_types(types)
{
    retranslate();
}

void GridModel::reset(const std::function<void()> &change)
{
    // Views discard their indexes before change() runs, so none reads the FolderView while its
    // rows are being replaced.
    beginResetModel();
    change();
    endResetModel();
}

void GridModel::retranslate()
{
    // Positions match the column numbers that data() switches on: 0 name, 1 size, 2 type, 3
    // modified.
    m_headers = {tr("Name"), tr("Size"), tr("Type"), tr("Modified")};
    if (rowCount() > 0 || columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::setNameFitter(std::function<QString(const QString &)> fitter)
{
    m_fitName = std::move(fitter);
}

void GridModel::nameColumnResized()
{
    // Only column 0 is announced because only the name depends on the fitter and the column width;
    // with no rows nothing is emitted, since index(-1, 0) would be invalid.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DisplayRole});
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : m_view.rowCount();
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QIcon GridModel::iconFor(const FileType *type) const
{
    if (!type)
        return {};
    // Keyed by icon index, so every file type sharing one index builds its icon once; the cache is
    // mutable because data() is const.
    auto it = m_icons.constFind(type->iconIndex);
    if (it != m_icons.cend())
        return *it;
    const QIcon icon =
        themeIconOrPlain(m_types.iconNames(type->iconIndex), type == m_types.folderType());
    m_icons.insert(type->iconIndex, icon);
    return icon;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // The index may come from a view that still holds a row past the current end of the
    // FolderView.
    if (!index.isValid() || index.row() >= m_view.rowCount())
        return {};
    const ViewRow &row = *m_view.row(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            // Without a fitter the whole name is shown; the tooltip below always carries the whole
            // name.
            return m_fitName ? m_fitName(row.name) : row.name;
        case 1:
            return gridSizeText(row);
        case 2:
            return row.fileType ? row.fileType->typeName : QString();
        case 3:
            return gridDateText(row.date);
        }
    } else if (role == Qt::ToolTipRole && index.column() == 0) {
        return row.name;
    } else if (role == Qt::DecorationRole && index.column() == 0) {
        return iconFor(row.fileType);
    } else if (role == Qt::TextAlignmentRole && index.column() == 1) {
        // Sizes are right-aligned so their digits line up.
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace bc
