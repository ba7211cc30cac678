#include "recorder/capture/RecorderCursorPath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane::RecorderCursorPath {

namespace {

constexpr double bounceDuration = 0.3;

// How many samples are not after t.
size_t countNotAfter(const std::vector<RecorderCursorSample>& samples, double t)
{
    const auto it = std::upper_bound(samples.begin(), samples.end(), t,
                                     [](double time, const RecorderCursorSample& s) { return time < s.time; });
    return static_cast<size_t>(it - samples.begin());
}

} // namespace

std::optional<QPointF> position(const std::vector<RecorderCursorSample>& samples, double t)
{
    if (!std::isfinite(t) || samples.empty())
        return std::nullopt;
    const size_t i = countNotAfter(samples, t);
    if (i == 0)
        return std::nullopt;
    const RecorderCursorSample& s = samples[i - 1];
    if (!s.visible)
        return std::nullopt;
    if (i < samples.size() && samples[i].visible) {
        const RecorderCursorSample& next = samples[i];
        // Two samples at one time would divide by zero.
        const double f = std::clamp((t - s.time) / std::max(next.time - s.time, 0.0001), 0.0, 1.0);
        return QPointF(s.x + f * (next.x - s.x), s.y + f * (next.y - s.y));
    }
    return QPointF(s.x, s.y);
}

std::optional<QPointF> smoothed(const std::vector<RecorderCursorSample>& samples, double t, double smoothing)
{
    const std::optional<QPointF> p = position(samples, t);
    if (!p)
        return std::nullopt;
    if (!std::isfinite(smoothing) || smoothing < 0.0)
        return p;
    const double window = smoothing >= 1.0 ? 0.18 : smoothing * 0.18;
    if (!(window > 0.001))
        return p;
    QPointF sum = 5.0 * *p;
    double weight = 5.0;
    for (int tap = 1; tap <= 4; ++tap) {
        const double d = tap * window / 4.0;
        const double w = 5.0 - tap;
        for (double time : {std::max(t - d, 0.0), std::max(t + d, 0.0)}) {
            if (const std::optional<QPointF> q = position(samples, time)) {
                sum += w * *q;
                weight += w;
            }
        }
    }
    return sum / weight;
}

double bounce(double elapsed)
{
    if (!std::isfinite(elapsed) || elapsed < 0.0 || elapsed >= bounceDuration)
        return 1.0;
    const double u = elapsed / bounceDuration;
    if (u < 0.3) {
        const double v = u / 0.3;
        return 1.0 - 0.24 * v * v * (3.0 - 2.0 * v);
    }
    const double w = (u - 0.3) / 0.7;
    const double rest = 1.0 - w;
    return 0.76 + 0.24 * (1.0 - rest * rest * rest) + 0.04 * std::sin(std::numbers::pi * w) * rest;
}

double bounceScale(const std::vector<RecorderCursorSample>& samples, double t)
{
    if (!std::isfinite(t) || samples.empty())
        return 1.0;
    for (size_t i = countNotAfter(samples, t); i > 0; --i) {
        const RecorderCursorSample& s = samples[i - 1];
        if (t - s.time > bounceDuration)
            break;
        if (s.clicked && s.visible)
            return bounce(t - s.time);
    }
    return 1.0;
}

} // namespace pierlane::RecorderCursorPath
