/*
 * Moves a scroll position from the last sampled time to the time given, at the current speed and
 * no further than the scrollable height. Speed and height changes first settle the time already
 * passed under the old values, so callers must pass times that do not run backwards.
 */
#include "tools/script/TeleprompterTimeline.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double TeleprompterTimeline::clampedSpeed(double value)
{
    if (!std::isfinite(value))
        return defaultSpeed;
    return std::clamp(value, minimumSpeed, maximumSpeed);
}

void TeleprompterTimeline::stop()
{
    isRunning = false;
    lastSample.reset();
}

void TeleprompterTimeline::bringUpTo(double t)
{
    if (!isRunning || !std::isfinite(t) || !lastSample || t < *lastSample)
        return;
    const double remaining = std::max(maximumOffset - offset, 0.0);
    // The step is cut to the time the remaining distance needs, so elapsed ends with the text: 14
    // points left at speed 28 count as 0.5 s, even when 2 s have passed.
    const double dt = std::min(remaining / speed, t - *lastSample);
    elapsed += dt;
    offset = std::min(offset + speed * dt, maximumOffset);
    lastSample = t;
}

void TeleprompterTimeline::advance(double t)
{
    if (!isRunning || !std::isfinite(t) || !lastSample || t < *lastSample)
        return;
    bringUpTo(t);
    if (!(maximumOffset > offset))
        stop();
}

void TeleprompterTimeline::start(double t)
{
    if (!std::isfinite(t) || isRunning || !(maximumOffset > offset))
        return;
    lastSample = t;
    isRunning = true;
}

void TeleprompterTimeline::setSpeed(double value, double at)
{
    advance(at);
    speed = clampedSpeed(value);
}

void TeleprompterTimeline::setMaximumOffset(double height, double at)
{
    advance(at);
    maximumOffset = std::isfinite(height) && height >= 0 ? height : 0;
    offset = std::min(offset, maximumOffset);
    if (!(maximumOffset > offset))
        stop();
}

void TeleprompterTimeline::pause(double at)
{
    bringUpTo(at);
    stop();
}

void TeleprompterTimeline::reset()
{
    offset = 0;
    elapsed = 0;
    stop();
}

} // namespace pierlane
