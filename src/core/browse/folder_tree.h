#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace bc {

// Images of the folder trees, by role.
enum FolderImage
{
    imgFavorites = 0,
    imgComputer = 1,
    imgDesktop = 2,
    imgFirstFixedDrive = 3,
    imgOtherDrive = 4,
    imgCdDrive = 5,
    imgRemovableDrive = 6,
    imgFavorite = 7,
    imgFolder = 8,
};

struct FolderNodeData
{
    bool FixedChildren = false; // expanding does not scan anything
    bool DropTarget = false;
    QString Path;
    QString Caption;
    int ImageIndex = -1;
    bool Navigable = false;
};

// One node of a folder tree, owning its children.
struct FolderNode
{
    FolderNodeData data;
    FolderNode *parent = nullptr;
    std::vector<std::unique_ptr<FolderNode>> children;

    FolderNode *addChild(const FolderNodeData &d);
    int row() const;
};

// How a folder node is filled.
struct FolderFillOptions
{
    bool rarStyle = true; // with a fragment, list only the subfolders on its way
    QString windowsDir;   // never expanded
};

// The subfolder names of a folder, hidden ones included; empty when unreadable.
QStringList subfolderNames(const QString &path);
// The path of a folder node below parentPath.
QString childFolderPath(const QString &parentPath, const QString &name);
FolderNodeData folderNodeData(const QString &path, const QString &name, const QString &windowsDir);

// Replaces the node's children by its subfolders; returns the child that matches
// the fragment (a case-sensitive substring of its path), or null. The Windows-
// directory stand-in is never expanded.
FolderNode *fillFolderChildren(FolderNode &node, const QString &fragment,
                               const FolderFillOptions &options);

} // namespace bc
