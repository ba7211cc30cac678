// The removable volumes from captured mount tables, and the texts of the
// disk readout and the eject action.

#include "widgets/utility/UtilityFileSnapshot.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::utilityFileSnapshot;

namespace {

// /proc/self/mountinfo of a desktop with a USB stick whose label has a blank
// (escaped as \040), a second mount of the same partition, a camera card
// under /run/media, and the usual virtual file systems.
const char* const kMountInfoFixture =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n"
    "30 27 259:1 / /boot/efi rw,relatime shared:2 - vfat /dev/nvme0n1p1 rw\n"
    "41 27 0:39 / /media/ana/tmpfs rw - tmpfs tmpfs rw\n"
    "52 27 8:17 / /media/ana/USB\\040STICK rw,nosuid,nodev shared:300 - vfat /dev/sdb1 rw,uid=1000\n"
    "53 27 8:17 / /mnt/again rw shared:300 - vfat /dev/sdb1 rw\n"
    "54 27 8:18 / /media/ana/USB\\040STICK/bind rw - vfat /dev/sdb1 rw\n"
    "60 27 179:1 / /run/media/ana/CAMERA rw,nosuid shared:310 master:1 - exfat /dev/mmcblk0p1 rw\n"
    "61 27 8:33 / /mediator rw - ext4 /dev/sdc1 rw\n";

} // namespace

TEST(UtilityFileSnapshotTest, mountInfoLines)
{
    const QList<Mount> mounts = parseMountInfo(kMountInfoFixture);
    ASSERT_EQ(mounts.size(), 9);
    EXPECT_EQ(mounts[0], (Mount {"/", "/proc", "proc", "proc"}));
    EXPECT_EQ(mounts[4], (Mount {"/", "/media/ana/USB STICK", "vfat", "/dev/sdb1"}));
    // Optional fields before the separator are skipped, however many.
    EXPECT_EQ(mounts[7], (Mount {"/", "/run/media/ana/CAMERA", "exfat", "/dev/mmcblk0p1"}));

    struct Case {
        const char* what;
        QByteArray text;
        int count;
    };
    const std::vector<Case> cases {
        {"empty", "", 0},
        {"no separator", "1 2 8:1 / /media/x rw shared:1 vfat /dev/sdb1 rw\n", 0},
        {"separator without source", "1 2 8:1 / /media/x rw - vfat\n", 0},
        {"separator too early", "1 2 8:1 / - vfat /dev/sdb1 rw\n", 0},
        {"relative mount point", "1 2 8:1 / media/x rw - vfat /dev/sdb1 rw\n", 0},
        {"trailing escape kept as text", "1 2 8:1 / /media/a\\04 rw - vfat /dev/sdb1 rw\n", 1},
        {"no final newline", "1 2 8:1 / /media/a rw - vfat /dev/sdb1 rw", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseMountInfo(c.text).size(), c.count) << c.what;
    EXPECT_EQ(parseMountInfo("1 2 8:1 / /media/a\\04 rw - vfat /dev/sdb1 rw\n").value(0).mountPoint, "/media/a\\04");
    EXPECT_EQ(parseMountInfo("1 2 8:1 / /media/a\\134b rw - vfat /dev/sdb1 rw\n").value(0).mountPoint, "/media/a\\b");
}

TEST(UtilityFileSnapshotTest, removableVolumes)
{
    const QList<Disk> disks = ejectableDisks(parseMountInfo(kMountInfoFixture));
    ASSERT_EQ(disks.size(), 2);
    EXPECT_EQ(disks[0].name, "USB STICK");
    EXPECT_EQ(disks[0].url.toLocalFile(), "/media/ana/USB STICK");
    EXPECT_EQ(disks[0].device, "/dev/sdb1");
    EXPECT_EQ(disks[1].name, "CAMERA");
    EXPECT_EQ(disks[1].device, "/dev/mmcblk0p1");

    // Elsewhere, a volume counts when the kernel calls its device removable;
    // the root volume never does.
    const QList<Mount> elsewhere {Mount {"/", "/", "ext4", "/dev/sdx1"}, Mount {"/", "/mnt/card", "vfat", "/dev/sdx2"},
                                  Mount {"/", "/srv/data", "ext4", "/dev/sda3"}, Mount {"/", "/mnt/tmp", "tmpfs", "tmpfs"}};
    const auto removableX = [](const QString& device) { return device.startsWith(QStringLiteral("/dev/sdx")); };
    const QList<Disk> found = ejectableDisks(elsewhere, removableX);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0], (Disk {QUrl::fromLocalFile("/mnt/card"), "card", "/dev/sdx2"}));
    EXPECT_TRUE(ejectableDisks(elsewhere).isEmpty());

    // The root volume never, whatever it is mounted from.
    EXPECT_TRUE(ejectableDisks({Mount {"/", "/", "ext4", "/dev/sda1"}}).isEmpty());
    // A path that only looks like the media folder is not one.
    EXPECT_TRUE(ejectableDisks({Mount {"/", "/media", "ext4", "/dev/sdb1"}}).isEmpty());
    EXPECT_TRUE(ejectableDisks({Mount {"/", "/media/../etc", "ext4", "/dev/sdb1"}}).isEmpty());
}

TEST(UtilityFileSnapshotTest, statusTexts)
{
    struct CountCase {
        qsizetype count;
        QString text;
    };
    for (const CountCase& c : std::vector<CountCase> {{0, "No extra disks"}, {1, "1 disk"}, {2, "2 disks"}, {12, "12 disks"}})
        EXPECT_EQ(diskCountText(c.count), c.text);

    struct EjectCase {
        int ejected;
        int failed;
        QString text;
    };
    for (const EjectCase& c : std::vector<EjectCase> {
             {0, 0, "Nothing to eject"},
             {1, 0, "Ejected 1"},
             {3, 0, "Ejected 3"},
             {1, 1, QStringLiteral("Ejected 1 \u00b7 1 failed")},
             {0, 2, "Could not eject 2"},
         })
        EXPECT_EQ(ejectStatusText(c.ejected, c.failed), c.text) << c.ejected << " " << c.failed;
}
