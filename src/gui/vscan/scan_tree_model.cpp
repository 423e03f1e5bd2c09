/*
 * Presents the scan tasks as a tree with two levels and two columns: one top-level row per task,
 * with the engine rows derived from its data beneath it. Per file, the model stores only the task
 * pointer and the number of engine rows. Every cell's text, picture and percentage is read from
 * the task's data when asked. The internal id separates the two levels, so index, parent and
 * taskAt can find the file row from any index. Engine row counts change only through setEngineRows
 * (via showTasks, rebuildEngineRows and removeEngineRows) or clear; refreshAll only repaints.
 */
#include "gui/vscan/scan_tree_model.h"

#include "gui/vscan/scan_pictures.h"
#include "gui/vscan/scan_rows.h"
#include "gui/vscan/scan_texts.h"

#include <QSet>

namespace bc {

namespace {

// A file row's internal id is 0; an engine row's is its file row + 1.
constexpr quintptr kFileRowId = 0;

} // namespace

ScanTreeModel::ScanTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

// An empty list clears the model. Otherwise tasks already shown, matched by pointer, and null
// entries are skipped, and rows of tasks missing from the list stay as they are.
void ScanTreeModel::showTasks(const QList<vscan::ScanTaskPtr> &tasks)
{
    if (tasks.isEmpty()) {
        clear();
        return;
    }
    QSet<const vscan::ScanTask *> shown;
    for (const FileRow &row : m_files)
        shown.insert(row.task.get());
    QList<vscan::ScanTaskPtr> added;
    for (const vscan::ScanTaskPtr &task : tasks)
        if (task && !shown.contains(task.get()))
            added.append(task);
    if (added.isEmpty())
        return;
    const int first = int(m_files.size());
    // One insertion for all new tasks: with 3 rows shown and 2 added, rows 3..4 are inserted.
    beginInsertRows({}, first, first + int(added.size()) - 1);
    for (const vscan::ScanTaskPtr &task : added)
        m_files.append({task, 0});
    endInsertRows();
    // A task added with its results already known shows them at once.
    for (const vscan::ScanTaskPtr &task : added)
        rebuildEngineRows(task);
}

void ScanTreeModel::clear()
{
    if (m_files.isEmpty())
        return;
    // A reset drops every file row and its engine rows at once.
    beginResetModel();
    m_files.clear();
    endResetModel();
}

int ScanTreeModel::fileRowOf(const vscan::ScanTask *task) const
{
    // Linear search by pointer; -1 when the task is not shown.
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].task.get() == task)
            return i;
    return -1;
}

QModelIndex ScanTreeModel::indexOf(const vscan::ScanTaskPtr &task) const
{
    const int row = fileRowOf(task.get());
    return row < 0 ? QModelIndex() : createIndex(row, 0, kFileRowId);
}

vscan::ScanTaskPtr ScanTreeModel::taskAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    // An engine row's internal id minus one is its file's row.
    const int fileRow =
        index.internalId() == kFileRowId ? index.row() : int(index.internalId() - 1);
    return fileRow >= 0 && fileRow < m_files.size() ? m_files[fileRow].task : nullptr;
}

void ScanTreeModel::setEngineRows(int fileRow, int count)
{
    const QModelIndex parent = createIndex(fileRow, 0, kFileRowId);
    FileRow &file = m_files[fileRow];
    // Old rows are removed before new ones are inserted, each in its own begin/end pair, so views
    // never see a count that disagrees with engineRows. A count of 0 leaves the file with no
    // children.
    if (file.engineRows > 0) {
        beginRemoveRows(parent, 0, file.engineRows - 1);
        file.engineRows = 0;
        endRemoveRows();
    }
    if (count > 0) {
        beginInsertRows(parent, 0, count - 1);
        file.engineRows = count;
        endInsertRows();
    }
    // Both columns of the file row are refreshed, since its picture and state text follow the same
    // results.
    emit dataChanged(parent, createIndex(fileRow, 1, kFileRowId));
}

void ScanTreeModel::rebuildEngineRows(const vscan::ScanTaskPtr &task)
{
    const int row = task ? fileRowOf(task.get()) : -1;
    if (row >= 0)
        setEngineRows(row, scanwindow::engineRowCount(task->data()));
}

void ScanTreeModel::removeEngineRows(const vscan::ScanTaskPtr &task)
{
    const int row = task ? fileRowOf(task.get()) : -1;
    if (row >= 0)
        setEngineRows(row, 0);
}

void ScanTreeModel::refreshAll()
{
    if (m_files.isEmpty())
        return;
    // Top-level rows in one signal; engine rows need their own signals because a dataChanged range
    // must share one parent.
    emit dataChanged(index(0, 0), index(int(m_files.size()) - 1, 1));
    for (int i = 0; i < m_files.size(); ++i)
        if (m_files[i].engineRows > 0) {
            const QModelIndex parent = createIndex(i, 0, kFileRowId);
            emit dataChanged(index(0, 0, parent), index(m_files[i].engineRows - 1, 1, parent));
        }
}

QModelIndex ScanTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column > 1 || row < 0)
        return {};
    if (!parent.isValid())
        return row < m_files.size() ? createIndex(row, column, kFileRowId) : QModelIndex();
    if (parent.internalId() != kFileRowId || parent.row() >= m_files.size())
        return {};
    if (row >= m_files[parent.row()].engineRows)
        return {};
    // The child's id encodes its file: file row 4's engine rows carry id 5.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ScanTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kFileRowId)
        return {};
    // An engine row with id 5 has file row 4, column 0, as its parent.
    return createIndex(int(child.internalId() - 1), 0, kFileRowId);
}

int ScanTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_files.size());
    // Only column 0 of a file row has children; engine rows never do.
    if (parent.column() != 0 || parent.internalId() != kFileRowId || parent.row() >= m_files.size())
        return 0;
    return m_files[parent.row()].engineRows;
}

int ScanTreeModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant ScanTreeModel::data(const QModelIndex &index, int role) const
{
    const vscan::ScanTaskPtr task = taskAt(index);
    if (!task)
        return {};
    const bool fileRow = index.internalId() == kFileRowId;
    // Answered before the task's data is copied, so the delegate's check on each cell stays cheap.
    if (role == IsFileRowRole)
        return fileRow;
    if (role == Qt::ToolTipRole)
        return index.column() == 0 ? QVariant(scanwindow::singleLineText(task->fileName()))
                                   : QVariant();
    const vscan::ScanTaskData d = task->data();
    switch (role) {
    case Qt::DisplayRole:
        if (!fileRow)
            return index.column() == 0 ? scanwindow::engineRowText(d, index.row()) : QString();
        return index.column() == 0 ? scanwindow::shownFileName(task->fileName())
                                   : scanwindow::stateColumnText(d);
    case IconRole:
    case Qt::DecorationRole: {
        if (index.column() != 0)
            return {};
        const scanwindow::RowIcon icon =
            fileRow ? scanwindow::taskIcon(d) : scanwindow::engineRowIcon(d, index.row());
        // IconRole gives the RowIcon as an int, and DecorationRole gives the icon loaded for it.
        return role == IconRole ? QVariant(int(icon)) : QVariant(scanwindow::rowIcon(icon));
    }
    case TransferRole:
        if (fileRow && index.column() == 1)
            if (const auto percent = scanwindow::transferPercent(d))
                return *percent;
        return {};
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(Qt::AlignCenter)
                                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant ScanTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? scanwindow::fileNameColumn() : QStringLiteral(" ");
    if (role == Qt::TextAlignmentRole)
        return QVariant(Qt::AlignCenter);
    return {};
}

Qt::ItemFlags ScanTreeModel::flags(const QModelIndex &index) const
{
    // Every valid index is enabled and selectable, engine rows included.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace bc
