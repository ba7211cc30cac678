#pragma once

// The bounds every motion series of a take shares: three hours of samples at
// the pointer sampler's twenty a second, and the size of the file that holds
// them beside the video.

#include <QtGlobal>

namespace pierlane {

inline constexpr qsizetype maximumMotionSamples = 216000;
inline constexpr qint64 maximumMotionSidecarBytes = 12000000;

} // namespace pierlane
