/*
 * Reads the steady and boot clocks; the boot clock's seconds are derived from its nanosecond
 * count.
 */
#include "foundation/MonotonicClock.h"

#include <chrono>
#include <ctime>

namespace pierlane {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double bootClockSeconds()
{
    return double(bootClockNanoseconds()) / 1e9;
}

qint64 bootClockNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace pierlane
