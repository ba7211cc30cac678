#pragma once

// The utility kit's readings of the file system: the mounted volumes that
// can be ejected (from the kernel's mount table) and the free space of the
// root volume. Every function blocks, touches no shared state and may run on
// any thread.

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pierlane::utilityFileSnapshot {

// One line of /proc/self/mountinfo.
struct Mount {
    QString root;       // the mounted folder of the file system
    QString mountPoint; // where it is mounted, escapes decoded
    QString fsType;
    QString source;     // "/dev/sdb1", "tmpfs", ...
    bool operator==(const Mount&) const = default;
};

// The lines of mountinfo text that are well formed, in order; others are
// skipped. Octal escapes ("\040" for a blank) are decoded.
QList<Mount> parseMountInfo(const QByteArray& text);

// A volume that can be ejected.
struct Disk {
    QUrl url;     // its mount point
    QString name; // the last component of the mount point
    QString device; // the block device it was mounted from
    bool operator==(const Disk&) const = default;
};

// The removable volumes among `mounts`: block devices mounted by the desktop
// under /media or /run/media (where removable media are mounted), or
// anywhere but "/" when `removable` says the device is removable media.
// Never "/". A device mounted twice is listed once, at its first mount point.
QList<Disk> ejectableDisks(const QList<Mount>& mounts, const std::function<bool(const QString& device)>& removable = {});

// Whether the kernel marks the block device (or the disk of a partition) as
// removable media (/sys/class/block/NAME/removable).
bool blockDeviceRemovable(const QString& device);

// The removable volumes of this system (reads /proc/self/mountinfo; none
// when it cannot be read).
QList<Disk> disks();

// The free-space readout of "/": "12.3 GB free" or "Unavailable".
QString diskFreeText();

// "No extra disks", "1 disk", "2 disks".
QString diskCountText(qsizetype count);
// The outcome of ejecting: "Ejected 2", "Nothing to eject", "Ejected 1 · 1 failed",
// "Could not eject 2".
QString ejectStatusText(int ejected, int failed);

} // namespace pierlane::utilityFileSnapshot
