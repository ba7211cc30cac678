/*
 * Checks the rules for a list of clips and the edits made on it. Validate defines which lists are
 * allowed, segments turns a valid list into scenes laid end to end in edited time, and sourceTime
 * maps an edited time back into a scene's source. Split, remove, reorder and setSpeed each return
 * a new list and refuse bad input with an error and a sentence for the user. Failure cases for the
 * edits go through expectFailures, which checks both; where two rules are broken at once, the
 * cases also fix which one is reported.
 */
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/timeline/TimelineTestValues.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pierlane {
namespace {

using E = RecorderTimelineError;
using Clips = std::vector<RecorderClip>;
using test::failureOf;
using test::inf;
using test::nan;
using test::scene;
using test::scenes;
using test::sentenceOf;

// An empty expected value means that the list is accepted.
struct ValidateCase {
    const char* name;
    Clips clips;
    bool allowEmpty;
    std::optional<E> expected;
};

// Takes its list by value, so the caller's clips keep their identifiers. The list must not be
// empty, and it needs two clips or more for the identifiers to clash.
Clips withDuplicateOfFirst(Clips clips)
{
    clips.back().id = clips.front().id;
    return clips;
}

TEST(RecorderTimelineTest, ValidateAcceptsEachLimitAndRefusesJustPastIt)
{
    const QUrl web(QStringLiteral("https://example.com/take.mp4"));
    // The cases fix the order of the checks: first the count, then identifiers across the whole
    // list, then scene by scene the source, the speed, the range and the running length. The 0.1 s
    // minimum applies to edited time, so 0.4 s at speed 4 just passes and 0.1 s at speed 2 fails.
    // At speed 1.000000005 the result is about 0.0999999995 s, within the nanosecond allowed. The
    // cases near 604,800 s start late so that their length stays far below the 24 hour limit.
    const ValidateCase cases[] = {
        {"no scenes where allowed", {}, true, std::nullopt},
        {"no scenes where one is needed", {}, false, E::empty},
        {"one scene", scenes(1), false, std::nullopt},
        {"32 scenes", scenes(32), false, std::nullopt},
        {"33 scenes", scenes(33), false, E::tooManyClips},
        {"33 scenes with a shared identifier count first", withDuplicateOfFirst(scenes(33)), false, E::tooManyClips},
        {"two scenes sharing an identifier", withDuplicateOfFirst(scenes(2)), false, E::duplicateID},
        {"a shared identifier is found before a bad scene",
            withDuplicateOfFirst({scene(0, 1, 9), scene(0, 1)}), false, E::duplicateID},
        {"a web source", {scene(0, 1, 1, web)}, false, E::nonLocalMedia},
        {"a web source before its bad speed", {scene(0, 1, 9, web)}, false, E::nonLocalMedia},
        {"speed 0.25", {scene(0, 1, 0.25)}, false, std::nullopt},
        {"speed 0.2499", {scene(0, 1, 0.2499)}, false, E::invalidSpeed},
        {"speed 4", {scene(0, 1, 4)}, false, std::nullopt},
        {"speed 4.0001", {scene(0, 1, 4.0001)}, false, E::invalidSpeed},
        {"speed not a number", {scene(0, 1, nan)}, false, E::invalidSpeed},
        {"infinite speed", {scene(0, 1, inf)}, false, E::invalidSpeed},
        {"a bad speed before a bad range", {scene(5, 1, 9)}, false, E::invalidSpeed},
        {"start 0", {scene(0, 1)}, false, std::nullopt},
        {"start -0.5", {scene(-0.5, 1)}, false, E::invalidRange},
        {"start -0.0001", {scene(-0.0001, 1)}, false, E::invalidRange},
        {"start not a number", {scene(nan, 1)}, false, E::invalidRange},
        {"end equal to start", {scene(3, 3)}, false, E::invalidRange},
        {"end before start", {scene(3, 2)}, false, E::invalidRange},
        {"end infinite", {scene(0, inf)}, false, E::invalidRange},
        {"604,000 to 604,800 s", {scene(604000, 604800)}, false, std::nullopt},
        {"ending at 604,800.5 s", {scene(604000, 604800.5)}, false, E::invalidRange},
        {"ending at 604,800.001 s", {scene(604000, 604800.001)}, false, E::invalidRange},
        {"0.1 s at speed 1", {scene(0, 0.1, 1)}, false, std::nullopt},
        {"0.1 s at speed 1.000000005, short by under 1e-9 s", {scene(0, 0.1, 1.000000005)}, false, std::nullopt},
        {"0.1 s at speed 1.0001", {scene(0, 0.1, 1.0001)}, false, E::invalidRange},
        {"0.1 s at speed 2", {scene(0, 0.1, 2)}, false, E::invalidRange},
        {"0.0999 s at speed 1", {scene(0, 0.0999)}, false, E::invalidRange},
        {"0.4 s at speed 4", {scene(0, 0.4, 4)}, false, std::nullopt},
        {"a later bad scene", {scene(0, 1), scene(0, 1, 5)}, false, E::invalidSpeed},
        {"exactly 24 hours in three scenes",
            {scene(0, 28800), scene(0, 28800), scene(0, 28800)}, false, std::nullopt},
        {"24 hours and a millisecond",
            {scene(0, 28800), scene(0, 28800), scene(0, 28800.001)}, false, E::durationLimit},
        {"24 hours of slow scenes", {scene(0, 21600, 0.25)}, false, std::nullopt},
        {"a slow scene over 24 hours", {scene(0, 21600.001, 0.25)}, false, E::durationLimit},
        {"the running length is checked after each scene's own rule",
            {scene(0, 86400), scene(0, 1, 9)}, false, E::invalidSpeed},
        {"the running length fails before a later bad scene",
            {scene(0, 86400), scene(0, 1), scene(0, 1, 9)}, false, E::durationLimit},
    };
    for (const ValidateCase& c : cases)
        EXPECT_EQ(failureOf([&] { RecorderTimeline::validate(c.clips, c.allowEmpty); }), c.expected) << c.name;
}

// Each scene starts where the one before it ends: 10 s at speed 1, then 10 / 2 = 5 s from 10, then
// 1 / 0.25 = 4 s from 15. An empty list is accepted here and gives no segments, but other broken
// rules are raised as in validate.
TEST(RecorderTimelineTest, SegmentsLayTheScenesEndToEndAtTheirSpeeds)
{
    const Clips clips{scene(0, 10, 1), scene(0, 10, 2, test::secondSource), scene(3, 4, 0.25)};
    const std::vector<RecorderTimelineSegment> expected{
        {clips[0].id, test::firstSource, 0, 10, 1, 0, 10},
        {clips[1].id, test::secondSource, 0, 10, 2, 10, 5},
        {clips[2].id, test::firstSource, 3, 4, 0.25, 15, 4},
    };
    EXPECT_EQ(RecorderTimeline::segments(clips), expected);
    EXPECT_TRUE(RecorderTimeline::segments({}).empty());
    EXPECT_EQ(failureOf([] { RecorderTimeline::segments({scene(0, 1), scene(0, 0.05)}); }), E::invalidRange);
    EXPECT_EQ(failureOf([] { RecorderTimeline::segments(withDuplicateOfFirst(scenes(2))); }), E::duplicateID);
}

TEST(RecorderTimelineTest, SegmentsDifferInAnyOfTheirSevenFields)
{
    const RecorderTimelineSegment base{QUuid::createUuid(), test::firstSource, 1, 3, 2, 4, 1};
    EXPECT_EQ(base, base);
    // One copy for each field, with just that field altered. If the comparison left a field out,
    // the copy at that index would equal the base. The values needn't fit together, since a
    // segment doesn't recompute its duration.
    std::vector<RecorderTimelineSegment> changed(7, base);
    changed[0].clipID = QUuid::createUuid();
    changed[1].sourceURL = test::secondSource;
    changed[2].sourceStart = 1.5;
    changed[3].sourceEnd = 3.5;
    changed[4].speed = 1;
    changed[5].timelineStart = 5;
    changed[6].duration = 2;
    for (size_t i = 0; i < changed.size(); ++i)
        EXPECT_NE(changed[i], base) << "field " << i;
}

TEST(RecorderTimelineTest, SourceTimeFollowsTheSceneAndForgivesANanosecondAtItsEdges)
{
    // Source 4...10 at speed 2, shown from edited time 10 to 13.
    const RecorderTimelineSegment s{QUuid::createUuid(), test::firstSource, 4, 10, 2, 10, 3};
    struct Case {
        const char* name;
        double at;
        std::optional<double> expected;
    };
    // Inside the scene the source time is 4 + (at - 10) * 2, so 11.5 gives 7. Half a nanosecond
    // early would give 3.999999999 by that sum, and the result is held to 4 instead. A microsecond
    // is beyond the tolerance and gives no time at all.
    const Case cases[] = {
        {"the first instant", 10, 4},
        {"inside", 11.5, 7},
        {"the last instant", 13, 10},
        {"half a nanosecond early holds at the start", 9.9999999995, 4},
        {"half a nanosecond late holds at the end", 13.0000000005, 10},
        {"a microsecond early", 9.999999, std::nullopt},
        {"a microsecond late", 13.000001, std::nullopt},
        {"not a number", nan, std::nullopt},
        {"infinite", inf, std::nullopt},
    };
    // The comparison is exact, so a time held at an edge must be the edge itself and not merely
    // close to it.
    for (const Case& c : cases)
        EXPECT_EQ(s.sourceTime(c.at), c.expected) << c.name;
}

// Each edit's failures carry the sentence the editor shows.
struct EditFailure {
    const char* name;
    // Run twice by expectFailures, so it must fail in the same way on each call. The edits below
    // manage this because they leave the list they are given untouched.
    std::function<void()> edit;
    E error;
    QString sentence;
};

// The error and the sentence are checked apart, so a changed wording and a changed error each show
// up on their own.
void expectFailures(const std::vector<EditFailure>& cases)
{
    for (const EditFailure& c : cases) {
        EXPECT_EQ(failureOf(c.edit), c.error) << c.name;
        EXPECT_EQ(sentenceOf(c.edit), c.sentence) << c.name;
    }
}

// The sentences are written out in full, so a change to what the user reads fails a test even when
// the error stays the same.
const QString unknownSentence = QStringLiteral("The selected scene is no longer in this timeline.");
const QString rangeSentence = QStringLiteral("A scene needs at least 0.1 seconds of edited video.");
const QString positionSentence = QStringLiteral("That position is outside the timeline.");
const QString tooManySentence = QStringLiteral("A timeline can contain up to 32 scenes.");
const QString emptySentence = QStringLiteral("Add a scene to build a timeline.");
// The escape is the multiplication sign, spelled this way so the text doesn't depend on the
// encoding of the source file.
const QString speedSentence = QStringLiteral("Scene speed must be between 0.25\u00D7 and 4\u00D7.");
const QString durationSentence = QStringLiteral("A timeline can be at most 24 hours long.");
const QString duplicateSentence = QStringLiteral("Each scene must have a unique identifier.");

TEST(RecorderTimelineTest, SplitCutsTheSceneAtTheSourceMomentOfThePlayhead)
{
    const Clips clips{scene(0, 10, 1), scene(0, 10, 2, test::secondSource)};
    // The second scene starts at edited time 10 and plays at speed 2, so the playhead at 12 is
    // source moment (12 - 10) * 2 = 4. The pieces are 0...4 and 4...10, both still at speed 2.
    const Clips result = RecorderTimeline::split(clips[1].id, 12, clips);
    ASSERT_EQ(result.size(), 3u);
    EXPECT_EQ(result[0], clips[0]);
    EXPECT_EQ(result[1], (RecorderClip{clips[1].id, test::secondSource, 0, 4, 2}));
    // The new identifier can't be known beforehand, so it is taken from the result here and then
    // checked to be set and different from both old ones.
    EXPECT_EQ(result[2], (RecorderClip{result[2].id, test::secondSource, 4, 10, 2}));
    EXPECT_FALSE(result[2].id.isNull());
    EXPECT_NE(result[2].id, clips[0].id);
    EXPECT_NE(result[2].id, clips[1].id);
    // The list handed in is left as it was.
    EXPECT_EQ(clips[1].end, 10);

    // 31 scenes take one more.
    const Clips thirtyOne = scenes(31);
    // This reaches the limit of 32 exactly; a list that already holds 32 is refused in the next
    // test. The playhead has to lie inside the scene being split, here the sixth.
    EXPECT_EQ(RecorderTimeline::split(thirtyOne[5].id, 5.5, thirtyOne).size(), 32u);
}

TEST(RecorderTimelineTest, SplitRefusesWithTheEditorsSentence)
{
    // The second scene starts at edited time 10 and ends at 15.
    const Clips clips{scene(0, 10, 1), scene(0, 10, 2)};
    const QUuid second = clips[1].id;
    const Clips full = scenes(32);
    // A time on the scene's edge, or within a nanosecond of it, counts as inside and fails because
    // one piece would have no length; a time further out fails as a position. The list is
    // validated before the scene is looked up: the duplicate case overwrites the identifier being
    // searched for and still reports the duplicate. The lookup in turn comes before the check for
    // a full list. An empty list is an unknown scene here, unlike in the other edits.
    expectFailures({
        {"at the scene's start", [&] { RecorderTimeline::split(second, 10, clips); }, E::invalidRange, rangeSentence},
        {"half a nanosecond before the start",
            [&] { RecorderTimeline::split(second, 9.9999999995, clips); }, E::invalidRange, rangeSentence},
        {"before the scene", [&] { RecorderTimeline::split(second, 9.9, clips); }, E::invalidPosition,
            positionSentence},
        {"at the scene's end", [&] { RecorderTimeline::split(second, 15, clips); }, E::invalidRange, rangeSentence},
        {"after the scene", [&] { RecorderTimeline::split(second, 15.1, clips); }, E::invalidPosition,
            positionSentence},
        {"at a time that is not a number", [&] { RecorderTimeline::split(second, nan, clips); }, E::invalidPosition,
            positionSentence},
        {"a first piece of 0.04 s", [&] { RecorderTimeline::split(second, 10.04, clips); }, E::invalidRange,
            rangeSentence},
        {"a second piece of 0.04 s", [&] { RecorderTimeline::split(second, 14.96, clips); }, E::invalidRange,
            rangeSentence},
        {"an unknown scene", [&] { RecorderTimeline::split(QUuid::createUuid(), 12, clips); }, E::unknownClip,
            unknownSentence},
        {"an empty list", [&] { RecorderTimeline::split(second, 12, {}); }, E::unknownClip, unknownSentence},
        {"a full list", [&] { RecorderTimeline::split(full[0].id, 0.5, full); }, E::tooManyClips, tooManySentence},
        {"a full list and an unknown scene", [&] { RecorderTimeline::split(QUuid::createUuid(), 0.5, full); },
            E::unknownClip, unknownSentence},
        {"a list that breaks a rule", [&] { RecorderTimeline::split(second, 12, withDuplicateOfFirst(clips)); },
            E::duplicateID, duplicateSentence},
    });
}

TEST(RecorderTimelineTest, RemoveLeavesTheOthersInOrder)
{
    const Clips clips{scene(0, 1), scene(1, 2), scene(2, 3)};
    EXPECT_EQ(RecorderTimeline::remove(clips[1].id, clips), (Clips{clips[0], clips[2]}));
    const Clips one{scene(0, 1)};
    // Removing the last scene is allowed and leaves an empty list, although an empty list can't be
    // edited by remove again.
    EXPECT_TRUE(RecorderTimeline::remove(one[0].id, one).empty());
    expectFailures({
        {"an unknown scene", [&] { RecorderTimeline::remove(QUuid::createUuid(), clips); }, E::unknownClip,
            unknownSentence},
        {"an empty list", [&] { RecorderTimeline::remove(clips[0].id, {}); }, E::empty, emptySentence},
    });
}

// The index is the scene's place in the finished list, counted after it has been taken out. Moving
// the first of three to index 1 leaves the second and third, then inserts between them.
TEST(RecorderTimelineTest, ReorderPutsTheSceneAtTheIndex)
{
    const Clips c{scene(0, 1), scene(1, 2), scene(2, 3)};
    struct Case {
        const char* name;
        // The scene is named by its place in c, because its identifier is made afresh on each run.
        // The target index is signed like the one reorder takes, which also has to turn down -1.
        size_t moved;
        qsizetype to;
        Clips expected;
    };
    const Case cases[] = {
        {"first to the end", 0, 2, {c[1], c[2], c[0]}},
        {"last to the front", 2, 0, {c[2], c[0], c[1]}},
        {"middle to the front", 1, 0, {c[1], c[0], c[2]}},
        {"first to the middle", 0, 1, {c[1], c[0], c[2]}},
        {"to its own index", 1, 1, c},
    };
    for (const Case& k : cases)
        EXPECT_EQ(RecorderTimeline::reorder(c[k.moved].id, k.to, c), k.expected) << k.name;

    const QUuid unknown = QUuid::createUuid();
    // With three scenes the valid indexes are 0 to 2, so the count itself is already outside. The
    // index is checked before the identifier, but an empty list is reported as such even though
    // index 0 is outside it too.
    expectFailures({
        {"index -1", [&] { RecorderTimeline::reorder(c[0].id, -1, c); }, E::invalidPosition, positionSentence},
        {"index of the count", [&] { RecorderTimeline::reorder(c[0].id, 3, c); }, E::invalidPosition,
            positionSentence},
        {"a bad index before an unknown scene", [&] { RecorderTimeline::reorder(unknown, -1, c); },
            E::invalidPosition, positionSentence},
        {"an unknown scene", [&] { RecorderTimeline::reorder(unknown, 1, c); }, E::unknownClip, unknownSentence},
        {"an empty list", [&] { RecorderTimeline::reorder(c[0].id, 0, {}); }, E::empty, emptySentence},
    });
}

TEST(RecorderTimelineTest, SetSpeedChangesOnlyThatScenesSpeed)
{
    const Clips c{scene(0, 10), scene(5, 9, 2)};
    EXPECT_EQ(RecorderTimeline::setSpeed(c[1].id, 4, c), (Clips{c[0], RecorderClip{c[1].id, c[1].sourceURL, 5, 9, 4}}));
    EXPECT_EQ(RecorderTimeline::setSpeed(c[0].id, 0.25, c),
        (Clips{RecorderClip{c[0].id, c[0].sourceURL, 0, 10, 0.25}, c[1]}));

    // Valid at speed 1, but at speed 4 it would last 0.2 / 4 = 0.05 s, under the 0.1 s minimum.
    const Clips shortScene{scene(0, 0.2)};
    // Together 50,000 s, which is valid. Slowing the first to 0.25 makes it 120,000 s, past the
    // 86,400 s of a day, so the new speed is within its limits and it is the resulting list that
    // fails.
    const Clips longScenes{scene(0, 30000), scene(0, 20000)};
    expectFailures({
        {"speed 0.2499", [&] { RecorderTimeline::setSpeed(c[0].id, 0.2499, c); }, E::invalidSpeed, speedSentence},
        {"speed 4.0001", [&] { RecorderTimeline::setSpeed(c[0].id, 4.0001, c); }, E::invalidSpeed, speedSentence},
        {"speed not a number", [&] { RecorderTimeline::setSpeed(c[0].id, nan, c); }, E::invalidSpeed,
            speedSentence},
        {"0.2 s at speed 4 is under a tenth", [&] { RecorderTimeline::setSpeed(shortScene[0].id, 4, shortScene); },
            E::invalidRange, rangeSentence},
        {"slowed past 24 hours", [&] { RecorderTimeline::setSpeed(longScenes[0].id, 0.25, longScenes); },
            E::durationLimit, durationSentence},
        {"an unknown scene", [&] { RecorderTimeline::setSpeed(QUuid::createUuid(), 2, c); }, E::unknownClip,
            unknownSentence},
        {"an empty list", [&] { RecorderTimeline::setSpeed(c[0].id, 2, {}); }, E::empty, emptySentence},
    });
}

} // namespace
} // namespace pierlane
