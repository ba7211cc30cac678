/*
 * Checks how a camera path is built from up to three sources: a recorded track, focus points and
 * zoom regions. The expected numbers show the order of work: recorded zoom is scaled to the
 * strength, focus points pull on that path, smoothing runs over it forwards and backwards, and
 * regions act last with their edges left sharp. Results are read on an even time grid through a
 * lookup by time. Input that is unusable or has no effect gives an empty optional, while
 * cancellation is the one outcome that throws.
 */
#include "recorder/capture/RecorderMotionProcessor.h"

#include "recorder/capture/RecordingFailure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

RecorderMotionSettings processorSettings(double strength, RecorderZoomEasing easing = RecorderZoomEasing::smooth,
                                         RecorderMotionPreset preset = RecorderMotionPreset::balanced)
{
    return RecorderMotionSettings{preset, strength, easing};
}

// Each call makes a new id, so two points with equal values still differ as objects.
RecorderMotionFocus focusAt(double time, double x, double y)
{
    return RecorderMotionFocus{QUuid::createUuid(), time, QPointF(x, y)};
}

RecorderZoomRegion regionOver(double start, double end, double x, double y, double zoom)
{
    return RecorderZoomRegion{QUuid::createUuid(), start, end, x, y, zoom};
}

// Two equal samples give the same view at every time between them, and 100 s outlasts the short
// runs that check values.
RecordingMotionTrack steadyTrack(double zoom, double x = 0.5, double y = 0.5)
{
    RecordingMotionTrack track;
    track.samples = {{0, x, y, zoom}, {100, x, y, zoom}};
    return track;
}

// The output sample at time t on a 60-a-second grid from 0.
const RecordingMotionSample& sampleAt(const RecordingMotionTrack& track, double t)
{
    // Rounds because t × 60 can fall just under a whole number, where truncation would pick the
    // sample before. The index is right only if the duration is a whole number of sixtieths and
    // below the sample cap, as with the runs of 5, 10 and 14 s here; at() throws beyond the end.
    return track.samples.at(static_cast<size_t>(std::lround(t * 60.0)));
}

} // namespace

TEST(RecorderMotionProcessor, NothingToBuildOrUnusableInputGivesNone)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One sample more than the 216000 allowed; times, positions and zoom are otherwise in order.
    RecordingMotionTrack tooLong;
    tooLong.samples.resize(216001);
    for (size_t i = 0; i < tooLong.samples.size(); ++i)
        tooLong.samples[i] = RecordingMotionSample{i * 0.05, 0.5, 0.5, 1};
    RecordingMotionTrack backwards;
    backwards.samples = {{1, 0.5, 0.5, 1}, {0.5, 0.5, 0.5, 1}};
    RecordingMotionTrack negative;
    negative.samples = {{-0.1, 0.5, 0.5, 1}};
    RecordingMotionTrack notFinite;
    notFinite.samples = {{0, 0.5, nan, 1}};
    // The camera part is usable here, so the pointer sample at x 1.5 must be enough to refuse the
    // whole track.
    RecordingMotionTrack badPointers = steadyTrack(1);
    badPointers.pointerSamples = std::vector<RecorderCursorSample>{{0, 1.5, 0.5, true, false, false}};
    RecordingMotionTrack empty;

    // The 13th point lies inside the recording and would pull the camera if it were counted. That
    // the result is still empty shows that the limit of 12 is applied to the list as given, before
    // points outside the recording are dropped.
    std::vector<RecorderMotionFocus> twelveDropped(12, focusAt(-1, 0.5, 0.5));
    twelveDropped.push_back(focusAt(2, 0.6, 0.6));

    const RecorderMotionSettings settings = processorSettings(1.65);
    struct Case {
        const char* name;
        std::optional<RecordingMotionTrack> track;
        double duration;
        std::vector<RecorderMotionFocus> focuses;
        std::vector<RecorderZoomRegion> regions;
    };
    // The duration rows carry a zoomed track that would give a path for a usable duration, so the
    // refusal must come from the duration. The focus and region rows have no track, so once their
    // only entry is dropped nothing is left to build.
    const std::vector<Case> cases{
        {"duration 0", steadyTrack(1.3), 0, {}, {}},
        {"negative duration", steadyTrack(1.3), -5, {}, {}},
        {"duration not a number", steadyTrack(1.3), nan, {}, {}},
        {"infinite duration", steadyTrack(1.3), std::numeric_limits<double>::infinity(), {}, {}},
        {"nothing at all", std::nullopt, 10, {}, {}},
        {"an empty track alone", empty, 10, {}, {}},
        {"216,001 camera samples", tooLong, 10, {}, {}},
        {"camera times going back", backwards, 10, {}, {}},
        {"a negative camera time", negative, 10, {}, {}},
        {"a camera value not finite", notFinite, 10, {}, {}},
        {"pointer samples off the frame", badPointers, 10, {}, {}},
        {"a focus point before the start, alone", std::nullopt, 10, {focusAt(-1, 0.6, 0.6)}, {}},
        {"a focus point after the end, alone", std::nullopt, 10, {focusAt(10.5, 0.6, 0.6)}, {}},
        {"a focus point off somewhere", std::nullopt, 10, {focusAt(5, nan, 0.6)}, {}},
        {"the 13th focus point, after 12 dropped", std::nullopt, 10, twelveDropped, {}},
        {"a region under a tenth of a second", std::nullopt, 10, {}, {regionOver(3.0, 3.05, 0.5, 0.5, 2)}},
        {"a region beyond the end", std::nullopt, 10, {}, {regionOver(11, 14, 0.5, 0.5, 2)}},
        {"a region not finite", std::nullopt, 10, {}, {regionOver(nan, 4, 0.5, 0.5, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecorderMotionProcessor::process(c.track, c.duration, settings, c.focuses, c.regions));
    }
}

// Without camera samples there is no path to compute, but the pointer samples are worth keeping,
// unlike in an empty track. smoothInterpolation is set to false because a computed path carries
// true: its staying false shows that the track was passed through and not rebuilt.
TEST(RecorderMotionProcessor, PointerOnlyTrackComesBackUnchanged)
{
    RecordingMotionTrack pointersOnly;
    pointersOnly.pointerSamples = std::vector<RecorderCursorSample>{{0.5, 0.3, 0.3, true, false, false}};
    pointersOnly.smoothInterpolation = false;
    pointersOnly.sourceCursorHidden = true;
    EXPECT_EQ(RecorderMotionProcessor::process(pointersOnly, 10, processorSettings(1.65), {}, {}), pointersOnly);
}

TEST(RecorderMotionProcessor, SamplesSixtyTimesASecondUpToTheCap)
{
    struct Case {
        double duration;
        size_t count;
        double spacing;
    };
    // 10 s makes 600 intervals and so 601 samples. Half an interval, at 1/120 s, is raised to one,
    // which leaves a sample at each end. 4000 s would need 240001 samples, so the count stops at
    // 216000 and the 215999 intervals stretch to about 0.0185 s.
    const std::vector<Case> cases{
        {10, 601, 1.0 / 60.0},
        {0.01, 2, 0.01},      // at least one interval
        {1.0 / 120.0, 2, 1.0 / 120.0},
        {4000, 216000, 4000.0 / 215999.0},
    };
    RecordingMotionTrack carried = steadyTrack(1.3);
    carried.pointerSamples = std::vector<RecorderCursorSample>{{0.5, 0.3, 0.3, true, false, false}};
    carried.sourceCursorHidden = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const auto out = RecorderMotionProcessor::process(carried, c.duration, processorSettings(1.65), {}, {});
        ASSERT_TRUE(out);
        ASSERT_EQ(out->samples.size(), c.count);
        EXPECT_EQ(out->samples.front().time, 0.0);
        // The last time must equal the duration exactly, also where the spacing isn't a clean
        // fraction, so that the path covers the recording to its end.
        EXPECT_EQ(out->samples.back().time, c.duration);
        EXPECT_NEAR(out->samples[1].time - out->samples[0].time, c.spacing, 1e-12);
        EXPECT_EQ(out->smoothInterpolation, std::optional<bool>(true));
        EXPECT_EQ(out->pointerSamples, carried.pointerSamples);
        EXPECT_EQ(out->sourceCursorHidden, std::optional<bool>(true));
    }
}

TEST(RecorderMotionProcessor, RecordedZoomScalesToTheStrength)
{
    struct Case {
        const char* name;
        double recorded;
        double strength;
        double expected;
    };
    // The expected zoom is 1 + (recorded − 1) / 0.65 × (strength − 1), held at the strength. A
    // recorded 1.3 under strength 2 gives about 1.46. A recorded 1.9 under 1.5 would give about
    // 1.69 and is cut to 1.5.
    const std::vector<Case> cases{
        {"1.65 under strength 2", 1.65, 2, 2},
        {"1.65 under the default strength", 1.65, 1.65, 1.65},
        {"1.3 under strength 2", 1.3, 2, 1 + 0.3 / 0.65},
        {"beyond 1.65 is held at the strength", 1.9, 1.5, 1.5},
        {"1 stays 1", 1, 2, 1},
        {"strength 1 flattens everything", 1.65, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A steady path stays steady through the smoothing.
        const auto out = RecorderMotionProcessor::process(steadyTrack(c.recorded), 5, processorSettings(c.strength), {}, {});
        ASSERT_TRUE(out);
        for (double t : {0.0, 2.5, 5.0})
            EXPECT_NEAR(sampleAt(*out, t).zoom, c.expected, 1e-9) << t;
    }
}

TEST(RecorderMotionProcessor, StrengthOneKeepsTheWholeFrameCentred)
{
    // Over 10 s the path drifts from (0.2, 0.8) to (0.8, 0.3) while its zoom rises from 1 to 1.65,
    // and the focus point and the region pull it off centre as well, so each source is put to the
    // test at strength 1.
    RecordingMotionTrack wandering;
    for (int i = 0; i <= 100; ++i)
        wandering.samples.push_back({i * 0.1, 0.2 + 0.006 * i, 0.8 - 0.005 * i, 1 + 0.0065 * i});
    const auto out = RecorderMotionProcessor::process(wandering, 10, processorSettings(1), {focusAt(3, 0.9, 0.1)},
                                                      {regionOver(5, 8, 0.1, 0.9, 2)});
    ASSERT_TRUE(out);
    // The centre must keep at least 0.5 / zoom from each edge, which at zoom 1 leaves the middle
    // as the only place. The comparison is exact: a small leftover from scaling or smoothing would
    // show here.
    for (const RecordingMotionSample& s : out->samples) {
        ASSERT_EQ(s.zoom, 1.0) << s.time;
        ASSERT_EQ(s.x, 0.5) << s.time;
        ASSERT_EQ(s.y, 0.5) << s.time;
    }
}

TEST(RecorderMotionProcessor, FocusPointPullsTheCameraNearItsTime)
{
    // Without a track: the middle at zoom 1 up to 3 s and from 7 s; the spot
    // at full strength from 3.8 to 6.2 s; the smoothing softens the edges.
    const auto out = RecorderMotionProcessor::process(std::nullopt, 10, processorSettings(1.65, RecorderZoomEasing::linear),
                                                      {focusAt(5, 0.65, 0.6)}, {});
    ASSERT_TRUE(out);
    struct Case {
        double t;
        double x, y, zoom;
        double tolerance;
    };
    // The tolerance widens towards the ramps, where the smoothing still has an effect: 1e-9 at
    // three seconds away, 1e-4 at 1.5 s, 2e-3 at 1.2 s and 1e-2 at 0.7 s. At zoom 1.65 the centre
    // may lie between about 0.303 and 0.697, so the spot (0.65, 0.6) is reached without being held
    // back.
    const std::vector<Case> cases{
        {0, 0.5, 0.5, 1, 1e-9},
        {1.5, 0.5, 0.5, 1, 1e-4},
        {5, 0.65, 0.6, 1.65, 2e-3},
        {4.5, 0.65, 0.6, 1.65, 1e-2},
        {8.5, 0.5, 0.5, 1, 1e-4},
        {10, 0.5, 0.5, 1, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const RecordingMotionSample& s = sampleAt(*out, c.t);
        EXPECT_NEAR(s.x, c.x, c.tolerance);
        EXPECT_NEAR(s.y, c.y, c.tolerance);
        EXPECT_NEAR(s.zoom, c.zoom, c.tolerance);
    }
    // Halfway up the linear ramp (raw weight 0.5 at 3.4 s) the smoothed
    // zoom lies between the ends, well clear of both.
    const double rising = sampleAt(*out, 3.4).zoom;
    EXPECT_GT(rising, 1.2);
    EXPECT_LT(rising, 1.45);
}

TEST(RecorderMotionProcessor, RegionsRampWithTheEasingAndStayInside)
{
    struct Case {
        const char* name;
        RecorderZoomRegion region;
        RecorderMotionSettings settings;
        double t;
        double x, zoom;
    };
    const auto smooth165 = processorSettings(1.65);
    // The ramp is the easing's own length or half the region, whichever is shorter. For smooth at
    // 0.25 s, u = 0.25 / 0.45 = 0.5556 and 3u² − 2u³ = 0.583, so the zoom is 1 + 0.65 × 0.583 =
    // 1.379. Aimed at x 0.95, the centre stops at 1 − 0.5 / zoom: 0.75 at zoom 2 and about 0.697
    // at 1.65, which is computed from the zoom after it is held at the strength.
    const std::vector<Case> cases{
        // A 10 s region, smooth: full weight 0.45 s after the start and up
        // to 0.45 s before the end.
        {"10 s, at its start", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 2.0, 0.5, 1},
        {"10 s, 0.25 s in", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 2.25, 0.5, 1.3789437585733882},
        {"10 s, 0.45 s in", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 2.45, 0.5, 1.65},
        {"10 s, in the middle", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 7, 0.5, 1.65},
        {"10 s, 0.45 s before the end", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 11.55, 0.5, 1.65},
        {"10 s, at its end", regionOver(2, 12, 0.5, 0.5, 1.65), smooth165, 12, 0.5, 1},
        // 0.6 s: ramps over 0.3 s each way.
        {"0.6 s, 0.15 s in", regionOver(2, 2.6, 0.5, 0.5, 1.65), smooth165, 2.15, 0.5, 1.325},
        {"0.6 s, in the middle", regionOver(2, 2.6, 0.5, 0.5, 1.65), smooth165, 2.3, 0.5, 1.65},
        {"snappy ramps over 0.3 s", regionOver(2, 12, 0.5, 0.5, 1.65), processorSettings(1.65, RecorderZoomEasing::snappy),
         2.3, 0.5, 1.65},
        // Two thirds of its 0.75 s ramp: cinematic(2/3) = 0.85093.
        {"cinematic is not full at 0.5 s", regionOver(2, 12, 0.5, 0.5, 1.65),
         processorSettings(1.65, RecorderZoomEasing::cinematic), 2.5, 0.5, 1 + 0.65 * 0.85093},
        {"a region's zoom is held at the strength", regionOver(1, 9, 0.5, 0.5, 1.9), processorSettings(1.5), 5, 0.5, 1.5},
        {"aimed near the edge at zoom 2", regionOver(1, 9, 0.95, 0.5, 2), processorSettings(2), 5, 0.75, 2},
        {"aimed near the edge at the default strength", regionOver(1, 9, 0.95, 0.5, 2), smooth165, 5, 1 - 0.5 / 1.65, 1.65},
        // From −2 to 1 s it acts from 0 to 1 s.
        {"clipped to the start, at 0", regionOver(-2, 1, 0.5, 0.5, 1.65), smooth165, 0, 0.5, 1},
        {"clipped to the start, at 0.5", regionOver(-2, 1, 0.5, 0.5, 1.65), smooth165, 0.5, 0.5, 1.65},
        {"clipped to the start, after", regionOver(-2, 1, 0.5, 0.5, 1.65), smooth165, 1.5, 0.5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = RecorderMotionProcessor::process(std::nullopt, 14, c.settings, {}, {c.region});
        ASSERT_TRUE(out);
        const RecordingMotionSample& s = sampleAt(*out, c.t);
        // The tolerance is tight even at the corners of the ramps, where smoothing would round
        // them off; a region therefore has to act after the smoothing.
        EXPECT_NEAR(s.zoom, c.zoom, 1e-4);
        EXPECT_NEAR(s.x, c.x, 1e-4);
        EXPECT_NEAR(s.y, 0.5, 1e-9);
    }
}

TEST(RecorderMotionProcessor, LaterRegionsActOnEarlierOnesResults)
{
    // Both full at 5 s: the first takes the zoom to 1.4, the second from
    // there to 1.65 and its own spot.
    const auto out = RecorderMotionProcessor::process(
        std::nullopt, 10, processorSettings(1.65), {},
        {regionOver(2, 8, 0.5, 0.5, 1.4), regionOver(4, 6, 0.6, 0.6, 1.65)});
    ASSERT_TRUE(out);
    // At 5 s both regions are past their 0.45 s ramps, so the second replaces zoom and spot
    // entirely. At 3 s it hasn't begun, and the first one's 1.4 stands alone.
    const RecordingMotionSample& s = sampleAt(*out, 5);
    EXPECT_NEAR(s.zoom, 1.65, 1e-9);
    EXPECT_NEAR(s.x, 0.6, 1e-9);
    EXPECT_NEAR(sampleAt(*out, 3).zoom, 1.4, 1e-9);
}

TEST(RecorderMotionProcessor, SmoothingHasNoDelayAndFollowsThePreset)
{
    // A recorded step in zoom at 5 s: the forward and backward passes
    // together keep it centred on 5 s, and a calmer preset spreads it wider.
    RecordingMotionTrack step;
    // The pair at 4.999 and 5 s makes the jump fall between two neighbouring grid samples, 299 and
    // 300, so no output sample lands on the slope. Strength 1.65 leaves the recorded zoom values
    // as they are.
    step.samples = {{0, 0.5, 0.5, 1}, {4.999, 0.5, 0.5, 1}, {5, 0.5, 0.5, 1.65}, {10, 0.5, 0.5, 1.65}};
    // Runs the whole process for one value and returns the zoom by value, since the sample belongs
    // to the local result.
    auto zoomAt = [&](RecorderMotionPreset preset, double t) {
        const auto out = RecorderMotionProcessor::process(step, 10, processorSettings(1.65, RecorderZoomEasing::smooth, preset), {}, {});
        return sampleAt(*out, t).zoom;
    };
    // The step lies between the grid's samples at 4 59/60 s and 5 s: the
    // path around it is point-symmetric about its middle.
    for (RecorderMotionPreset preset : {RecorderMotionPreset::gentle, RecorderMotionPreset::balanced, RecorderMotionPreset::quick}) {
        SCOPED_TRACE(rawValue(preset).toStdString());
        // Sample 300 + k is paired with 299 − k, equally far from the middle of the jump. What the
        // later one has risen above 1, the earlier one must still lack to 1.65; a one-way filter
        // would lag and break this. Staying above 1.325, halfway between the two zooms, shows that
        // the later side is already past the middle.
        for (int k : {0, 5, 20, 60}) {
            SCOPED_TRACE(k);
            const double after = zoomAt(preset, 5.0 + k / 60.0);
            const double before = zoomAt(preset, 5.0 - (k + 1) / 60.0);
            EXPECT_NEAR(after - 1.0, 1.65 - before, 1e-3);
            EXPECT_GT(after, 1.325 - 1e-9);
        }
    }
    // At 4.7 s, before the jump, a zoom above 1 comes from the backward pass, and the wider the
    // smoothing the more of it arrives early. So the order of the three presets can be read off
    // here.
    EXPECT_GT(zoomAt(RecorderMotionPreset::gentle, 4.7), zoomAt(RecorderMotionPreset::balanced, 4.7));
    EXPECT_GT(zoomAt(RecorderMotionPreset::balanced, 4.7), zoomAt(RecorderMotionPreset::quick, 4.7));
}

TEST(RecorderMotionProcessor, CancellationThrowsDuringEveryPass)
{
    RecordingMotionTrack track = steadyTrack(1.3);
    // The first question comes before any work; a run of 4,000 s asks again
    // every 256 samples of each of its three passes.
    for (int answerTrueAt : {1, 2, 900, 1700, 2500}) {
        SCOPED_TRACE(answerTrueAt);
        int asked = 0;
        // Once it has answered true it goes on doing so, as a real cancellation would.
        auto cancelled = [&] { return ++asked >= answerTrueAt; };
        EXPECT_THROW(RecorderMotionProcessor::process(track, 4000, processorSettings(1.65), {},
                                                      {regionOver(1, 3, 0.5, 0.5, 2)}, cancelled),
                     RecordingCancelledException);
    }
    // A callback that keeps answering false must not change the outcome, and the count shows that
    // it was asked at all, even in a short run.
    int asked = 0;
    EXPECT_TRUE(RecorderMotionProcessor::process(track, 10, processorSettings(1.65), {}, {}, [&] {
        ++asked;
        return false;
    }));
    EXPECT_GT(asked, 0);
}
