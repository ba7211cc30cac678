/*
 * Checks how remap carries a layer's range of edited time from an old clip list to a new one. The
 * range is turned into source moments through the old list, and those moments are looked up in the
 * new list, which can give no piece, one piece or several. The first test gets its lists from the
 * real edits split, reorder, remove and setSpeed; the second builds them by hand to pin down which
 * scenes may receive a layer. Results are compared by expectRanges.
 */
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/timeline/TimelineTestValues.h"

#include <gtest/gtest.h>

#include <vector>

namespace pierlane {
namespace {

using Clips = std::vector<RecorderClip>;
using Ranges = std::vector<RecorderTimeline::Range>;
using test::firstSource;
using test::inf;
using test::nan;
using test::scene;
using test::secondSource;

// Pieces compared to a microsecond: the edited times are sums of scaled
// doubles.
void expectRanges(const Ranges& actual, const Ranges& expected, const char* name)
{
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-6) << name << " piece " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-6) << name << " piece " << i;
    }
}

// The range from start to end is in edited time of the list from, while the expected pieces are in
// edited time of the list to. An empty expected list means the layer has nowhere left to go.
struct RemapCase {
    const char* name;
    double start;
    double end;
    Clips from;
    Clips to;
    Ranges expected;
};

TEST(RecorderTimelineRemapTest, LayersFollowTheirSourceMomentsThroughEachEdit)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    // A: 10 s of the first take; B: 10 s of the second take at speed 2, shown
    // from edited time 10 to 15.
    const Clips two{scene(a, 0, 10, 1, firstSource), scene(b, 0, 10, 2, secondSource)};
    const Clips single{scene(a, 0, 10)};
    // A cut at its fifth second: A keeps 0...5, a new scene shows 5...10.
    const Clips halves = RecorderTimeline::split(a, 5, single);
    // Split keeps the old identifier on the first piece and makes a new one for the second, so it
    // has to be read from the result.
    const QUuid secondHalf = halves[1].id;
    const Clips halvesSwapped = RecorderTimeline::reorder(secondHalf, 0, halves);
    const Clips secondHalfCut = RecorderTimeline::remove(secondHalf, halves);
    const Clips swapped = RecorderTimeline::reorder(b, 0, two);
    // With A at speed 2 it ends at 5 and B runs from 5 to 10. Old time 12...14 is source 4...8 of
    // B, which now shows at 5 + 2 to 5 + 4, that is 7...9.
    const Clips aFaster = RecorderTimeline::setSpeed(a, 2, two);
    // B now runs from 10 to 30. Old time 11...12 is source 2...4, shown at 10 + 2 / 0.5 to 10 + 4
    // / 0.5, so one second becomes four.
    const Clips bSlower = RecorderTimeline::setSpeed(b, 0.5, two);
    // B split at its second source second, and B's first piece removed.
    const Clips bHalves = RecorderTimeline::split(b, 11, two);
    const Clips bFrontCut = RecorderTimeline::remove(b, bHalves);

    // Pieces that touch stay apart: 4...6 across a split gives 4...5 and 5...6. A range that
    // overhangs the old timeline is cut to it, while a range or list that can't be used gives no
    // pieces and raises no error.
    const RemapCase cases[] = {
        {"an unchanged list", 2, 3, two, two, {{2, 3}}},
        {"inside the second half of a split scene", 6, 8, single, halves, {{6, 8}}},
        {"across the cut of a split", 4, 6, single, halves, {{4, 5}, {5, 6}}},
        {"inside a part that was cut away", 6, 8, halves, secondHalfCut, {}},
        {"partly inside a part that was cut away", 4, 7, halves, secondHalfCut, {{4, 5}}},
        {"the second half moved to the front", 6, 8, halves, halvesSwapped, {{1, 3}}},
        {"the first half behind the second", 1, 2, halves, halvesSwapped, {{6, 7}}},
        {"across two scenes that were swapped", 8, 12, two, swapped, {{0, 2}, {13, 15}}},
        {"in the scene that moved back", 2, 3, two, swapped, {{7, 8}}},
        {"in a scene sped up", 4, 6, two, aFaster, {{2, 3}}},
        {"in the scene after one sped up", 12, 14, two, aFaster, {{7, 9}}},
        {"in a scene slowed down", 11, 12, two, bSlower, {{14, 18}}},
        {"into the created second piece of a split", 12, 13, two, bHalves, {{12, 13}}},
        {"after the kept first piece was removed", 12, 13, bHalves, bFrontCut, {{11, 12}}},
        {"in the removed first piece", 10, 10.5, bHalves, bFrontCut, {}},
        {"beyond the old timeline's start is held to it", -5, 2, two, two, {{0, 2}}},
        {"beyond the old timeline's end is held to it", 14, 40, two, two, {{14, 15}}},
        {"wholly after the old timeline", 20, 30, two, two, {}},
        {"the start not below the end", 3, 3, two, two, {}},
        {"the start after the end", 4, 3, two, two, {}},
        {"a start that is not a number", nan, 3, two, two, {}},
        {"an infinite end", 2, inf, two, two, {}},
        {"an old list that breaks a rule", 2, 3, Clips{scene(a, 0, 10), scene(a, 0, 10)}, two, {}},
        {"a new list that breaks a rule", 2, 3, two, Clips{scene(a, 0, 10, 9)}, {}},
        {"a new list without scenes", 2, 3, two, {}, {}},
    };
    for (const RemapCase& c : cases)
        expectRanges(RecorderTimeline::remap(c.start, c.end, c.from, c.to), c.expected, c.name);
}

// A layer stays with the scene whose identifier it was on, provided the source is unchanged.
// Moments that scene no longer shows go to scenes of the same source whose identifier is absent
// from the old list. A scene that was already there gets nothing, even if it shows the very same
// moments.
TEST(RecorderTimelineRemapTest, OnlyTheKeptSceneOrItsCreatedPiecesReceiveTheLayer)
{
    const QUuid a = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    const Clips before{scene(a, 0, 10), scene(other, 0, 10)};
    // This identifier stands in none of the old lists below, which is what marks its scene as
    // created by the edit.
    const QUuid fresh = QUuid::createUuid();

    const RemapCase cases[] = {
        {"a created duplicate of a kept scene gets nothing", 2, 3, Clips{scene(a, 0, 10)},
            Clips{scene(a, 0, 10), scene(fresh, 0, 10)}, {{2, 3}}},
        {"a created scene beside the kept one's range gets its moments", 2, 3, Clips{scene(a, 0, 10)},
            Clips{scene(a, 5, 10), scene(fresh, 0, 5)}, {{7, 8}}},
        {"a created scene takes over when the old one is gone", 2, 3, Clips{scene(a, 0, 10)},
            Clips{scene(fresh, 0, 10)}, {{2, 3}}},
        {"a created scene of another source gets nothing", 2, 3, Clips{scene(a, 0, 10)},
            Clips{scene(fresh, 0, 10, 1, secondSource)}, {}},
        {"another old scene of the same source gets nothing", 2, 3, before, Clips{scene(other, 0, 10), scene(a, 0, 10)},
            {{12, 13}}},
        {"another old scene over the same moments gets nothing", 2, 3,
            Clips{scene(a, 0, 10), scene(other, 2, 4)}, Clips{scene(other, 2, 4), scene(a, 5, 10)}, {}},
        {"the kept scene moved to another source gets nothing", 2, 3, Clips{scene(a, 0, 10)},
            Clips{scene(a, 0, 10, 1, secondSource)}, {}},
    };
    for (const RemapCase& c : cases)
        expectRanges(RecorderTimeline::remap(c.start, c.end, c.from, c.to), c.expected, c.name);
}

TEST(RecorderTimelineRemapTest, PiecesAreSortedByStartWhateverOrderTheyWereFoundIn)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    const Clips before{scene(a, 0, 2), scene(b, 0, 2, 1, secondSource), scene(c, 4, 6)};
    const Clips after{scene(c, 4, 6), scene(b, 0, 2, 1, secondSource), scene(a, 0, 2)};
    // The range covers source 1...2 of a, all of b and 4...5 of c. In the reversed list these land
    // at 5...6, 2...4 and 0...1, so going through the old scenes in order would list them
    // backwards.
    expectRanges(RecorderTimeline::remap(1, 5, before, after), {{0, 1}, {2, 4}, {5, 6}}, "three scenes reversed");
}

} // namespace
} // namespace pierlane
