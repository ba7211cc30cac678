/*
 * Scans the samples once with a latch: a rise to 1.2 releases it and a fall to 1.08 sets it again,
 * so wobbling in between adds nothing. Zooms 1.0, 1.3, 1.15, 1.3, 1.0, 1.25 at seconds 0 to 5 give
 * the moments 1 and 5.
 */
#include "recorder/capture/RecordingFocusMoments.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pierlane::RecordingFocusMoments {

std::vector<double> times(const RecordingMotionTrack& track, int limit)
{
    std::vector<double> result;
    if (limit <= 0 || track.samples.empty())
        return result;
    // The limit is positive here; a negative one would turn into a huge size_t.
    const size_t most = static_cast<size_t>(std::min(limit, 8));
    bool armed = true;
    double previous = -std::numeric_limits<double>::infinity();
    for (const RecordingMotionSample& s : track.samples) {
        if (!std::isfinite(s.time) || s.time < 0.0 || s.time < previous)
            continue;
        if (!std::isfinite(s.zoom) || s.zoom < 1.0 || s.zoom > 2.0)
            continue;
        if (s.zoom <= 1.08) {
            armed = true;
        } else if (s.zoom >= 1.2 && armed) {
            if (result.empty() || s.time - result.back() >= 2.0) {
                result.push_back(s.time);
                if (result.size() >= most)
                    return result;
            }
            // Cleared even when the rise came too soon: it is dropped, not postponed until the 2
            // seconds are over.
            armed = false;
        }
        // Skipped samples do not get here, so a bad one with a late time does not block those
        // after it.
        previous = s.time;
    }
    return result;
}

} // namespace pierlane::RecordingFocusMoments
