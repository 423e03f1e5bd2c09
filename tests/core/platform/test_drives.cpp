/*
 * Checks how drives are found from mount-table text. parseMounts takes /proc/mounts-style lines, a
 * list of removable disk names and a device-to-label map, and returns DriveInfo entries with the
 * root first and the rest ordered by mount point. mountPointsIn and mountRootFor find the mount
 * that holds a given path, and isBareDriveRoot recognises the filesystem root. logicalDrives and
 * isDriveReady are checked only for what holds on any machine. Each *_data slot fills QTest
 * columns, and the slot of the same name then runs once per row.
 */
#include "core/platform/drives.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace bc::platform;

// Registers DriveInfo with Qt's metatype system so it can be held in a QVariant.
Q_DECLARE_METATYPE(bc::platform::DriveInfo)

namespace {

// Mounts of a laptop with a USB stick, a CD, a network share and a RAM disk.
const char kDesktopMounts[] =
    "sysfs /sys sysfs rw,nosuid,nodev,noexec,relatime 0 0\n"
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "udev /dev devtmpfs rw,nosuid,relatime,size=8000000k 0 0\n"
    "tmpfs /run tmpfs rw,nosuid,nodev,noexec,relatime,size=1600000k,mode=755 0 0\n"
    "/dev/nvme0n1p2 / ext4 rw,relatime,errors=remount-ro 0 0\n"
    "/dev/nvme0n1p1 /boot/efi vfat rw,relatime 0 0\n"
    "tmpfs /dev/shm tmpfs rw,nosuid,nodev 0 0\n"
    "/dev/sda1 /srv/data ext4 rw,relatime 0 0\n"
    "/dev/sdb1 /media/alice/USB\\040STICK vfat rw,nosuid,nodev,relatime 0 0\n"
    "/dev/sr0 /media/alice/CDROM iso9660 ro,nosuid,nodev,relatime 0 0\n"
    "server:/export /mnt/nfs nfs4 rw,relatime,vers=4.2 0 0\n"
    "//nas/share /mnt/share cifs rw,relatime 0 0\n"
    "alice@host: /run/media/alice/remote fuse.sshfs rw,nosuid,nodev 0 0\n"
    "tmpfs /mnt/ram tmpfs rw,relatime,size=1g 0 0\n"
    "/dev/mmcblk0p1 /srv/card exfat rw,relatime 0 0\n"
    "/dev/sdc1 /mnt/backup ext4 rw,relatime 0 0\n";

} // namespace

class TestDrives : public QObject
{
    Q_OBJECT

private slots:
    // Of the sixteen lines, nine drives remain. sysfs, proc, devtmpfs, the /run and /dev/shm tmpfs
    // mounts, /boot/efi and /srv/data are left out. tmpfs under /mnt/ram becomes a RAM disk; nfs4,
    // cifs and fuse.sshfs become network drives; iso9660 becomes a CD-ROM.
    void parsesTheDrivesAUserSees()
    {
        // The second argument names the removable disks: sdb covers the USB stick and mmcblk0 the
        // card. The third maps a device path to a label that replaces the default one.
        const QList<DriveInfo> drives = parseMounts(
            QString::fromUtf8(kDesktopMounts), {QStringLiteral("sdb"), QStringLiteral("mmcblk0")},
            {{QStringLiteral("/dev/sdc1"), QStringLiteral("Backup Disk")}});
        // Without a mapped label, the label is the last folder of the mount point, and the root's
        // label is empty. The \040 escape in the table becomes a space in both the path and the
        // label.
        const QList<DriveInfo> expected = {
            {"/", DriveType::Fixed, ""},
            {"/media/alice/CDROM", DriveType::CdRom, "CDROM"},
            {"/media/alice/USB STICK", DriveType::Removable, "USB STICK"},
            {"/mnt/backup", DriveType::Fixed, "Backup Disk"},
            {"/mnt/nfs", DriveType::Network, "nfs"},
            {"/mnt/ram", DriveType::RamDisk, "ram"},
            {"/mnt/share", DriveType::Network, "share"},
            {"/run/media/alice/remote", DriveType::Network, "remote"},
            // A removable card counts wherever it is mounted.
            {"/srv/card", DriveType::Removable, "card"},
        };
        QCOMPARE(drives, expected);
    }

    void rootComesFirstAndLaterMountsHideEarlierOnes()
    {
        // /media/x and /mnt/a are each mounted more than once, and the later lines win. /media/x
        // ends up Fixed rather than Removable even though sdb1 is listed first. /mnt/a becomes
        // CdRom from its iso9660 line, and the two-field "broken line" adds nothing.
        const QString mounts = QStringLiteral("/dev/sdb1 /media/x vfat rw 0 0\n"
                                              "overlay / overlay rw 0 0\n"
                                              "/dev/sdb1 /mnt/a vfat rw 0 0\n"
                                              "/dev/sdd1 /mnt/a iso9660 ro 0 0\n"
                                              "/dev/sde1 /media/x ext4 rw 0 0\n"
                                              "/dev/sdf1 /media/x /srv/y 0 0\n"
                                              "broken line\n");
        const QList<DriveInfo> drives = parseMounts(mounts, {QStringLiteral("sdb")});
        // Three drives: /, then /media/x, then /mnt/a. The root comes first even though the
        // overlay line for it is the second in the table.
        QCOMPARE(drives.size(), 3);
        QCOMPARE(drives[0], (DriveInfo{"/", DriveType::Fixed, ""}));
        QCOMPARE(drives[1], (DriveInfo{"/media/x", DriveType::Fixed, "x"}));
        QCOMPARE(drives[2], (DriveInfo{"/mnt/a", DriveType::CdRom, "a"}));
        // The root is listed even when the table does not show it.
        QCOMPARE(parseMounts(QString(), {}), QList<DriveInfo>({{"/", DriveType::Fixed, ""}}));
    }

    // A device belongs to a listed disk only when the rest of its name is a partition. sdb1 and
    // sdb itself match sdb, but sdbb1 does not. For mmcblk0 the partition needs its "p", so
    // mmcblk0p2 matches and mmcblk01 does not. A name without /dev/ never matches.
    void partitionsBelongToTheirDisk_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("removable");
        QTest::newRow("partition") << "/dev/sdb1" << true;
        QTest::newRow("whole disk") << "/dev/sdb" << true;
        QTest::newRow("other disk with same start") << "/dev/sdbb1" << false;
        QTest::newRow("card partition") << "/dev/mmcblk0p2" << true;
        QTest::newRow("other card") << "/dev/mmcblk01" << false;
        QTest::newRow("not a device") << "sdb1" << false;
    }

    void partitionsBelongToTheirDisk()
    {
        QFETCH(QString, device);
        QFETCH(bool, removable);
        const QList<DriveInfo> drives =
            parseMounts(device + QStringLiteral(" /srv/x ext4 rw 0 0\n"),
                        {QStringLiteral("sdb"), QStringLiteral("mmcblk0")});
        // The root is always added, and /srv/x is dropped unless it is removable (like /srv/data
        // above). So the count alone tells whether the device matched: 2 with the match, 1
        // without.
        QCOMPARE(drives.size(), removable ? 2 : 1);
        if (removable)
            QCOMPARE(drives[1].type, DriveType::Removable);
    }

    // A mount point must match whole folders: /media/u/sticky is not under /media/u/stick. ".." is
    // resolved first, so /media/u/stick/../x falls back to "/". With /mnt/a and /mnt/a/b both
    // mounted, the longer one holds /mnt/a/b/c.
    void mountRootIsTheLongestMountPointAbove_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::newRow("under a mount") << "/media/u/stick/dir/file"
                                       << "/media/u/stick";
        QTest::newRow("the mount itself") << "/media/u/stick"
                                          << "/media/u/stick";
        QTest::newRow("same prefix, other folder") << "/media/u/sticky"
                                                   << "/";
        QTest::newRow("dots") << "/media/u/stick/../x"
                              << "/";
        QTest::newRow("nested mounts") << "/mnt/a/b/c"
                                       << "/mnt/a/b";
    }

    void mountRootIsTheLongestMountPointAbove()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        // mountPointsIn keeps only the mount-point column of each line, so mountRootFor works on
        // plain paths.
        const QStringList points =
            mountPointsIn(QStringLiteral("/dev/a / ext4 rw 0 0\n"
                                         "/dev/b /media/u/stick vfat rw 0 0\n"
                                         "/dev/c /mnt/a ext4 rw 0 0\n"
                                         "/dev/d /mnt/a/b ext4 rw 0 0\n"));
        QCOMPARE(mountRootFor(path, points), root);
    }

    // Only paths that reduce to "/" count as bare: "//" and "/." do. Empty, a folder with or
    // without a trailing separator, a relative ".", and a drive-letter path do not.
    void bareDriveRoot_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("bare");
        QTest::newRow("root") << "/" << true;
        QTest::newRow("doubled") << "//" << true;
        QTest::newRow("dot") << "/." << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("folder") << "/home" << false;
        QTest::newRow("folder with separator") << "/home/" << false;
        QTest::newRow("relative dot") << "." << false;
        QTest::newRow("windows root") << "C:\\" << false;
    }

    void bareDriveRoot()
    {
        QFETCH(QString, path);
        QFETCH(bool, bare);
        QCOMPARE(isBareDriveRoot(path), bare);
    }

    // Uses the real mount table. A path not yet created under an existing temporary folder still
    // counts as ready, while an empty path never does.
    void drivesOfThisMachine()
    {
        const QList<DriveInfo> drives = logicalDrives();
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.front().root, QStringLiteral("/"));
        QVERIFY(isDriveReady(QStringLiteral("/")));
        QTemporaryDir dir;
        QVERIFY(isDriveReady(dir.path()));
        QVERIFY(isDriveReady(dir.filePath(QStringLiteral("not/yet/there"))));
        QVERIFY(!isDriveReady(QString()));
    }
};

QTEST_GUILESS_MAIN(TestDrives)
#include "test_drives.moc"
