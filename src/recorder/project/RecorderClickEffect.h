#pragma once

// The expanding rings drawn around the pointer after each recorded click:
// which are alive at a moment and how far each has come. Pure; the renderer
// asks for every frame it draws, from any thread.

#include "recorder/capture/RecorderCursorSample.h"

#include <vector>

namespace pierlane::RecorderClickEffect {

// A ring lives this long after its click.
inline constexpr double ringLifetime = 0.55;
// The most rings shown at one moment: the latest clicks.
inline constexpr int mostRings = 3;

struct Ring {
    double progress = 0; // 0 at the click, 1 at the end of the ring's life
    double x = 0;        // the clicked sample's position, unchanged
    double y = 0;

    friend bool operator==(const Ring&, const Ring&) = default;
};

// The rings alive at `time` (seconds on the samples' clock), oldest first:
// one for each visible click within the last ringLifetime seconds up to and
// including `time`, at most the latest mostRings. `samples` are in ascending
// order of time, as recorded; only the samples of that window are visited.
// Empty for a time that is not finite.
std::vector<Ring> rings(const std::vector<RecorderCursorSample>& samples, double time);

} // namespace pierlane::RecorderClickEffect
