/*
 * Checks how mappedMotion joins the motion tracks of separate takes into one track laid out in
 * edited time. Scenes come from placed, which sets source range, speed and edited start by hand,
 * so no clip list is needed. Results go through expectCamera and expectPointer: camera values are
 * interpolated and compared with a tolerance, while pointer samples must match exactly apart from
 * their time. The last tests cover the merged source cursor flag and the cap on the number of
 * samples.
 */
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/timeline/TimelineTestValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pierlane {
namespace {

using Sources = std::vector<RecorderTimeline::MotionSource>;
using test::failureOf;

// The duration follows from the other values, so a caller can't build a segment whose length
// contradicts its speed: placed(2, 6, 2, 4) lasts (6 - 2) / 2 = 2 s and ends at edited time 6.
RecorderTimelineSegment placed(double sourceStart, double sourceEnd, double speed, double timelineStart)
{
    return RecorderTimelineSegment{QUuid::createUuid(), test::firstSource, sourceStart, sourceEnd, speed,
        timelineStart, (sourceEnd - sourceStart) / speed};
}

void expectCamera(const std::vector<RecordingMotionSample>& actual,
    const std::vector<RecordingMotionSample>& expected)
{
    // A failed ASSERT leaves just this helper, which keeps the loop from indexing past the shorter
    // list; the calling test runs on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9) << "camera sample " << i;
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-12) << "camera sample " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-12) << "camera sample " << i;
        EXPECT_NEAR(actual[i].zoom, expected[i].zoom, 1e-12) << "camera sample " << i;
    }
}

void expectPointer(const std::vector<RecorderCursorSample>& actual, const std::vector<RecorderCursorSample>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].time, expected[i].time, 1e-9) << "pointer sample " << i;
        // The time is a scaled sum that may differ in its last digits. Copying it into the
        // expected sample lets the sample's own equality compare the remaining fields exactly.
        RecorderCursorSample sameTime = expected[i];
        sameTime.time = actual[i].time;
        EXPECT_EQ(actual[i], sameTime) << "pointer sample " << i;
    }
}

TEST(RecorderTimelineMotionTest, NoSidecarAnywhereGivesNoTrack)
{
    // An empty list and a list whose scenes all lack a sidecar give the same result. One sidecar
    // among several scenes is enough for a full track, as the next test shows.
    EXPECT_EQ(RecorderTimeline::mappedMotion({}), std::nullopt);
    EXPECT_EQ(RecorderTimeline::mappedMotion({{placed(0, 4, 1, 0), std::nullopt}, {placed(0, 2, 1, 4), std::nullopt}}),
        std::nullopt);
}

TEST(RecorderTimelineMotionTest, EachSceneOpensAndClosesWithItsOwnSamplesInEditedTime)
{
    RecordingMotionTrack take;
    take.samples = {{1, 0.2, 0.2, 1}, {2, 0.3, 0.3, 1.2}, {3, 0.4, 0.4, 1.4}, {5, 0.6, 0.6, 1.6}, {6, 0.7, 0.7, 1.8},
        {7, 0.8, 0.8, 2}};
    take.smoothInterpolation = true;
    take.pointerSamples = std::vector<RecorderCursorSample>{
        {1, 0.1, 0.1, true, true, true},
        {2, 0.2, 0.2, true, false, true}, // exactly at the second scene's first source moment
        {4, 0.4, 0.4, true, true, true},
        {6, 0.6, 0.6, false, false, true}, // exactly at its last
    };
    take.sourceCursorHidden = true;

    // A scene without a sidecar from 0 to 4, then source 2...6 of the take at
    // speed 2, shown from 4 to 6.
    const std::optional<RecordingMotionTrack> track =
        RecorderTimeline::mappedMotion({{placed(0, 4, 1, 0), std::nullopt}, {placed(2, 6, 2, 4), take}});
    ASSERT_TRUE(track.has_value());
    // Source second s of the take lands at 4 + (s - 2) / 2, so 3 goes to 4.5 and 5 to 5.5. The
    // samples at 1 and 7 fall outside the scene. Closing times sit 10 µs before a scene's end,
    // which keeps 3.99999 ahead of the next scene's opening at 4.
    expectCamera(track->samples, {
        {0, 0.5, 0.5, 1},
        {3.99999, 0.5, 0.5, 1},
        {4, 0.3, 0.3, 1.2},
        {4.5, 0.4, 0.4, 1.4},
        {5.5, 0.6, 0.6, 1.6},
        {5.99999, 0.7, 0.7, 1.8},
    });
    ASSERT_TRUE(track->pointerSamples.has_value());
    // The pointer isn't interpolated: the closing sample at 5.99999 repeats the one from source 4,
    // not the one exactly at 6, whereas the camera's closing sample does take its values from 6.
    // Opening and closing samples have their last flag cleared, even where the source sample had
    // it set.
    expectPointer(*track->pointerSamples, {
        {0, 0.5, 0.5, false, false, false},
        {3.99999, 0.5, 0.5, false, false, false},
        {4, 0.2, 0.2, true, false, false},
        {5, 0.4, 0.4, true, true, true},
        {5.99999, 0.4, 0.4, true, true, false},
    });
    // Both flags are true in the take and still come out false, the second because the other scene
    // has no sidecar to say its cursor is hidden.
    EXPECT_EQ(track->smoothInterpolation, std::optional<bool>(false));
    EXPECT_EQ(track->sourceCursorHidden, std::optional<bool>(false));
}

TEST(RecorderTimelineMotionTest, CameraEndsAreInterpolatedAndTimesHeldInsideTheScene)
{
    RecordingMotionTrack take;
    take.samples = {{0, 0.2, 0.4, 1}, {10, 0.6, 0.8, 2}, {19.999995, 0.7, 0.7, 1.5}};
    // Source 5...15 at speed 1 from edited time 3: both ends between samples.
    const std::optional<RecordingMotionTrack> track = RecorderTimeline::mappedMotion({{placed(5, 15, 1, 3), take}});
    ASSERT_TRUE(track.has_value());
    // Source 5 is halfway between the samples at 0 and 10, which gives 0.4, 0.6 and zoom 1.5.
    // Source 15 is 5 / 9.999995 of the way from the sample at 10 to the following one.
    expectCamera(track->samples, {
        {3, 0.4, 0.6, 1.5},
        {8, 0.6, 0.8, 2},
        {12.99999, 0.6 + 0.1 * (5 / 9.999995), 0.8 - 0.1 * (5 / 9.999995), 2 - 0.5 * (5 / 9.999995)},
    });

    // Source 15...20 from edited time 0: the last source sample lies inside
    // the scene, 5 µs before its end, and is held to the scene's last mapped
    // instant 10 µs before it.

    const std::optional<RecordingMotionTrack> nearEnd =
        RecorderTimeline::mappedMotion({{placed(15, 20, 1, 0), take}});
    ASSERT_TRUE(nearEnd.has_value());
    // These are the opening sample, the held one and the closing one. The last two share a time,
    // so code that reads a mapped track can meet a zero gap between neighbours.
    ASSERT_EQ(nearEnd->samples.size(), 3u);
    EXPECT_NEAR(nearEnd->samples[1].time, 4.99999, 1e-9);
    EXPECT_NEAR(nearEnd->samples[2].time, 4.99999, 1e-9);
    // Without pointer samples a scene's pointer is hidden in the centre.
    expectPointer(*nearEnd->pointerSamples,
        {{0, 0.5, 0.5, false, false, false}, {4.99999, 0.5, 0.5, false, false, false}});
}

TEST(RecorderTimelineMotionTest, SourcePointerIsHiddenOnlyWhenEverySceneSaysSo)
{
    RecordingMotionTrack hidden;
    hidden.samples = {{0, 0.5, 0.5, 1}};
    hidden.sourceCursorHidden = true;
    RecordingMotionTrack shown = hidden;
    shown.sourceCursorHidden = false;
    RecordingMotionTrack unsaid = hidden;
    // An unset flag counts like false in the merge, which is why it gets a case of its own.
    unsaid.sourceCursorHidden.reset();

    struct Case {
        const char* name;
        std::vector<std::optional<RecordingMotionTrack>> sidecars;
        bool expected;
    };
    const Case cases[] = {
        {"one hidden", {hidden}, true},
        {"two hidden", {hidden, hidden}, true},
        {"hidden and shown", {hidden, shown}, false},
        {"hidden and unsaid", {unsaid, hidden}, false},
        {"hidden and no sidecar", {hidden, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        Sources sources;
        for (size_t i = 0; i < c.sidecars.size(); ++i)
            sources.emplace_back(placed(0, 1, 1, double(i)), c.sidecars[i]);
        const std::optional<RecordingMotionTrack> track = RecorderTimeline::mappedMotion(sources);
        ASSERT_TRUE(track.has_value()) << c.name;
        EXPECT_EQ(track->sourceCursorHidden, std::optional<bool>(c.expected)) << c.name;
    }
}

// A take with the given numbers of camera and pointer samples, 4 ms apart
// from its first second on.
RecordingMotionTrack manySamples(int cameraCount, int pointerCount)
{
    RecordingMotionTrack take;
    take.samples.reserve(size_t(cameraCount));
    for (int i = 0; i < cameraCount; ++i)
        take.samples.push_back({1 + i * 0.004, 0.5, 0.5, 1});
    // A count of 0 still stores an empty pointer list, not an absent one.
    std::vector<RecorderCursorSample> pointer;
    pointer.reserve(size_t(pointerCount));
    for (int i = 0; i < pointerCount; ++i)
        pointer.push_back({1 + i * 0.004, 0.5, 0.5, true, false, false});
    take.pointerSamples = std::move(pointer);
    return take;
}

TEST(RecorderTimelineMotionTest, EachMappedSeriesHoldsAtMost216000Samples)
{
    using E = RecorderTimelineError;
    // The scene is long enough for the largest series: the last of 215,999 samples lies at 1 +
    // 215,998 × 0.004 = 864.992 s and the first at 1 s, so none is dropped or meets an end of the
    // scene.
    const RecorderTimelineSegment whole = placed(0, 1000, 1, 0);
    struct Case {
        const char* name;
        Sources sources;
        std::optional<E> expected;
    };
    // The cap counts the joined series, not each scene. The cut at 800.998 falls between the
    // samples at 800.996 and 801, so the case at the bound holds 200,000 + 15,996 + 2 × 2 =
    // 216,000.
    const Case cases[] = {
        // Each scene adds an opening and a closing sample to the ones inside it.
        {"216,000 camera samples", {{whole, manySamples(215998, 0)}}, std::nullopt},
        {"216,001 camera samples", {{whole, manySamples(215999, 0)}}, E::motionLimit},
        {"216,000 pointer samples", {{whole, manySamples(0, 215998)}}, std::nullopt},
        {"216,001 pointer samples", {{whole, manySamples(0, 215999)}}, E::motionLimit},
        // 200,000 inside the first scene and the rest inside the second,
        // each scene adding two of its own.
        {"two scenes at the bound", {{placed(0, 800.998, 1, 0), manySamples(215996, 0)},
            {placed(800.998, 1000, 1, 800.998), manySamples(215996, 0)}}, std::nullopt},
        {"two scenes past the bound", {{placed(0, 800.998, 1, 0), manySamples(215997, 0)},
            {placed(800.998, 1000, 1, 800.998), manySamples(215997, 0)}}, E::motionLimit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf([&] { RecorderTimeline::mappedMotion(c.sources); }), c.expected) << c.name;
}

} // namespace
} // namespace pierlane
