#pragma once

#include <QtGlobal>

namespace pierlane {

// Seconds on the monotonic clock, which counts from boot on Linux and never
// jumps with the wall clock.
double monotonicSeconds();

// Seconds on the boot clock (CLOCK_BOOTTIME): monotonic like the above, but
// it keeps counting while the machine sleeps, so times taken before and
// after a suspend stay apart by the time that really passed.
double bootClockSeconds();
// The same clock in nanoseconds: the clock that screen frames, sound and
// pointer samples of a recording share.
qint64 bootClockNanoseconds();

} // namespace pierlane
