#pragma once

#include "core/vscan/scan_task.h"

#include <QAbstractItemModel>

namespace bc {

// The rows of the scan window: one per file (its task), and under a file that has results
// one row per detecting engine and one summary of the clean engines. Every row reads its
// task when it is shown, so a row shows what the task holds now.
class ScanTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum Role
    {
        IconRole = Qt::UserRole + 1, // scanwindow::RowIcon as int (column 0)
        TransferRole,                // the percentage during a transfer, else no value
        IsFileRowRole,               // true for a file's row
    };

    explicit ScanTreeModel(QObject *parent = nullptr);

    // Adds a row for every task not shown yet, in list order; an empty list removes all.
    void showTasks(const QList<vscan::ScanTaskPtr> &tasks);
    void clear();
    // The file row of the task, invalid when it has none (after Clear).
    QModelIndex indexOf(const vscan::ScanTaskPtr &task) const;
    // The task a row stands for (an engine row stands for its file's task).
    vscan::ScanTaskPtr taskAt(const QModelIndex &index) const;
    // Builds the engine rows of the task's file row again from its lists.
    void rebuildEngineRows(const vscan::ScanTaskPtr &task);
    void removeEngineRows(const vscan::ScanTaskPtr &task);
    // Every row is shown again (the tasks changed underneath).
    void refreshAll();
    int fileCount() const { return int(m_files.size()); }

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    struct FileRow
    {
        vscan::ScanTaskPtr task;
        int engineRows = 0; // as built by the last rebuild
    };
    int fileRowOf(const vscan::ScanTask *task) const;
    void setEngineRows(int fileRow, int count);

    QList<FileRow> m_files;
};

} // namespace bc
