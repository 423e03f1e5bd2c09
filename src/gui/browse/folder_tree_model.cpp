/*
 * A one-column item model over a tree of FolderNode. Each index holds its node as its internal
 * pointer, and the model's own root node stands for the invalid index. rebuild replaces the whole
 * tree inside a model reset. refillChildren replaces one node's children, announcing the removal
 * and then the insertion. expandNode and fillChainStep use it to fill further levels. The parent
 * pointer each node keeps is what parent() and indexOf rely on.
 */
#include "gui/browse/folder_tree_model.h"

#include "core/browse/folder_tree_builder.h"

#include <QApplication>
#include <QIcon>
#include <QSize>
#include <QStyle>

namespace bc {

namespace {

// Maps ImageIndex to a theme icon name with a style icon as fallback; an index out of range gives
// a null icon.
QIcon imageIcon(int image)
{
    struct IconChoice
    {
        const char *theme;
        QStyle::StandardPixmap fallback;
    };
    static const IconChoice choices[] = {
        {"starred", QStyle::SP_DirLinkIcon},
        {"computer", QStyle::SP_ComputerIcon},
        {"user-desktop", QStyle::SP_DesktopIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"drive-harddisk", QStyle::SP_DriveHDIcon},
        {"media-optical", QStyle::SP_DriveCDIcon},
        {"drive-removable-media", QStyle::SP_DriveFDIcon},
        {"folder-favorites", QStyle::SP_DirLinkIcon},
        {"folder", QStyle::SP_DirIcon},
    };
    if (image < 0 || image >= int(std::size(choices)))
        return {};
    return QIcon::fromTheme(QLatin1String(choices[image].theme),
                            QApplication::style()->standardIcon(choices[image].fallback));
}

} // namespace

FolderTreeModel::FolderTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void FolderTreeModel::rebuild(const std::function<void(FolderNode &)> &build)
{
    beginResetModel();
    build(m_root);
    endResetModel();
}

// The old children are removed, with their rows announced, before filling. fill then works on a
// scratch node holding a copy of the data, outside the model, so views see no rows until the
// insertion. FixedChildren is copied back so that expandNode later skips this node.
void FolderTreeModel::refillChildren(const QModelIndex &index,
                                     const std::function<void(FolderNode &)> &fill)
{
    FolderNode *node = nodeAt(index);
    if (!node)
        return;
    if (!node->children.empty()) {
        beginRemoveRows(index, 0, int(node->children.size()) - 1);
        node->children.clear();
        endRemoveRows();
    }
    FolderNode scratch;
    scratch.data = node->data;
    fill(scratch);
    if (!scratch.children.empty()) {
        beginInsertRows(index, 0, int(scratch.children.size()) - 1);
        for (auto &child : scratch.children) {
            // Children built under the scratch node must point at the model's node, or parent()
            // and row() would reach the discarded scratch.
            child->parent = node;
            node->children.push_back(std::move(child));
        }
        endInsertRows();
    }
    node->data.FixedChildren = scratch.data.FixedChildren;
}

// Refills the children of every current child of index, one level below it. A node whose
// FixedChildren is set is left as it is.
void FolderTreeModel::expandNode(const QModelIndex &index, const FolderFillOptions &options)
{
    FolderNode *node = nodeAt(index);
    if (!node || node->data.FixedChildren)
        return;
    for (int i = 0; i < int(node->children.size()); ++i) {
        refillChildren(this->index(i, 0, index),
                       [&](FolderNode &child) { fillFolderChildren(child, QString(), options); });
    }
}

// Returns the next value from bc::fillChainStep, which runs on the scratch node built for the
// refill of index.
QString FolderTreeModel::fillChainStep(const QModelIndex &index, const QString &running,
                                       const FolderFillOptions &options)
{
    QString next;
    refillChildren(index,
                   [&](FolderNode &node) { next = bc::fillChainStep(node, running, options); });
    return next;
}

// Compares Path exactly, child by child; an empty path matches nothing.
QModelIndex FolderTreeModel::childWithPath(const QModelIndex &parent, const QString &path) const
{
    if (path.isEmpty())
        return {};
    for (int row = 0; row < rowCount(parent); ++row) {
        const QModelIndex child = index(row, 0, parent);
        if (nodeAt(child)->data.Path == path)
            return child;
    }
    return {};
}

FolderNode *FolderTreeModel::nodeAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return static_cast<FolderNode *>(index.internalPointer());
}

QModelIndex FolderTreeModel::indexOf(const FolderNode *node) const
{
    if (!node || node == &m_root)
        return {};
    return createIndex(node->row(), 0, const_cast<FolderNode *>(node));
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const FolderNode *p = parent.isValid() ? nodeAt(parent) : &m_root;
    if (column != 0 || row < 0 || row >= int(p->children.size()))
        return {};
    return createIndex(row, 0, p->children[size_t(row)].get());
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const FolderNode *node = nodeAt(child);
    // Top-level nodes have the root as parent, and the root has the invalid index.
    if (!node || !node->parent || node->parent == &m_root)
        return {};
    return indexOf(node->parent);
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    const FolderNode *p = parent.isValid() ? nodeAt(parent) : &m_root;
    return int(p->children.size());
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const FolderNode *node = nodeAt(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->data.Caption;
    case Qt::ToolTipRole:
        // A tooltip with the path is given only for navigable nodes.
        return node->data.Navigable ? node->data.Path : QVariant();
    case Qt::DecorationRole:
        return imageIcon(node->data.ImageIndex);
    case Qt::SizeHintRole:
        // A node with no caption gets a row 8 pixels high, and the -1 width leaves the width to
        // the view.
        return node->data.Caption.isEmpty() ? QSize(-1, 8) : QVariant();
    default:
        return {};
    }
}

} // namespace bc
