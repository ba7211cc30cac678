/*
 * Reads the boot clock in seconds, rounded to whole nanoseconds.
 */
#include "platform/MediaTime.h"

#include "foundation/MonotonicClock.h"

namespace pierlane {

MediaTime hostClockNow()
{
    return MediaTime::fromSeconds(bootClockSeconds());
}

} // namespace pierlane
