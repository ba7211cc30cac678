/*
 * Finds the volumes a user could eject by splitting the kernel's mount table into mounts and
 * filtering those by mount point and device. Parsing and filtering work on values passed in, and
 * whether a device is removable is asked through a callback, so both can run without the live
 * system; disks() joins them to the real table and to sysfs. A table that cannot be read gives an
 * empty list, and a device that cannot be looked up counts as not removable. The remaining
 * functions produce readout and status texts.
 */
#include "widgets/utility/UtilityFileSnapshot.h"

#include "widgets/utility/UtilityReadouts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

namespace pierlane::utilityFileSnapshot {

namespace {

// mountinfo escapes blanks, tabs, newlines and backslashes as \ and three
// octal digits; anything else stays as it is.
QString decodeMountField(const QByteArray& field)
{
    // Bytes are collected first and decoded as a name at the end, since an escape yields a byte
    // and not a character. "\040" gives 0*64 + 4*8 + 0 = 32, a blank.
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size()) {
            const char a = field[i + 1], b = field[i + 2], d = field[i + 3];
            const auto octal = [](char x) { return x >= '0' && x <= '7'; };
            if (octal(a) && octal(b) && octal(d)) {
                const int value = (a - '0') * 64 + (b - '0') * 8 + (d - '0');
                // Three octal digits reach 511, which does not fit a byte; such a sequence stays
                // as written.
                if (value <= 0xff) {
                    out.append(char(value));
                    i += 3;
                    continue;
                }
            }
        }
        out.append(c);
    }
    return QFile::decodeName(out);
}

bool isUnderRemovableMediaRoot(const QString& mountPoint)
{
    // Cleaning first resolves ".." and doubled slashes, so "/media/../srv" does not pass. The
    // slash that ends the prefixes keeps out "/media" itself and names such as "/media2".
    const QString clean = QDir::cleanPath(mountPoint);
    return clean.startsWith(QStringLiteral("/media/")) || clean.startsWith(QStringLiteral("/run/media/"));
}

} // namespace

QList<Mount> parseMountInfo(const QByteArray& text)
{
    QList<Mount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        QList<QByteArray> fields = line.split(' ');
        fields.removeAll(QByteArray());
        // id parent major:minor root mount-point options [optional...] - type source super-options
        qsizetype separator = -1;
        // The optional fields vary in number, so type and source are found from the "-" that ends
        // them: with one optional field it is at index 7, the type at 8 and the source at 9.
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                separator = i;
                break;
            }
        }
        // Also drops the empty piece after the table's last newline.
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        Mount mount;
        mount.root = decodeMountField(fields[3]);
        mount.mountPoint = decodeMountField(fields[4]);
        mount.fsType = decodeMountField(fields[separator + 1]);
        mount.source = decodeMountField(fields[separator + 2]);
        if (!mount.mountPoint.startsWith(QLatin1Char('/')))
            continue;
        mounts.append(mount);
    }
    return mounts;
}

QList<Disk> ejectableDisks(const QList<Mount>& mounts, const std::function<bool(const QString& device)>& removable)
{
    QList<Disk> list;
    QSet<QString> devices;
    for (const Mount& mount : mounts) {
        const QString point = QDir::cleanPath(mount.mountPoint);
        if (point == QLatin1String("/") || !mount.source.startsWith(QStringLiteral("/dev/")) || devices.contains(mount.source))
            continue;
        // The callback comes last, so a device is looked up only when the folder has not settled
        // the matter; an empty callback counts as no.
        if (!isUnderRemovableMediaRoot(point) && !(removable && removable(mount.source)))
            continue;
        // A device is remembered only once it is listed, so a mount skipped above does not hide a
        // later one of the same device.
        devices.insert(mount.source);
        Disk disk;
        disk.url = QUrl::fromLocalFile(point);
        disk.name = point.section(QLatin1Char('/'), -1);
        disk.device = mount.source;
        list.append(disk);
    }
    return list;
}

QList<Disk> disks()
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    // A procfs file reports no size: read to the end, with a generous cap.
    return ejectableDisks(parseMountInfo(table.read(4 * 1024 * 1024)), &blockDeviceRemovable);
}

bool blockDeviceRemovable(const QString& device)
{
    // /dev/disk/by-label/... names are links to the device node.
    const QString node = QFileInfo(device).canonicalFilePath();
    // A path that does not exist resolves to an empty string and is refused here.
    if (!node.startsWith(QStringLiteral("/dev/")))
        return false;
    const QString name = node.section(QLatin1Char('/'), -1);
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    // The class entry is a link into the device tree. Resolving it gives a partition's folder
    // inside its disk's, which the parent lookup at the end relies on.
    const QString folder = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    // A file that cannot be opened counts as not set; trimming drops the newline after the digit.
    const auto flag = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) && file.read(8).trimmed() == "1";
    };
    if (flag(folder + QStringLiteral("/removable")))
        return true;
    // A partition's flag is its disk's, one folder up.
    return QFileInfo::exists(folder + QStringLiteral("/partition")) && flag(QFileInfo(folder).path() + QStringLiteral("/removable"));
}

QString diskFreeText()
{
    const QStorageInfo root(QDir::rootPath());
    if (!root.isValid() || !root.isReady())
        return utilityReadouts::diskFreeText(std::nullopt);
    return utilityReadouts::diskFreeText(root.bytesAvailable());
}

QString diskCountText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("No extra disks");
    if (count == 1)
        return QStringLiteral("1 disk");
    return QString::number(count) + QStringLiteral(" disks");
}

QString ejectStatusText(int ejected, int failed)
{
    // Has to come before the next test, or two failures without a success would read "Ejected 0 ·
    // 2 failed".
    if (failed > 0 && ejected == 0)
        return QStringLiteral("Could not eject %1").arg(failed);
    if (failed > 0)
        return QStringLiteral("Ejected %1 \u00b7 %2 failed").arg(ejected).arg(failed);
    if (ejected > 0)
        return QStringLiteral("Ejected %1").arg(ejected);
    return QStringLiteral("Nothing to eject");
}

} // namespace pierlane::utilityFileSnapshot
