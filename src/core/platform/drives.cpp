/*
 * Lists the mounted volumes a file browser shows on Linux, and maps a path to the mount that holds
 * it. It reads /proc/self/mounts, the removable flags under /sys/block and the labels under
 * /dev/disk/by-label. parseMounts then keeps the root, mounts under /media, /run/media or /mnt,
 * and mounts on removable disks, giving each a type and a label. mountRootFor picks the longest
 * mount point containing a path, and isDriveReady checks access to that root.
 */
#include "core/platform/drives.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace bc::platform {

namespace {

struct MountEntry
{
    QString device;
    QString mountPoint;
    QString fsType;
};

// Decodes the octal escapes of the mounts table (\040 for a blank, \134 for "\", ...).
QString unescapeMountField(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Only a backslash followed by three more characters is tried. For example, "My\040Disk"
        // gives "My Disk", while a backslash followed by non-octal text stays literal.
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const uint code = field.mid(i + 1, 3).toUInt(&ok, 8);
            if (ok && code < 256) {
                out += QChar(char16_t(code));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

QList<MountEntry> mountEntries(const QString &text)
{
    QList<MountEntry> entries;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // The first three fields are device, mount point and file system type; the rest of each
        // line is ignored.
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() < 3)
            continue;
        entries.append({unescapeMountField(fields[0]), unescapeMountField(fields[1]), fields[2]});
    }
    return entries;
}

bool isUnder(const QString &path, const QString &folder)
{
    // The separator check keeps "/mnt/database" from counting as under "/mnt/data".
    return path == folder || path.startsWith(folder + u'/');
}

bool isUserMountPoint(const QString &mountPoint)
{
    return isUnder(mountPoint, QStringLiteral("/media")) ||
           isUnder(mountPoint, QStringLiteral("/run/media")) ||
           isUnder(mountPoint, QStringLiteral("/mnt"));
}

// "/dev/sdb1" belongs to disk "sdb", "/dev/mmcblk0p1" to "mmcblk0".
bool isOnRemovableDisk(const QString &device, const QSet<QString> &removableDevices)
{
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    const QString name = device.mid(5);
    for (const QString &disk : removableDevices) {
        // Example: "/dev/sdb1" with disk "sdb" leaves the rest "1", all digits. A bare "/dev/sdb"
        // leaves an empty rest, which also counts, so the whole disk matches.
        if (!name.startsWith(disk))
            continue;
        QString rest = name.mid(disk.size());
        // A disk whose name ends in a digit numbers its partitions after a "p".
        if (disk.back().isDigit() && !rest.isEmpty()) {
            // For "mmcblk0" the rest "p1" loses its "p", while "mmcblk01" or a bare "p" is
            // rejected.
            if (!rest.startsWith(u'p') || rest.size() == 1)
                continue;
            rest.remove(0, 1);
        }
        if (std::all_of(rest.cbegin(), rest.cend(), [](QChar c) { return c.isDigit(); }))
            return true;
    }
    return false;
}

DriveType typeOf(const MountEntry &entry, const QSet<QString> &removableDevices)
{
    static const QStringList network = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),       QStringLiteral("smbfs"),      QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("davfs"),      QStringLiteral("fuse.davfs2"),
        QStringLiteral("9p"),         QStringLiteral("afs"),        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),  QStringLiteral("fuse.rclone")};
    const QString &fs = entry.fsType;
    // The checks run in order, so a network or optical file system keeps that type even on a
    // removable disk.
    if (network.contains(fs))
        return DriveType::Network;
    if (fs == u"iso9660" || fs == u"udf")
        return DriveType::CdRom;
    if (fs == u"tmpfs" || fs == u"ramfs")
        return DriveType::RamDisk;
    if (isOnRemovableDisk(entry.device, removableDevices))
        return DriveType::Removable;
    return fs.isEmpty() ? DriveType::Unknown : DriveType::Fixed;
}

QSet<QString> removableBlockDevices()
{
    QSet<QString> devices;
    QDirIterator it(QStringLiteral("/sys/block"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        QFile flag(it.filePath() + QStringLiteral("/removable"));
        // A device counts as removable when its "removable" file holds "1".
        if (flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1")
            devices.insert(it.fileName());
    }
    return devices;
}

// /dev/disk/by-label holds one link per labelled volume, its name escaped like udev does.
QHash<QString, QString> volumeLabels()
{
    QHash<QString, QString> labels;
    QDirIterator it(QStringLiteral("/dev/disk/by-label"), QDir::System | QDir::Files);
    while (it.hasNext()) {
        it.next();
        QString label = it.fileName();
        for (qsizetype at; (at = label.indexOf(QLatin1String("\\x"))) >= 0;) {
            bool ok = false;
            const uint code = label.mid(at + 2, 2).toUInt(&ok, 16);
            if (!ok)
                break;
            // Each \xHH escape becomes that character; a malformed escape stops decoding and
            // leaves the rest of the name as it is.
            label.replace(at, 4, QChar(char16_t(code)));
        }
        // The key is the link's resolved device path, which is what the device field of the mounts
        // table is matched against.
        labels.insert(QFileInfo(it.filePath()).canonicalFilePath(), label);
    }
    return labels;
}

QString readMountsText()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(mounts.readAll());
}

} // namespace

QStringList mountPointsIn(const QString &mountsText)
{
    QStringList points;
    for (const MountEntry &entry : mountEntries(mountsText))
        points.append(entry.mountPoint);
    return points;
}

QList<DriveInfo> parseMounts(const QString &mountsText, const QSet<QString> &removableDevices,
                             const QHash<QString, QString> &labels)
{
    // A later mount on the same point hides the earlier one.
    QMap<QString, DriveInfo> byRoot;
    for (const MountEntry &entry : mountEntries(mountsText)) {
        const DriveType type = typeOf(entry, removableDevices);
        // The root, user mount points and removable volumes are shown; any other mount on the same
        // point removes an earlier shown one.
        const bool seen = entry.mountPoint == u"/" || isUserMountPoint(entry.mountPoint) ||
                          type == DriveType::Removable;
        if (!seen) {
            byRoot.remove(entry.mountPoint);
            continue;
        }
        QString label = labels.value(entry.device);
        if (label.isEmpty() && entry.mountPoint != u"/")
            label = entry.mountPoint.mid(entry.mountPoint.lastIndexOf(u'/') + 1);
        byRoot.insert(entry.mountPoint, {entry.mountPoint, type, label});
    }
    QList<DriveInfo> drives;
    // The root always comes first, as a Fixed entry with no label when the table lacks it. The
    // others follow sorted by mount point, the order of the QMap keys.
    if (const auto root = byRoot.take(QStringLiteral("/")); !root.root.isEmpty())
        drives.append(root);
    else
        drives.append({QStringLiteral("/"), DriveType::Fixed, {}});
    drives.append(byRoot.values());
    return drives;
}

QString mountRootFor(const QString &path, const QStringList &mountPoints)
{
    const QString clean =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    QString best = QStringLiteral("/");
    for (const QString &point : mountPoints) {
        // The longest containing mount point wins, with "/" as the fallback. Example:
        // "/mnt/data/x" with "/" and "/mnt/data" gives "/mnt/data".
        if (point.size() > best.size() && isUnder(clean, point))
            best = point;
    }
    return best;
}

QList<DriveInfo> logicalDrives()
{
    return parseMounts(readMountsText(), removableBlockDevices(), volumeLabels());
}

bool isDriveReady(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QString root = mountRootFor(path, mountPointsIn(readMountsText()));
    // Ready means the process can list and enter the mount root.
    return ::access(QFile::encodeName(root).constData(), R_OK | X_OK) == 0;
}

bool isBareDriveRoot(const QString &path)
{
    // Cleaning folds forms such as "/." or "/a/.." into "/".
    return !path.isEmpty() && path.startsWith(u'/') && QDir::cleanPath(path) == u"/";
}

} // namespace bc::platform
