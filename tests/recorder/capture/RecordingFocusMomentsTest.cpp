/*
 * Runs RecordingFocusMoments::times over small hand-written zoom tracks and compares the whole
 * list of returned times. The cases pin down a hysteresis: a zoom of 1.2 or more counts once, and
 * the next rise can count only after the zoom has come down to 1.08 or less. Moments lie at least
 * 2 s apart, and the list holds no more than the limit or 8, whichever is smaller.
 */
#include "recorder/capture/RecordingFocusMoments.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace pierlane;

namespace {

RecordingMotionTrack zoomTrack(const std::vector<std::pair<double, double>>& timesAndZooms)
{
    RecordingMotionTrack track;
    for (const auto& [time, zoom] : timesAndZooms)
        track.samples.push_back(RecordingMotionSample{time, 0.5, 0.5, zoom});
    return track;
}

} // namespace

TEST(RecordingFocusMoments, FindsTheStartsOfZoomIns)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::pair<double, double>> manyRises;
    // Twenty rises at 1, 4, 7 and so on up to 58, each preceded by a drop to 1.0 that rearms, so
    // only the limit can shorten the result.
    for (int i = 0; i < 20; ++i) {
        manyRises.push_back({i * 3.0, 1.0});
        manyRises.push_back({i * 3.0 + 1, 1.3});
    }
    struct Case {
        const char* name;
        RecordingMotionTrack track;
        int limit;
        std::vector<double> expected;
    };
    // In the last case the sample at 1.9 comes after the one at 2 and is ignored. Its zoom of 1.0
    // therefore does not rearm, and the rise at 5 gives no second moment.
    const std::vector<Case> cases{
        {"no samples", zoomTrack({}), 8, {}},
        {"limit 0", zoomTrack({{0, 1.3}}), 0, {}},
        {"negative limit", zoomTrack({{0, 1.3}}), -3, {}},
        // The rise at 2.5 is under 2 s after the one at 1 and disarms until
        // the zoom is back at 1.05.
        {"too soon after a moment", zoomTrack({{0, 1.0}, {1, 1.3}, {2, 1.0}, {2.5, 1.3}, {4, 1.05}, {5, 1.25}}), 8, {1, 5}},
        {"starting zoomed in", zoomTrack({{0.7, 1.3}, {2, 1.3}}), 8, {0.7}},
        {"a rise that stays up counts once", zoomTrack({{0, 1}, {1, 1.3}, {4, 1.4}, {8, 1.65}}), 8, {1}},
        {"between 1.08 and 1.2 does not rearm", zoomTrack({{0, 1}, {1, 1.3}, {4, 1.1}, {7, 1.3}}), 8, {1}},
        {"1.08 rearms", zoomTrack({{0, 1}, {1, 1.3}, {4, 1.08}, {7, 1.2}}), 8, {1, 7}},
        {"just under 1.2 is no moment", zoomTrack({{0, 1}, {1, 1.19999}}), 8, {}},
        {"exactly 2 s apart", zoomTrack({{0, 1}, {1, 1.3}, {2, 1}, {3, 1.3}}), 8, {1, 3}},
        {"limit 2", std::move(zoomTrack(manyRises)), 2, {1, 4}},
        {"never more than 8", zoomTrack(manyRises), 20, {1, 4, 7, 10, 13, 16, 19, 22}},
        {"unusable samples passed over",
         zoomTrack({{0, 1}, {nan, 1.3}, {-1, 1.3}, {1, 2.5}, {1.5, nan}, {2, 1.3}, {1.9, 1.0}, {5, 1.3}}), 8, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecordingFocusMoments::times(c.track, c.limit), c.expected);
    }
}
