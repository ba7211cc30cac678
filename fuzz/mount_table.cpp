// The kernel's tables as the utility kit reads them: whatever mountinfo or
// /proc/net/dev hold, parsing never crashes, every mount point is absolute,
// an ejectable volume is never the root folder and comes from a device under
// /media or /run/media, and the traffic text is one of its two forms.

#include "FuzzSupport.h"

#include "widgets/utility/UtilityFileSnapshot.h"
#include "widgets/utility/UtilityReadouts.h"

#include <QDir>
#include <QSet>

using namespace pierlane;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = fuzz::inputBytes(data, size);

    const QList<utilityFileSnapshot::Mount> mounts = utilityFileSnapshot::parseMountInfo(body);
    for (const utilityFileSnapshot::Mount& mount : mounts)
        PIERLANE_FUZZ_CHECK(mount.mountPoint.startsWith(QLatin1Char('/')));

    QSet<QString> devices;
    for (const utilityFileSnapshot::Disk& disk : utilityFileSnapshot::ejectableDisks(mounts)) {
        const QString point = disk.url.toLocalFile();
        PIERLANE_FUZZ_CHECK(point != QLatin1String("/"));
        PIERLANE_FUZZ_CHECK(point.startsWith(QStringLiteral("/media/")) || point.startsWith(QStringLiteral("/run/media/")));
        PIERLANE_FUZZ_CHECK(QDir::cleanPath(point) == point);
        PIERLANE_FUZZ_CHECK(disk.device.startsWith(QStringLiteral("/dev/")));
        PIERLANE_FUZZ_CHECK(!devices.contains(disk.device));
        devices.insert(disk.device);
    }

    const QString text = QString::fromLatin1(body);
    const std::optional<utilityReadouts::NetCounters> counters = utilityReadouts::parseNetDev(text);
    const QString pulse = utilityReadouts::netPulseText(counters);
    PIERLANE_FUZZ_CHECK(counters ? pulse.endsWith(QStringLiteral(" \u2193")) : pulse == QLatin1String("No counters"));
    return 0;
}
