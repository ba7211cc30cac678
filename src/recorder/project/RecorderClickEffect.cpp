/*
 * Finds the start of the ring window by binary search, then walks forward to the requested time
 * collecting visible clicks.
 */
#include "recorder/project/RecorderClickEffect.h"

#include <algorithm>
#include <cmath>

namespace pierlane::RecorderClickEffect {

std::vector<Ring> rings(const std::vector<RecorderCursorSample>& samples, double time)
{
    std::vector<Ring> alive;
    if (!std::isfinite(time) || samples.empty())
        return alive;
    const double oldest = time - ringLifetime;
    // The first sample whose time is not less than the window's start.
    auto it = std::partition_point(samples.begin(), samples.end(),
        [oldest](const RecorderCursorSample& sample) { return oldest > sample.time; });
    // A click at exactly `time` counts, with progress 0; one made 0.11 s earlier has progress 0.2.
    for (; it != samples.end() && !(it->time > time); ++it) {
        if (it->clicked && it->visible)
            alive.push_back(Ring{(time - it->time) / ringLifetime, it->x, it->y});
    }
    // Oldest come first, so trimming the front keeps the latest: of five, the first two go.
    if (alive.size() > size_t(mostRings))
        alive.erase(alive.begin(), alive.end() - mostRings);
    return alive;
}

} // namespace pierlane::RecorderClickEffect
