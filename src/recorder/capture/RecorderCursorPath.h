#pragma once

// Where the pointer was at any instant of a take, read out of its samples:
// the plain position, a gliding position for the drawn arrow and the dip of
// a click. Each lookup is a binary search, so a frame of a three-hour take
// costs as little as one of a short one. The samples are expected in time
// order, as a valid list is.

#include "recorder/capture/RecorderCursorSample.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace pierlane::RecorderCursorPath {

// The pointer at time t, interpolated towards the next sample while that
// one is visible too, and held after the last sample; none while the pointer
// was outside the captured area, before the first sample, or for a time that
// is not finite.
std::optional<QPointF> position(const std::vector<RecorderCursorSample>& samples, double t);

// The position averaged over a window of up to ±0.18 seconds (smoothing 1),
// weighted towards t; taps where the pointer was absent are left out.
std::optional<QPointF> smoothed(const std::vector<RecorderCursorSample>& samples, double t, double smoothing);

// The scale of the click bounce `elapsed` seconds after a click: a quick dip
// to 0.76 over 90 ms, then an ease back to 1 with a slight overshoot, done
// at 0.3 seconds.
double bounce(double elapsed);

// The bounce of the latest visible click within 0.3 seconds before t; 1
// when there is none.
double bounceScale(const std::vector<RecorderCursorSample>& samples, double t);

} // namespace pierlane::RecorderCursorPath
