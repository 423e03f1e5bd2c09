#pragma once

#include "core/browse/folder_tree.h"

#include <QAbstractItemModel>
#include <functional>

namespace bc {

// A folder tree (the left tree or the drop-down tree) over FolderNode records.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit FolderTreeModel(QObject *parent = nullptr);

    FolderNode &root() { return m_root; }
    // Rebuilds the whole tree through build(root).
    void rebuild(const std::function<void(FolderNode &)> &build);
    // Fills each child of the node one level ahead, so children show whether they
    // can be expanded.
    void expandNode(const QModelIndex &index, const FolderFillOptions &options);
    // Refills one node's children.
    void refillChildren(const QModelIndex &index, const std::function<void(FolderNode &)> &fill);

    // Refills the node's children with the subfolders on the way to `running` (see
    // fillChainStep) and returns the path the way goes on with.
    QString fillChainStep(const QModelIndex &index, const QString &running,
                          const FolderFillOptions &options);
    // The child of parent that stands for path; invalid when none does.
    QModelIndex childWithPath(const QModelIndex &parent, const QString &path) const;

    FolderNode *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const FolderNode *node) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    FolderNode m_root;
};

} // namespace bc
