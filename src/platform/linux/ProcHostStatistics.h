#pragma once

#include "platform/HostStatistics.h"

#include <QByteArrayView>
#include <QString>

namespace pierlane {

// The host's figures from the kernel's process file system (/proc/stat,
// /proc/meminfo) and statvfs of the home folder. The folders
// are injected so that tests can read written fixtures.
class ProcHostStatistics final : public HostStatistics {
public:
    explicit ProcHostStatistics(QString procRoot = QStringLiteral("/proc"), QString homeFolder = {});

    std::optional<ProcessorTicks> processorTicks() override;
    std::optional<MemoryUsage> memoryUsage() override;
    std::optional<VolumeCapacity> homeVolumeCapacity() const override;

    // The aggregate "cpu" line of /proc/stat. Busy time is user, nice,
    // system, irq, softirq and steal; idle and iowait count only towards the
    // total; guest time is already inside user and nice. Needs at least the
    // first four counters.
    static std::optional<ProcessorTicks> parseProcessorTicks(QByteArrayView stat);
    // MemTotal and MemAvailable of /proc/meminfo (kB); used = total − available.
    static std::optional<MemoryUsage> parseMemoryUsage(QByteArrayView meminfo);

private:
    QByteArray m_statPath;
    QByteArray m_meminfoPath;
    QByteArray m_homeFolder;
};

} // namespace pierlane
