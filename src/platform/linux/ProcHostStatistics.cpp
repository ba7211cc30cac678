#include "platform/linux/ProcHostStatistics.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace pierlane {

namespace {

// The head of a small kernel file: the figures needed sit in its first lines,
// so one read of a page is enough and costs no allocation.
constexpr qsizetype procReadLimit = 4096;

qsizetype readProcHead(const QByteArray& path, char* buffer, qsizetype capacity)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    qsizetype filled = 0;
    while (filled < capacity) {
        const ssize_t got = ::read(fd, buffer + filled, size_t(capacity - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return -1;
        }
        if (got == 0)
            break;
        filled += got;
    }
    ::close(fd);
    return filled;
}

bool isProcSpace(char c)
{
    return c == ' ' || c == '\t';
}

// Reads one unsigned decimal number after optional blanks; moves `at`.
std::optional<quint64> nextProcNumber(QByteArrayView text, qsizetype& at)
{
    while (at < text.size() && isProcSpace(text[at]))
        ++at;
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return std::nullopt;
    quint64 value = 0;
    const char* begin = text.data() + at;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc())
        return std::nullopt;
    at += end - begin;
    return value;
}

// The rest of the line that starts with `key` (the key included), or empty.
QByteArrayView procLineStartingWith(QByteArrayView text, QByteArrayView key)
{
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        if (line.startsWith(key))
            return line.sliced(key.size());
        at = end + 1;
    }
    return {};
}

} // namespace

ProcHostStatistics::ProcHostStatistics(QString procRoot, QString homeFolder)
    : m_statPath(QFile::encodeName(procRoot + QStringLiteral("/stat")))
    , m_meminfoPath(QFile::encodeName(procRoot + QStringLiteral("/meminfo")))
    , m_homeFolder(QFile::encodeName(homeFolder.isEmpty() ? QDir::homePath() : homeFolder))
{
}

std::optional<ProcessorTicks> ProcHostStatistics::parseProcessorTicks(QByteArrayView stat)
{
    // The aggregate line is "cpu" followed by blanks; "cpu0" and the others
    // are single processors.
    QByteArrayView line = procLineStartingWith(stat, "cpu ");
    if (line.isEmpty())
        line = procLineStartingWith(stat, "cpu\t");
    if (line.isEmpty())
        return std::nullopt;
    // user nice system idle iowait irq softirq steal guest guest_nice
    quint64 fields[8] = {};
    int count = 0;
    qsizetype at = 0;
    while (count < 8) {
        const std::optional<quint64> value = nextProcNumber(line, at);
        if (!value)
            break;
        fields[count++] = *value;
    }
    if (count < 4)
        return std::nullopt;
    ProcessorTicks ticks;
    ticks.busy = fields[0] + fields[1] + fields[2] + fields[5] + fields[6] + fields[7];
    ticks.total = ticks.busy + fields[3] + fields[4];
    return ticks;
}

std::optional<MemoryUsage> ProcHostStatistics::parseMemoryUsage(QByteArrayView meminfo)
{
    const auto kilobytes = [&](QByteArrayView key) -> std::optional<quint64> {
        const QByteArrayView rest = procLineStartingWith(meminfo, key);
        qsizetype at = 0;
        const std::optional<quint64> value = nextProcNumber(rest, at);
        // Kilobytes as the kernel counts them (1024 bytes); a value too large
        // for bytes in 64 bits is no reading.
        if (!value || *value > std::numeric_limits<quint64>::max() / 1024)
            return std::nullopt;
        return *value * 1024;
    };
    const std::optional<quint64> total = kilobytes("MemTotal:");
    const std::optional<quint64> available = kilobytes("MemAvailable:");
    if (!total || !available || *total == 0)
        return std::nullopt;
    return MemoryUsage{*total - std::min(*available, *total), *total};
}

std::optional<ProcessorTicks> ProcHostStatistics::processorTicks()
{
    char buffer[procReadLimit];
    const qsizetype size = readProcHead(m_statPath, buffer, procReadLimit);
    if (size <= 0)
        return std::nullopt;
    return parseProcessorTicks(QByteArrayView(buffer, size));
}

std::optional<MemoryUsage> ProcHostStatistics::memoryUsage()
{
    char buffer[procReadLimit];
    const qsizetype size = readProcHead(m_meminfoPath, buffer, procReadLimit);
    if (size <= 0)
        return std::nullopt;
    return parseMemoryUsage(QByteArrayView(buffer, size));
}

std::optional<VolumeCapacity> ProcHostStatistics::homeVolumeCapacity() const
{
    struct statvfs info {};
    if (::statvfs(m_homeFolder.constData(), &info) != 0)
        return std::nullopt;
    const quint64 unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (unit == 0 || info.f_blocks == 0)
        return std::nullopt;
    return VolumeCapacity{quint64(info.f_blocks) * unit, quint64(info.f_bavail) * unit};
}

} // namespace pierlane
