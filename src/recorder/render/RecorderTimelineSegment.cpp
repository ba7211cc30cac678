#include "recorder/render/RecorderTimelineSegment.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {
constexpr double edgeTolerance = 1e-9;
} // namespace

std::optional<double> RecorderTimelineSegment::sourceTime(double at) const
{
    if (!std::isfinite(at) || at < timelineStart - edgeTolerance || at > timelineEnd() + edgeTolerance)
        return std::nullopt;
    const double source = sourceStart + (at - timelineStart) * speed;
    return std::min(std::max(source, sourceStart), sourceEnd);
}

} // namespace pierlane
