#pragma once

#include <QtGlobal>

namespace pierlane {

// Seconds on the monotonic clock, which counts from boot on Linux and never
// jumps with the wall clock.
double monotonicSeconds();

// Nanoseconds on the boot clock (CLOCK_BOOTTIME), which also counts the time
// the system slept: the clock that screen frames, sound and pointer samples
// of a recording share.
qint64 bootClockNanoseconds();

} // namespace pierlane
