#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace bc::platform {

enum class DriveType
{
    Unknown,
    Fixed,
    Removable,
    Network,
    CdRom,
    RamDisk
};

struct DriveInfo
{
    QString root;
    DriveType type = DriveType::Unknown;
    QString label;

    friend bool operator==(const DriveInfo &, const DriveInfo &) = default;
};

// The mounted file systems a user sees: "/" first, then removable and user mounts under
// /media, /run/media and /mnt, sorted by path.
QList<DriveInfo> logicalDrives();

// The same from a mounts text (the format of /proc/self/mounts). removableDevices holds
// block device names ("sdb", "mmcblk0") whose /sys/block/<name>/removable is 1; labels maps
// a device path ("/dev/sdb1") to its volume label.
QList<DriveInfo> parseMounts(const QString &mountsText, const QSet<QString> &removableDevices,
                             const QHash<QString, QString> &labels = {});

// The mount points listed in a mounts text, in file order, with their escapes decoded.
QStringList mountPointsIn(const QString &mountsText);
// The longest mount point that contains path ("/" when none does).
QString mountRootFor(const QString &path, const QStringList &mountPoints);

// True when the mount root that holds path can be read.
bool isDriveReady(const QString &path);
// True for "/" (in any spelling that cleans to it): the only root here.
bool isBareDriveRoot(const QString &path);

} // namespace bc::platform
