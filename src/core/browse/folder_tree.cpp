/*
 * Builds and fills an in-memory folder tree. Each FolderNode owns its children through unique
 * pointers and points back to its parent, and fillFolderChildren replaces a node's children with
 * one node per subfolder read from disk. Subfolders are found with opendir and readdir, and
 * fstatat is called when the entry type does not settle whether an entry is a folder.
 */
#include "core/browse/folder_tree.h"

#include "core/util/path_utils.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace bc {

FolderNode *FolderNode::addChild(const FolderNodeData &d)
{
    auto node = std::make_unique<FolderNode>();
    node->data = d;
    node->parent = this;
    // The node itself lives in the parent's vector, and the returned raw pointer stays valid until
    // children is cleared.
    children.push_back(std::move(node));
    return children.back().get();
}

int FolderNode::row() const
{
    if (!parent)
        return 0;
    // This is a linear scan that compares the siblings by pointer identity.
    for (size_t i = 0; i < parent->children.size(); ++i)
        if (parent->children[i].get() == this)
            return int(i);
    return 0;
}

QStringList subfolderNames(const QString &path)
{
    QStringList names;
    DIR *dir = opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    const int fd = dirfd(dir);
    while (dirent *e = readdir(dir)) {
        if (qstrcmp(e->d_name, ".") == 0 || qstrcmp(e->d_name, "..") == 0)
            continue;
        bool isDir = e->d_type == DT_DIR;
        // Links and file systems that report no d_type are resolved with fstatat relative to the
        // open directory, following links. A link to a folder therefore counts as a folder, and a
        // dangling link does not.
        if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
            struct stat st
            {};
            isDir = fstatat(fd, e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isDir)
            names << QFile::decodeName(e->d_name);
    }
    closedir(dir);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString childFolderPath(const QString &parentPath, const QString &name)
{
    return joinPath(parentPath, name);
}

FolderNodeData folderNodeData(const QString &path, const QString &name, const QString &windowsDir)
{
    FolderNodeData d;
    d.Caption = name;
    d.Path = path;
    d.FixedChildren = false;
    d.ImageIndex = imgFolder;
    d.DropTarget = path != windowsDir;
    d.Navigable = true;
    return d;
}

FolderNode *fillFolderChildren(FolderNode &node, const QString &fragment,
                               const FolderFillOptions &options)
{
    if (node.data.Path == options.windowsDir)
        return nullptr;
    node.children.clear();
    FolderNode *result = nullptr;
    for (const QString &name : subfolderNames(node.data.Path)) {
        const QString path = childFolderPath(node.data.Path, name);
        const bool matches = !fragment.isEmpty() && path.contains(fragment);
        // For example, the fragment "/home/a" keeps "/home/a" and "/home/ab" but drops "/home/b".
        if (options.rarStyle && !fragment.isEmpty() && !matches)
            continue;
        FolderNode *child = node.addChild(folderNodeData(path, name, options.windowsDir));
        // The drop-down style answers with the last folder listed, the other with the
        // last one on the fragment's way.
        if (options.rarStyle || matches)
            result = child;
    }
    node.data.FixedChildren = false;
    return result;
}

} // namespace bc
