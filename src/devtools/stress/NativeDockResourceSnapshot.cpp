#include "devtools/stress/NativeDockResourceSnapshot.h"

#include "foundation/MonotonicClock.h"

#include <sys/resource.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

constexpr double bytesPerMiB = 1048576.0;

// The number after `key` on its line, in kB, as MiB.
std::optional<double> kilobytesAfter(const char* text, long length, const char* key)
{
    const size_t keyLength = std::strlen(key);
    long at = 0;
    while (at < length) {
        const char* line = text + at;
        const void* endOfLine = std::memchr(line, '\n', size_t(length - at));
        const long lineLength = endOfLine ? static_cast<const char*>(endOfLine) - line : length - at;
        if (size_t(lineLength) > keyLength && std::memcmp(line, key, keyLength) == 0) {
            long i = long(keyLength);
            while (i < lineLength && (line[i] == ' ' || line[i] == '\t'))
                ++i;
            // No process holds more than 2^53 kB; a longer figure is no
            // reading.
            constexpr unsigned long long limit = 1ULL << 53;
            unsigned long long kilobytes = 0;
            bool digits = false;
            while (i < lineLength && line[i] >= '0' && line[i] <= '9') {
                kilobytes = kilobytes * 10 + unsigned(line[i] - '0');
                if (kilobytes > limit)
                    return std::nullopt;
                digits = true;
                ++i;
            }
            if (!digits)
                return std::nullopt;
            return double(kilobytes) * 1024.0 / bytesPerMiB;
        }
        at += lineLength + 1;
    }
    return std::nullopt;
}

NativeDockResourceSnapshot::Memory readOwnStatus()
{
    // Read with plain system calls: a snapshot is taken inside measured
    // phases and must cost little and allocate nothing.
    char buffer[4096];
    const int descriptor = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return {};
    long filled = 0;
    while (filled < long(sizeof buffer)) {
        const ssize_t step = ::read(descriptor, buffer + filled, sizeof buffer - size_t(filled));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        filled += step;
    }
    ::close(descriptor);
    return NativeDockResourceSnapshot::parseStatus(buffer, filled);
}

} // namespace

double nativeUptime()
{
    return monotonicSeconds();
}

NativeDockResourceSnapshot::NativeDockResourceSnapshot()
{
    wall = nativeUptime();
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0) {
        cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000000.0;
        // The kernel gives the peak in KiB here.
        peakResidentMB = double(usage.ru_maxrss) * 1024.0 / bytesPerMiB;
    }
    const Memory memory = readOwnStatus();
    residentMB = memory.residentMB;
    // The status file's high-water mark is the same peak, counted in pages
    // the way VmRSS is; it keeps the two figures comparable.
    if (memory.peakResidentMB)
        peakResidentMB = *memory.peakResidentMB;
}

NativeDockResourceSnapshot::NativeDockResourceSnapshot(double wall, double cpu, std::optional<double> residentMB,
                                                       double peakResidentMB)
    : wall(wall)
    , cpu(cpu)
    , residentMB(residentMB)
    , peakResidentMB(peakResidentMB)
{
}

NativeDockResourceSnapshot::Memory NativeDockResourceSnapshot::parseStatus(const char* text, long length)
{
    Memory memory;
    if (!text || length <= 0)
        return memory;
    memory.residentMB = kilobytesAfter(text, length, "VmRSS:");
    memory.peakResidentMB = kilobytesAfter(text, length, "VmHWM:");
    return memory;
}

} // namespace pierlane
