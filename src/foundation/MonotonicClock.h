#pragma once

namespace pierlane {

// Seconds on the monotonic clock, which counts from boot on Linux and never
// jumps with the wall clock.
double monotonicSeconds();

} // namespace pierlane
