/*
 * Assembles the folder trees from drives, favorites and the desktop folder, and fills the
 * drop-down tree along the chain of folders that leads to one path. fillDropDownTree rebuilds the
 * frame, picks the drive whose mount holds the path, and splits the rest of the path into
 * cumulative folder paths. It then scans each level with fillFolderChildren and descends into the
 * child on the way. Header nodes carry their caption as Path and are neither navigable nor drop
 * targets.
 */
#include "core/browse/folder_tree_builder.h"

#include <QFileInfo>

namespace bc {

using platform::DriveInfo;
using platform::DriveType;

QString driveCaption(const DriveInfo &drive)
{
    const QString where = QStringLiteral("(") + drive.root + u')';
    if (!drive.label.isEmpty())
        return drive.label + u' ' + where;
    switch (drive.type) {
    case DriveType::Removable:
        return QStringLiteral("Removable drive ") + where;
    case DriveType::Fixed:
        return QStringLiteral("Drive ") + where;
    case DriveType::Network:
        return QStringLiteral("Network storage ") + where;
    case DriveType::CdRom:
        return QStringLiteral("CD/DWD drive ") + where;
    case DriveType::RamDisk:
        return QStringLiteral("RAM disk ") + where;
    case DriveType::Unknown:
        break;
    }
    // A drive with no label and an unknown type is captioned by its root alone.
    return drive.root;
}

int driveImage(const DriveInfo &drive, int indexInList)
{
    switch (drive.type) {
    case DriveType::Removable:
        return imgRemovableDrive;
    case DriveType::Fixed:
        // Only the drive at index 0 can get the first-fixed-drive image. The index counts every
        // drive passed in, ready or not.
        return indexInList == 0 ? imgFirstFixedDrive : imgOtherDrive;
    case DriveType::Network:
    case DriveType::RamDisk:
        return imgOtherDrive;
    case DriveType::CdRom:
        return imgCdDrive;
    case DriveType::Unknown:
        break;
    }
    // Drives of unknown type fall back to the favorites image.
    return imgFavorites;
}

void addDriveNodes(FolderNode &parent, const QList<DriveInfo> &drives)
{
    for (int i = 0; i < drives.size(); ++i) {
        const DriveInfo &drive = drives.at(i);
        // Drives that are not ready are left out, so rows under Computer need not match indexes in
        // drives.
        if (!platform::isDriveReady(drive.root))
            continue;
        FolderNodeData d;
        d.Path = drive.root;
        d.Caption = driveCaption(drive);
        d.FixedChildren = false;
        d.DropTarget = true;
        d.Navigable = true;
        d.ImageIndex = driveImage(drive, i);
        parent.addChild(d);
    }
}

void addFavoriteNodes(FolderNode &parent, const QList<FavoriteFolder> &favorites)
{
    for (const FavoriteFolder &f : favorites) {
        if (!QFileInfo(f.second).isDir())
            continue;
        FolderNodeData d;
        d.Caption = f.first;
        d.Path = f.second;
        d.FixedChildren = true;
        d.ImageIndex = imgFavorite;
        d.DropTarget = true;
        d.Navigable = true;
        parent.addChild(d);
    }
}

namespace {

FolderNode *addHeader(FolderNode &root, const QString &caption, int image)
{
    FolderNodeData d;
    d.Caption = caption;
    d.Path = caption;
    d.ImageIndex = image;
    return root.addChild(d);
}

FolderNode *addDesktop(FolderNode &root, const QString &caption, const QString &desktopPath,
                       const FolderFillOptions &options)
{
    FolderNodeData d;
    d.Caption = caption;
    d.Path = desktopPath;
    d.ImageIndex = imgDesktop;
    d.DropTarget = true;
    d.Navigable = true;
    FolderNode *desktop = root.addChild(d);
    // The desktop is scanned at once with no fragment, so all its subfolders are listed.
    fillFolderChildren(*desktop, QString(), options);
    return desktop;
}

} // namespace

void initFolderTree(FolderNode &root, const FolderTreeTexts &texts,
                    const QList<FavoriteFolder> &favorites, const QList<DriveInfo> &drives,
                    const QString &desktopPath, const FolderFillOptions &options)
{
    root.children.clear();
    FolderNodeData spacer;
    spacer.FixedChildren = true;
    // The spacer has no caption or path and is never scanned. It puts Favorites at row 1, Computer
    // at row 2 and Desktop at row 3.
    root.addChild(spacer);
    FolderNode *fav = addHeader(root, texts.favorites, imgFavorites);
    fav->data.FixedChildren = true;
    addFavoriteNodes(*fav, favorites);
    FolderNode *computer = addHeader(root, texts.computer, imgComputer);
    addDriveNodes(*computer, drives);
    addDesktop(root, texts.desktop, desktopPath, options);
}

void fillDropDownFrame(FolderNode &root, const FolderTreeTexts &texts,
                       const QList<DriveInfo> &drives, const QString &desktopPath,
                       const FolderFillOptions &options)
{
    root.children.clear();
    FolderNode *computer = addHeader(root, texts.computer, imgComputer);
    addDriveNodes(*computer, drives);
    addDesktop(root, texts.desktop, desktopPath, options);
}

int driveRowHolding(const FolderNode &computer, const QString &path)
{
    int row = -1;
    qsizetype best = -1;
    const QString target = path.trimmed();
    for (size_t i = 0; i < computer.children.size(); ++i) {
        const QString mount = computer.children[i]->data.Path;
        // Matching on a whole path component keeps the mount "/mnt/a" from holding "/mnt/ab". The
        // longest holding mount wins, so "/home/x" goes to "/home" rather than "/".
        const bool holds =
            target == mount || target.startsWith(mount.endsWith(u'/') ? mount : mount + u'/');
        if (holds && mount.size() > best) {
            best = mount.size();
            row = int(i);
        }
    }
    return row;
}

QStringList chainBelow(const QString &mount, const QString &path)
{
    QStringList chain;
    QString running = mount;
    for (const QString &component :
         path.trimmed().mid(mount.size()).split(u'/', Qt::SkipEmptyParts)) {
        running = childFolderPath(running, component);
        chain << running;
    }
    return chain;
}

QString fillChainStep(FolderNode &node, const QString &running, const FolderFillOptions &options)
{
    const FolderNode *found = fillFolderChildren(node, running, options);
    // A sibling whose path merely starts the same (Users2 beside Users) must not take the
    // chain off its way: the folder itself wins.
    for (const auto &child : node.children)
        if (child->data.Path == running)
            return running;
    return found ? found->data.Path : QString();
}

FolderNode *fillDropDownTree(FolderNode &root, const QString &path, const FolderTreeTexts &texts,
                             const QList<DriveInfo> &drives, const QString &desktopPath,
                             const FolderFillOptions &options)
{
    fillDropDownFrame(root, texts, drives, desktopPath, options);
    // The frame puts Computer first, so front() is its header.
    FolderNode &computer = *root.children.front();
    const int driveRow = driveRowHolding(computer, path);
    if (driveRow < 0)
        return nullptr;
    FolderNode *node = computer.children[size_t(driveRow)].get();
    for (const QString &running : chainBelow(node->data.Path, path)) {
        // Each step rescans node and replaces any children it had. The returned path chooses which
        // of the new children to descend into.
        const QString next = fillChainStep(*node, running, options);
        FolderNode *child = nullptr;
        for (const auto &c : node->children)
            if (c->data.Path == next)
                child = c.get();
        // A folder missing on disk, or a step that leaves no matching child, ends the chain with
        // null.
        if (!child)
            return nullptr;
        node = child;
    }
    return node;
}

} // namespace bc
