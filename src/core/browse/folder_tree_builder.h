#pragma once

#include "core/browse/folder_tree.h"
#include "core/platform/drives.h"

#include <QList>
#include <QPair>

namespace bc {

struct FolderTreeTexts
{
    QString favorites;
    QString computer;
    QString desktop;
};

// A favorite: its name and folder.
using FavoriteFolder = QPair<QString, QString>;

// The caption of a drive: its label and root in parentheses, or the type's name when
// it has no label.
QString driveCaption(const platform::DriveInfo &drive);
int driveImage(const platform::DriveInfo &drive, int indexInList);

// Adds one node per ready drive.
void addDriveNodes(FolderNode &parent, const QList<platform::DriveInfo> &drives);
// Adds one node per favorite whose folder exists.
void addFavoriteNodes(FolderNode &parent, const QList<FavoriteFolder> &favorites);

// The folder tree: spacer, Favorites, Computer with its drives, Desktop with its
// subfolders.
void initFolderTree(FolderNode &root, const FolderTreeTexts &texts,
                    const QList<FavoriteFolder> &favorites,
                    const QList<platform::DriveInfo> &drives, const QString &desktopPath,
                    const FolderFillOptions &options);

// The drop-down tree's frame: Computer with its drives, then Desktop with its subfolders.
void fillDropDownFrame(FolderNode &root, const FolderTreeTexts &texts,
                       const QList<platform::DriveInfo> &drives, const QString &desktopPath,
                       const FolderFillOptions &options);
// The row, among the drive nodes, of the mount that holds path (the longest one); -1 when
// no drive holds it.
int driveRowHolding(const FolderNode &computer, const QString &path);
// The paths of the folders on the way from a mount down to path, outermost first.
QStringList chainBelow(const QString &mount, const QString &path);
// Fills node with the subfolders on the way to `running` and returns the path of the child
// the way goes on with; empty when it ends.
QString fillChainStep(FolderNode &node, const QString &running, const FolderFillOptions &options);

// The drop-down tree: Computer with its drives and the chain of folders down to path,
// then Desktop. Returns the last node of the chain (null when the path is on no drive).
// Nothing is expanded here; a view that expands nodes must hold paths, not these nodes.
FolderNode *fillDropDownTree(FolderNode &root, const QString &path, const FolderTreeTexts &texts,
                             const QList<platform::DriveInfo> &drives, const QString &desktopPath,
                             const FolderFillOptions &options);

} // namespace bc
