/*
 * Maps a moment of the edited timeline back into one scene's source.
 */
#include "recorder/render/RecorderTimelineSegment.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {
constexpr double segmentEdgeTolerance = 1e-9;
} // namespace

std::optional<double> RecorderTimelineSegment::sourceTime(double at) const
{
    if (!std::isfinite(at) || at < timelineStart - segmentEdgeTolerance || at > timelineEnd() + segmentEdgeTolerance)
        return std::nullopt;
    const double source = sourceStart + (at - timelineStart) * speed;
    // The edge tolerance can carry `source` slightly past the range, so it is clamped back.
    return std::min(std::max(source, sourceStart), sourceEnd);
}

} // namespace pierlane
