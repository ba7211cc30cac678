/*
 * Moves a frame toward its target one spring step per call, and separately counts late ticks.
 * Frame and velocities carry over between steps, so a target changed midway bends the movement
 * instead of restarting it. The budget signals once, when a run of late ticks exceeds its limit.
 */
#include "notch/NotchMotion.h"

#include "foundation/Animation.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

std::array<double, 4> NotchMotion::components(const QRectF& rect)
{
    return {rect.x() + rect.width() / 2, rect.y(), rect.width(), rect.height()};
}

QRectF NotchMotion::rect(const std::array<double, 4>& c)
{
    return QRectF(c[0] - c[2] / 2, c[1], std::max(c[2], 0.0), std::max(c[3], 0.0));
}

bool NotchMotion::advance(const QRectF& target, double elapsed, double response)
{
    // A negative or NaN elapsed time counts as 0, and 5 seconds as 1.
    const double dt = std::isfinite(elapsed) && elapsed >= 0 ? std::min(elapsed, longestStep) : 0;
    // NaN fails the comparison and becomes the shortest response too.
    const double period = response >= shortestResponse ? response : shortestResponse;
    const Spring spring{period, 1.0};

    const std::array<double, 4> current = components(frame);
    const std::array<double, 4> goal = components(target);
    std::array<double, 4> next{};
    bool settled = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const double offset = current[i] - goal[i];
        const double v = velocity[i];
        next[i] = spring.displacement(dt, offset, v) + goal[i];
        velocity[i] = spring.velocity(dt, offset, v);
        settled = settled && std::abs(next[i] - goal[i]) < settleDistance && std::abs(velocity[i]) < settleSpeed;
    }
    if (settled) {
        frame = target;
        velocity = {0, 0, 0, 0};
        return true;
    }
    frame = rect(next);
    return false;
}

void NotchMotionBudget::noteRequest(double now)
{
    if (now - lastRequest > requestMemory) {
        delayedFrames = 0;
        constrained = false;
    }
    lastRequest = now;
}

bool NotchMotionBudget::noteTick(double elapsed)
{
    if (!(elapsed > 0))
        return false;
    if (elapsed > lateTick) {
        ++delayedFrames;
        // With 50 ms ticks the third in a row returns true; the fourth returns false, as the flag
        // is already set.
        if (delayedFrames > tolerableLateTicks && !constrained) {
            constrained = true;
            return true;
        }
        return false;
    }
    // An on-time tick ends the run of late ones but leaves the constrained flag to noteRequest().
    delayedFrames = 0;
    return false;
}

} // namespace pierlane
