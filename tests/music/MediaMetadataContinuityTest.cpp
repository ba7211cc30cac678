// Title-less updates keep the previous track on screen, frozen, for up to
// three seconds; paused players, inconsistent updates and expired windows
// give nothing playing.
#include "music/MediaMetadataContinuity.h"

#include <gtest/gtest.h>

#include <functional>

using namespace pierlane;

namespace {

// Each time in these tests is this instant plus an offset, handed to receive() as an argument, so
// no test has to sleep through the window. It has no millisecond part, so the ISO text in the
// track's timestamp loses nothing.
const QDateTime continuityStart = QDateTime(QDate(2026, 5, 1), QTime(9, 0, 0), Qt::UTC);

// The item on screen before the gap: position 50 of 200, measured at continuityStart and advancing
// at rate 1. Ten seconds later its position is therefore 60.
PlayingItem continuityTrack()
{
    PlayingItem item;
    item.title = QStringLiteral("A");
    item.artist = QStringLiteral("Band");
    item.bundleIdentifier = QStringLiteral("spotify.desktop");
    item.playing = true;
    item.playbackRate = 1;
    item.duration = 200;
    item.elapsedTime = 50;
    item.timestamp = continuityStart.toString(Qt::ISODate);
    return item;
}

// Builds a title-less update from the same player as continuityTrack(). The change callback runs
// after the defaults are set, so a case can replace any field, the title included. Playing and
// rate stay absent unless a case sets them, and absent does not count as paused.
PlayingItem continuityUntitled(std::function<void(PlayingItem&)> change = nullptr)
{
    PlayingItem item;
    // A title that is present but null. hasTitle() treats it like an absent one.
    item.title = QString();
    item.bundleIdentifier = QStringLiteral("spotify.desktop");
    // A std::function made from nullptr is empty, and calling it would throw
    // std::bad_function_call.
    if (change)
        change(item);
    return item;
}

using ContinuityKind = MediaMetadataContinuity::Update::Kind;

} // namespace

TEST(MediaMetadataContinuity, BridgesAGapForThreeSecondsOnly)
{
    struct Step {
        qint64 atMs;
        // nullopt is the player reporting nothing at all, as opposed to an item without a title.
        std::optional<PlayingItem> incoming;
        ContinuityKind kind;
        bool hasItem;
    };
    // Differs from the first track by title alone, so the pass-through check further down can tell
    // the two apart.
    PlayingItem titled = continuityTrack();
    titled.title = QStringLiteral("B");
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The window is half open: 2900 ms is still bridged, 3000 ms is not. In the third case the
    // title at 2000 ms must clear the deadline. Were the old one of 3000 ms kept, the gap at 4000
    // ms would count as expired; instead it opens a new window that ends at 7000 ms. An explicit
    // playing=false, a rate of 0 or another bundle identifier refuses the bridge from the first
    // update.
    const Case cases[] = {
        {"window closes at three seconds",
         {{0, continuityUntitled(), ContinuityKind::recovering, true},
          {2900, continuityUntitled(), ContinuityKind::recovering, true},
          {3000, continuityUntitled(), ContinuityKind::current, false}}},
        {"nothing playing is bridged too",
         {{0, std::nullopt, ContinuityKind::recovering, true}, {3500, std::nullopt, ContinuityKind::current, false}}},
        {"titled update closes the window and a new one opens",
         {{0, continuityUntitled(), ContinuityKind::recovering, true},
          {2000, titled, ContinuityKind::current, true},
          {4000, continuityUntitled(), ContinuityKind::recovering, true},
          {6900, continuityUntitled(), ContinuityKind::recovering, true},
          {7000, continuityUntitled(), ContinuityKind::current, false}}},
        {"blank title counts as missing", {{0, continuityUntitled([](PlayingItem& i) { i.title = QStringLiteral(" \n"); }),
                                            ContinuityKind::recovering, true}}},
        {"paused player is not bridged",
         {{0, continuityUntitled([](PlayingItem& i) { i.playing = false; }), ContinuityKind::current, false}}},
        {"halted player is not bridged",
         {{0, continuityUntitled([](PlayingItem& i) { i.playbackRate = 0; }), ContinuityKind::current, false}}},
        {"other source is not bridged",
         {{0, continuityUntitled([](PlayingItem& i) { i.bundleIdentifier = QStringLiteral("x.desktop"); }),
           ContinuityKind::current, false}}},
    };
    for (const Case& c : cases) {
        // A new object for each case, since an open deadline would carry over into the next one.
        MediaMetadataContinuity continuity;
        // Plays the part of the screen: what one step returns is the previous item of the next.
        std::optional<PlayingItem> shown = continuityTrack();
        for (const Step& step : c.steps) {
            const QDateTime now = continuityStart.addMSecs(step.atMs);
            const MediaMetadataContinuity::Update update = continuity.receive(step.incoming, shown, now);
            EXPECT_EQ(update.kind, step.kind) << c.name << " at " << step.atMs;
            EXPECT_EQ(update.item.has_value(), step.hasItem) << c.name << " at " << step.atMs;
            if (update.kind == ContinuityKind::recovering) {
                // The ASSERT ends the whole test, not just this case, because a bridge without a
                // deadline could never expire.
                ASSERT_TRUE(continuity.deadline) << c.name;
                // These fields are optionals, so the check is for absence. A present playing=false
                // or rate of 0 would fail here, because the bridged copy makes no statement about
                // playback.
                EXPECT_FALSE(update.item->playing) << c.name;
                EXPECT_FALSE(update.item->timestamp) << c.name;
                EXPECT_FALSE(update.item->playbackRate) << c.name;
                EXPECT_TRUE(update.item->hasTitle()) << c.name;
            } else {
                // Holds for both ways to get here: a titled update that ends the gap, and a gap
                // that is refused or has expired.
                EXPECT_FALSE(continuity.deadline) << c.name << " at " << step.atMs;
                if (update.item) {
                    // An item that is not bridged must come through unchanged, with its own
                    // timestamp and rate.
                    EXPECT_EQ(update.item, step.incoming) << c.name;
                }
            }
            // From the second step of a gap on, the previous item is the frozen copy, which has no
            // playing flag or rate. It must still qualify for bridging until the deadline.
            shown = update.item;
        }
    }
}

// With nothing on screen there is nothing to freeze. The deadline must stay unset too, or a later
// gap would start with part of its window used up.
TEST(MediaMetadataContinuity, WithoutAPreviousItemNothingIsBridged)
{
    MediaMetadataContinuity continuity;
    EXPECT_EQ(continuity.receive(continuityUntitled(), std::nullopt, continuityStart),
              MediaMetadataContinuity::Update::current(std::nullopt));
    EXPECT_FALSE(continuity.deadline);
}

// The second title-less update comes at 1000 ms and must leave the deadline at 3000 ms, not move
// it to 4000 ms. Otherwise a player that keeps sending such updates would hold the old track on
// screen for good.
TEST(MediaMetadataContinuity, DeadlineIsSetOnceAndNotExtended)
{
    MediaMetadataContinuity continuity;
    const PlayingItem shown = continuityTrack();
    continuity.receive(continuityUntitled(), shown, continuityStart);
    ASSERT_TRUE(continuity.deadline);
    EXPECT_EQ(*continuity.deadline, continuityStart.addMSecs(3000));
    continuity.receive(continuityUntitled(), shown, continuityStart.addMSecs(1000));
    EXPECT_EQ(*continuity.deadline, continuityStart.addMSecs(3000));
}

// The position is worked out at the moment of the gap: 50 plus 10 seconds at rate 1 gives 60.
// Playing, timestamp and rate are then cleared so that nothing advances it again.
TEST(MediaMetadataContinuity, BridgedItemHoldsTheExtrapolatedPosition)
{
    MediaMetadataContinuity continuity;
    const MediaMetadataContinuity::Update update
        = continuity.receive(continuityUntitled(), continuityTrack(), continuityStart.addSecs(10));
    ASSERT_EQ(update.kind, ContinuityKind::recovering);
    // Comparing the whole item also proves that title, artist, bundle identifier and duration
    // survive the freeze.
    PlayingItem expected = continuityTrack();
    expected.playing.reset();
    expected.timestamp.reset();
    expected.playbackRate.reset();
    expected.elapsedTime = 60;
    EXPECT_EQ(update.item, expected);

    // A second bridge from the frozen copy keeps the same position.
    MediaMetadataContinuity again;
    // A new object has no deadline, so this opens a window of its own. Ten more seconds have
    // passed, yet the position must not become 70, because the frozen copy no longer says it is
    // playing.
    const MediaMetadataContinuity::Update held = again.receive(std::nullopt, update.item, continuityStart.addSecs(20));
    ASSERT_TRUE(held.item);
    EXPECT_EQ(held.item->elapsedTime, 60.0);

    // Without a duration the position is copied as it is, absent included.
    PlayingItem noDuration = continuityTrack();
    // With both fields absent the result must be absent as well. A computed 0 would claim a
    // position the player never reported.
    noDuration.duration.reset();
    noDuration.elapsedTime.reset();
    MediaMetadataContinuity third;
    const MediaMetadataContinuity::Update copy = third.receive(std::nullopt, noDuration, continuityStart.addSecs(10));
    ASSERT_TRUE(copy.item);
    EXPECT_FALSE(copy.item->elapsedTime);
}
