// Playback of a loaded take over the real player and synthetic media:
// exact seeks and their generations, play to the trim's end, frame steps,
// the trim edges, the player's volume, the filmstrip's thumbnails and the
// strip's time mapping.

#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editing/VideoEditPlaybackObservation.h"
#include "recorder/editing/VideoEditTimelineMath.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <limits>

using namespace pierlane;
using namespace pierlane::test;

namespace {

// Each test drives a VideoEditModel through VideoEditModelFixture, either inherited or held as a
// local `bench`, on takes whose pictures carry a readable frame number. A test calls the model,
// checks at once what must change synchronously, then runs the event loop with waitFor,
// waitUntilIdle or spin for what the player delivers later. Checks that something does not happen
// need a spin first, because a late result would otherwise arrive after the test had passed.
// Parameterised suites keep their inputs and expected values in small case structs. The strip
// mapping is checked as a plain function, and the playback observation on a player built by hand.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double endless = std::numeric_limits<double>::infinity();

class VideoEditPlayback : public testing::Test, protected VideoEditModelFixture {
protected:
    // A ten-second take at 30 pictures a second, loaded.
    void SetUp() override
    {
        // Ten seconds at 30 pictures a second gives 300 pictures, numbered 0 to 299. The frame
        // numbers expected below rest on this rate.
        take = addTake(QStringLiteral("take.mp4"), Take().lasting(10).atRate(30));
        ASSERT_TRUE(loadTake(take));
    }
    // Until the player stands at `seconds` (as the trims count time) with
    // the picture of that moment shown.
    bool waitUntilPlayerShows(double seconds)
    {
        // The picture shown is the one whose interval contains the moment, hence the floor: 7.25 s
        // gives 217.5 and so picture 217. The small addition keeps a product that rounding left a
        // hair under a whole number from falling back one picture.
        const int frame = int(std::floor(seconds * 30 + 1e-9));
        // Time and picture are both required, since either may arrive before the other. The time
        // is compared exactly, so the expected value is built in the trims' own timescale.
        return waitFor([&] {
            return model().player().currentTime() == MediaTime::fromSeconds(seconds, MediaTime::trimTimescale)
                && shownFrame() == frame;
        });
    }
    int shownFrame() { return MemoryMediaAssetReader::frameNumber(model().player().currentFrame()); }

    QUrl take;
};

// `asked` goes into the seek, `playhead` is the exact value the model must report, and `frame` is
// the number of the picture that must end up on screen.
struct SeekCase {
    const char* name;
    double asked;
    double playhead;
    int frame;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of its
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const SeekCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditSeek : public testing::TestWithParam<SeekCase>, protected VideoEditModelFixture {};

} // namespace

TEST_P(VideoEditSeek, MovesThePlayheadAtOnceAndThePictureExactly)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(10).atRate(30));
    ASSERT_TRUE(loadTake(take));
    model().seek(GetParam().asked, false);
    // No event loop runs between the seek and this check, so the playhead has to be set inside the
    // call, before the player has moved.
    EXPECT_EQ(model().playhead(), GetParam().playhead);
    EXPECT_FALSE(model().isPlaying());
    ASSERT_TRUE(waitFor([&] {
        return MemoryMediaAssetReader::frameNumber(model().player().currentFrame()) == GetParam().frame;
    }));
    // Once the model is idle, the extra spin lets late notifications from the player through. One
    // of them could overwrite the playhead with the player's own time.
    ASSERT_TRUE(waitUntilIdle());
    // The landed seek leaves the playhead where it was asked to be.
    spin(50);
    EXPECT_EQ(model().playhead(), GetParam().playhead);
}

// At 30 pictures a second, 2.5 s is picture 75. Infinity goes to 0 like a value that is not a
// number; it is not treated as a time past the end, which would give 10. The names become part of
// the test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, VideoEditSeek,
                         testing::Values(SeekCase{"inside", 2.5, 2.5, 75}, SeekCase{"beforeTheStart", -5, 0, 0},
                                         // The last picture is the one shown at the end.
                                         SeekCase{"pastTheEnd", 20, 10, 299}, SeekCase{"notANumber", notANumber, 0, 0},
                                         SeekCase{"infinite", endless, 0, 0}),
                         [](const testing::TestParamInfo<SeekCase>& info) { return info.param.name; });

TEST(VideoEditSeekUnloaded, WithNothingLoadedASeekChangesNothing)
{
    VideoEditModelFixture bench;
    int changes = 0;
    QObject::connect(&bench.model(), &VideoEditModel::changed, [&] { ++changes; });
    bench.model().seek(3, true);
    // A seek without a take must not even emit `changed`, although it asks to play.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(bench.model().isPlaying());
    EXPECT_EQ(bench.model().playhead(), 0);
}

TEST_F(VideoEditPlayback, DuringASeekThePlayingStateAlreadyShowsWhatWasAsked)
{
    // The second argument of setTrim picks the edge, true for the start and false for the end. The
    // third says whether the playhead should follow the moved edge.
    model().setTrim(8, false, false);
    model().seek(2, true);
    EXPECT_TRUE(model().isPlaying());
    EXPECT_EQ(model().playhead(), 2);
    // The model says it is playing as soon as it is asked, while the player's rate rises only
    // later. The state is checked on both sides of that gap, so it must not drop in between.
    ASSERT_TRUE(waitFor([&] { return model().player().rate() > 0; }));
    EXPECT_TRUE(model().isPlaying());
    model().pause();
}

TEST_F(VideoEditPlayback, APauseBeforeTheSeekLandsKeepsThePlayerStill)
{
    // The wish to play is still pending when the pause comes. The pause has to cancel it, or the
    // landing seek would start the player during the spin.
    model().seek(4, true);
    model().pause();
    EXPECT_FALSE(model().isPlaying());
    spin(150);
    EXPECT_EQ(model().player().rate(), 0);
    EXPECT_FALSE(model().isPlaying());
}

TEST_F(VideoEditPlayback, ANewerSeekWinsOverAnOlderOne)
{
    // The older seek asks to play and the newer one does not. If the completion of the first were
    // still honoured, the rate would rise or the playhead would return to 1, and the spin after
    // the picture appears gives that time to show.
    model().seek(1, true);
    model().seek(6, false);
    ASSERT_TRUE(waitUntilPlayerShows(6));
    spin(100);
    EXPECT_EQ(model().player().rate(), 0);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().playhead(), 6);
    EXPECT_EQ(shownFrame(), 180);
}

TEST_F(VideoEditPlayback, PlayingStopsByItselfAtTheTrimEnd)
{
    // The playhead is still at 0, before the trim, so toggling starts from 1 and leaves 0.4 s to
    // play, about twelve pictures.
    model().setTrim(1, true, false);
    model().setTrim(1.4, false, false);
    std::vector<double> playheads;
    // `changed` also fires for things other than the playhead, so a repeated value is recorded
    // once.
    QObject::connect(&model(), &VideoEditModel::changed, [&] {
        if (playheads.empty() || playheads.back() != model().playhead())
            playheads.push_back(model().playhead());
    });
    model().togglePlayback();
    EXPECT_TRUE(model().isPlaying());
    ASSERT_TRUE(waitFor([&] { return model().player().rate() > 0; }));
    ASSERT_TRUE(waitFor([&] { return !model().isPlaying(); }, 5000));
    EXPECT_EQ(model().player().rate(), 0);
    // The player may halt a fraction away from the edge. The tolerance of 1/600 s is far smaller
    // than one picture, which lasts 1/30 s.
    EXPECT_NEAR(model().playhead(), model().trimEnd(), 1.0 / 600);
    // The playhead moved through the range on its way there.
    const auto between = std::count_if(playheads.begin(), playheads.end(),
                                       [&](double t) { return t > 1.0 + 1e-9 && t < model().trimEnd() - 1e-9; });
    // Both edges are excluded from the count, so a playhead that jumped straight from 1 to 1.4
    // would count as zero.
    EXPECT_GE(between, 3);
}

TEST_F(VideoEditPlayback, SeekingPastTheTrimEndToPlayStopsAtOnce)
{
    // The request is limited to 10, which is also the trim's end, so nothing is left to play. The
    // playing state may still hold briefly, which is why the stop is waited for.
    model().seek(12, true);
    EXPECT_EQ(model().playhead(), 10);
    ASSERT_TRUE(waitFor([&] { return !model().isPlaying(); }));
    spin(50);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().playhead(), 10);
}

// Playing resumes from the playhead only if it lies inside the trim with more than a sliver left
// before the end. With the end at 8, a playhead at 7.9995 leaves 0.0005 s and restarts from 2,
// while 7.998 leaves 0.002 s and plays from there.
struct ToggleCase {
    const char* name;
    double trimStart;
    double trimEnd;
    double playhead;
    // Where playing starts.
    double from;
};

void PrintTo(const ToggleCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditToggle : public testing::TestWithParam<ToggleCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditToggle, PlaysFromThePlayheadInsideTheTrimElseFromItsStart)
{
    const ToggleCase& tested = GetParam();
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(10));
    ASSERT_TRUE(loadTake(take));
    model().setTrimStart(tested.trimStart);
    model().setTrimEnd(tested.trimEnd);
    ASSERT_TRUE(waitUntilIdle());
    // Toggled while the seek is still on its way, the playhead is exactly
    // the one asked.
    model().seek(tested.playhead, false);
    ASSERT_EQ(model().playhead(), tested.playhead);
    model().togglePlayback();
    EXPECT_EQ(model().playhead(), tested.from);
    EXPECT_TRUE(model().isPlaying());
    // The second toggle comes before the player has had a chance to start, so it must also
    // withdraw the pending start. The spin shows whether the player starts anyway.
    model().togglePlayback();
    EXPECT_FALSE(model().isPlaying());
    spin(50);
    EXPECT_EQ(model().player().rate(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoEditToggle,
                         testing::Values(ToggleCase{"inside", 2, 8, 5, 5}, ToggleCase{"atTheStart", 2, 8, 2, 2},
                                         ToggleCase{"beforeTheStart", 2, 8, 1, 2},
                                         ToggleCase{"halfAThousandthBeforeTheEnd", 2, 8, 7.9995, 2},
                                         ToggleCase{"twoThousandthsBeforeTheEnd", 2, 8, 7.998, 7.998},
                                         ToggleCase{"atTheEnd", 2, 8, 8, 2}),
                         [](const testing::TestParamInfo<ToggleCase>& info) { return info.param.name; });

TEST_F(VideoEditPlayback, AnInvalidTrimDoesNotPlay)
{
    // The plain setters are used because setTrim keeps the edges more than 0.1 s apart and could
    // not produce this range of 0.05 s.
    model().setTrimStart(5);
    model().setTrimEnd(5.05);
    model().togglePlayback();
    EXPECT_FALSE(model().isPlaying());
    spin(50);
    EXPECT_EQ(model().player().rate(), 0);
}

// Only the sign of `count` matters, and zero counts as forward. From picture 60, -5 gives 59 and
// both 0 and 3 give 61.
struct StepCase {
    const char* name;
    int count;
    int frame;
};

void PrintTo(const StepCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditStep : public testing::TestWithParam<StepCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditStep, MovesOneFrameWhateverTheCount)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(10).atRate(30));
    ASSERT_TRUE(loadTake(take));
    model().seek(2, false);
    ASSERT_TRUE(waitFor([&] { return MemoryMediaAssetReader::frameNumber(model().player().currentFrame()) == 60; }));
    // The seek has to be finished before the step, or its late completion could move the playhead
    // after the step had set it.
    ASSERT_TRUE(waitUntilIdle());
    model().stepFrame(GetParam().count);
    ASSERT_TRUE(waitFor([&] {
        return MemoryMediaAssetReader::frameNumber(model().player().currentFrame()) == GetParam().frame;
    }));
    // The playhead is waited for separately, because the new picture can be visible before the
    // model has taken over its time. Picture 59 stands at 59/30 s, which is not exact in binary,
    // hence the tolerance.
    ASSERT_TRUE(waitFor([&] { return std::abs(model().playhead() - GetParam().frame / 30.0) < 1e-9; }));
    EXPECT_FALSE(model().isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoEditStep,
                         testing::Values(StepCase{"backOne", -1, 59}, StepCase{"backFive", -5, 59},
                                         StepCase{"zero", 0, 61}, StepCase{"forwardThree", 3, 61}),
                         [](const testing::TestParamInfo<StepCase>& info) { return info.param.name; });

TEST_F(VideoEditPlayback, AStepWhilePlayingPausesFirst)
{
    model().seek(3, true);
    ASSERT_TRUE(waitFor([&] { return model().player().rate() > 0; }));
    model().stepFrame(1);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().player().rate(), 0);
    // Playing sets an end time on the player. The step has to clear it together with the rate, or
    // a stale stop point would stay behind.
    EXPECT_EQ(model().player().forwardPlaybackEndTime(), MediaTime::invalid());
}

TEST(VideoEditStepFallback, APlayerThatCannotStepSeeksOneFrameOfTheSourcesRate)
{
    VideoEditModelFixture bench;
    // Every picture fails to decode: the player never gets a frame to step
    // from.
    const QUrl take
        = bench.addTake(QStringLiteral("broken.mp4"), VideoEditTake().lasting(4).atRate(25).damagedAfter(0));
    ASSERT_TRUE(bench.loadTake(take));
    // The fallback is used only once the player has given up, so the failure has to be known
    // before stepping.
    ASSERT_TRUE(bench.waitFor([&] { return bench.model().player().status() == MediaPlayer::Status::failed; }));
    bench.model().stepFrame(1);
    // A rate of 25 makes the step 0.04 s. A fixed step of 1/30 s would give about 0.033 and fail
    // here.
    EXPECT_DOUBLE_EQ(bench.model().playhead(), 1.0 / 25);
    bench.model().stepFrame(-1);
    EXPECT_DOUBLE_EQ(bench.model().playhead(), 0);
}

// `start` and `end` are the edges before the move, `asked` is the requested position and `isStart`
// tells which edge moves. The other edge must come out exactly as it went in, even when it lies
// outside the timeline.
struct TrimCase {
    const char* name;
    double start;
    double end;
    double asked;
    bool isStart;
    double expectedStart;
    double expectedEnd;
};

void PrintTo(const TrimCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditTrimEdges : public testing::TestWithParam<TrimCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditTrimEdges, KeepTheEdgesApartAndInsideTheTimeline)
{
    const TrimCase& tested = GetParam();
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(10));
    ASSERT_TRUE(loadTake(take));
    // These setters store what they are given, so a case can begin with an edge at -1 or 25. Only
    // setTrim limits a value, and only that of the edge it moves.
    model().setTrimStart(tested.start);
    model().setTrimEnd(tested.end);
    model().setTrim(tested.asked, tested.isStart, false);
    EXPECT_EQ(model().trimStart(), tested.expectedStart);
    EXPECT_EQ(model().trimEnd(), tested.expectedEnd);
}

// A start is held just below the smaller of end and timeline, less 0.1, but never under 0: with
// the end at 25 on a ten-second take, 40 becomes just under 9.9. An end is held just above the
// start plus 0.1, a negative start counting as 0, but never past the timeline. That last limit
// wins: a start of 9.95 would need 10.05, so the end becomes 10 and the gap is only 0.05.
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoEditTrimEdges,
    testing::Values(TrimCase{"startInside", 2, 8, 5, true, 5, 8},
                    // Just below 8 - 0.1.
                    TrimCase{"startTooCloseToTheEnd", 2, 8, 7.95, true, std::nextafter(8 - 0.1, 0.0), 8},
                    TrimCase{"startBeforeZero", 2, 8, -3, true, 0, 8},
                    TrimCase{"startNotANumber", 2, 8, notANumber, true, 0, 8},
                    TrimCase{"startPastTheTimeline", 0, 10, 40, true, std::nextafter(10 - 0.1, 0.0), 10},
                    // An end past the timeline counts as the timeline's end.
                    TrimCase{"startWithTheEndBeyondTheTimeline", 0, 25, 40, true, std::nextafter(10 - 0.1, 0.0), 25},
                    TrimCase{"startWithANegativeEnd", 2, -1, 4, true, 0, -1},
                    TrimCase{"endInside", 2, 8, 6, false, 2, 6},
                    // Just above 2 + 0.1.
                    TrimCase{"endTooCloseToTheStart", 2, 8, 1, false, 2, std::nextafter(2 + 0.1, 20.0)},
                    TrimCase{"endPastTheTimeline", 2, 8, 12, false, 2, 10},
                    TrimCase{"endNotANumber", 0, 8, notANumber, false, 0, std::nextafter(0.1, 20.0)},
                    TrimCase{"endWithANegativeStart", -2, 8, 0, false, -2, std::nextafter(0.1, 20.0)},
                    TrimCase{"endWithAStartNearTheEnd", 9.95, 10, 3, false, 9.95, 10}),
    [](const testing::TestParamInfo<TrimCase>& info) { return info.param.name; });

TEST_F(VideoEditPlayback, ATrimMoveWithPreviewShowsTheNewEdge)
{
    model().seek(5, false);
    // The preview must use the limited edge: the playhead goes to 0, not to the -3 that was asked.
    model().setTrim(-3, true, true);
    EXPECT_EQ(model().trimStart(), 0);
    EXPECT_EQ(model().playhead(), 0);
    model().setTrim(7.25, false, true);
    EXPECT_EQ(model().trimEnd(), 7.25);
    EXPECT_EQ(model().playhead(), 7.25);
    ASSERT_TRUE(waitUntilPlayerShows(7.25));
    EXPECT_EQ(shownFrame(), 217);
}

TEST_F(VideoEditPlayback, ATrimMoveStopsPlaybackAndForgetsTheOldEnd)
{
    model().setTrim(4, false, false);
    model().seek(1, true);
    ASSERT_TRUE(waitFor([&] { return model().player().rate() > 0; }));
    // While playing, the player itself holds the trim's end as its stop point. Moving the edge
    // makes that value stale, so the move has to stop playback and clear it, even without a
    // preview.
    ASSERT_EQ(model().player().forwardPlaybackEndTime(), MediaTime::fromRational(4, 1));
    model().setTrim(6, false, false);
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().player().rate(), 0);
    EXPECT_EQ(model().player().forwardPlaybackEndTime(), MediaTime::invalid());
}

TEST(VideoEditTrimUnloaded, OnATimelineShorterThanATenthTheEdgeGoesToZero)
{
    VideoEditModelFixture bench;
    // With nothing loaded there is no room for the 0.1 s gap, so the limits would cross. Both
    // edges then settle at 0, whatever the setters stored before.
    bench.model().setTrimStart(3);
    bench.model().setTrimEnd(4);
    bench.model().setTrim(2, true, false);
    EXPECT_EQ(bench.model().trimStart(), 0);
    bench.model().setTrim(2, false, false);
    EXPECT_EQ(bench.model().trimEnd(), 0);
}

TEST(VideoEditTrimBusy, WhileLoadingATrimMoveDoesNothing)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(10));
    ASSERT_TRUE(bench.loadTake(take));
    const QUrl next = bench.addTake(QStringLiteral("next.mp4"), VideoEditTake().lasting(10));
    // Loading is asynchronous and the event loop does not run before the next calls, so all three
    // reach the model while it is busy.
    bench.model().load(next);
    ASSERT_TRUE(bench.model().loading());
    bench.model().setTrim(3, true, true);
    bench.model().stepFrame(1);
    bench.model().togglePlayback();
    EXPECT_EQ(bench.model().trimStart(), 0);
    EXPECT_FALSE(bench.model().isPlaying());
    ASSERT_TRUE(bench.waitUntilIdle());
    // Checked again after the load, because the trim move must be dropped rather than put off
    // until the model is free.
    EXPECT_EQ(bench.model().trimStart(), 0);
}

struct HasTrimCase {
    const char* name;
    double start;
    double end;
    bool trimmed;
};

void PrintTo(const HasTrimCase& tested, std::ostream* out) { *out << tested.name; }

class VideoEditHasTrim : public testing::TestWithParam<HasTrimCase>, protected VideoEditModelFixture {};

TEST_P(VideoEditHasTrim, SaysWhetherTheTrimDiffersFromTheWholeTimeline)
{
    const QUrl take = addTake(QStringLiteral("take.mp4"), Take().lasting(10));
    ASSERT_TRUE(loadTake(take));
    model().setTrimStart(GetParam().start);
    model().setTrimEnd(GetParam().end);
    EXPECT_EQ(model().hasTrim(), GetParam().trimmed);
}

// An edge that is not a number counts as a trim. It compares unequal to everything, while an
// ordering test such as `start > 0` would be false and miss it.
INSTANTIATE_TEST_SUITE_P(Cases, VideoEditHasTrim,
                         testing::Values(HasTrimCase{"whole", 0, 10, false}, HasTrimCase{"laterStart", 1, 10, true},
                                         HasTrimCase{"earlierEnd", 0, 9.5, true},
                                         HasTrimCase{"startNotANumber", notANumber, 10, true},
                                         HasTrimCase{"endNotANumber", 0, notANumber, true}),
                         [](const testing::TestParamInfo<HasTrimCase>& info) { return info.param.name; });

TEST_F(VideoEditPlayback, ResettingTheTrimCoversTheWholeTimelineAgain)
{
    model().setTrim(2, true, false);
    model().setTrim(5, false, false);
    // Playing inside the trim gives the player an end time, so the reset has something to stop and
    // to clear.
    model().seek(3, true);
    model().resetTrim();
    EXPECT_EQ(model().trimStart(), 0);
    EXPECT_EQ(model().trimEnd(), 10);
    EXPECT_FALSE(model().hasTrim());
    EXPECT_FALSE(model().isPlaying());
    EXPECT_EQ(model().player().forwardPlaybackEndTime(), MediaTime::invalid());
}

TEST_F(VideoEditPlayback, ThePlayersVolumeIsKeptAsWrittenWithoutClamping)
{
    EXPECT_EQ(model().playerVolume(), 1);
    model().setPlayerVolume(0.25);
    EXPECT_EQ(model().playerVolume(), 0.25);
    // 0.25 is exact as a float too, so the player's value can be compared without a tolerance.
    EXPECT_EQ(model().player().volume(), 0.25f);
    model().setPlayerVolume(1.5);
    EXPECT_EQ(model().playerVolume(), 1.5);
}

TEST(VideoEditThumbnails, TwelveFramesFromTheMiddleOfEachTwelfth)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(6).atRate(30).sized(320, 180));
    ASSERT_TRUE(bench.loadTake(take));
    // The count is read as soon as the list stops being empty, so the thumbnails have to be
    // published in one go and not one by one.
    ASSERT_TRUE(bench.waitFor([&] { return !bench.model().thumbnails().empty(); }));
    const std::vector<VideoEditThumbnail>& thumbnails = bench.model().thumbnails();
    // A hard assertion, because the loop below indexes `frames` by the same position.
    ASSERT_EQ(thumbnails.size(), 12u);
    // 0.25 s, 0.75 s, ... 5.75 s at 30 pictures a second.
    const std::vector<int> frames{7, 22, 37, 52, 67, 82, 97, 112, 127, 142, 157, 172};
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        EXPECT_EQ(thumbnails[i].id, int(i));
        EXPECT_EQ(MemoryMediaAssetReader::frameNumber(thumbnails[i].image), frames[i]) << "thumbnail " << i;
        // Scaled to fit 240 × 160 with the proportions kept.
        EXPECT_EQ(thumbnails[i].image.size(), QSize(240, 135));
    }
}

// The turn swaps the sides before the scaling. Height is then the tighter limit: 320 to 160 halves
// the picture, and 180 becomes 90.
TEST(VideoEditThumbnails, ATurnedTakeGetsUprightThumbnails)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("phone.mp4"),
                                    VideoEditTake().lasting(2).sized(320, 180).turned(QTransform().rotate(90)));
    ASSERT_TRUE(bench.loadTake(take));
    ASSERT_TRUE(bench.waitFor([&] { return bench.model().thumbnails().size() == 12; }));
    // 180 × 320 upright, fitted into 240 × 160.
    EXPECT_EQ(bench.model().thumbnails().front().image.size(), QSize(90, 160));
}

// The twelve moments lie 0.5 s apart from 0.25 s on. Slots 0 to 5 end at 2.75 s and decode; slot 6
// at 3.25 s and those after it fall in the damaged part. One failure must not discard the pictures
// that did decode.
TEST(VideoEditThumbnails, FramesThatCannotBeDecodedAreLeftOut)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(6).damagedAfter(3));
    ASSERT_TRUE(bench.loadTake(take));
    ASSERT_TRUE(bench.waitFor([&] { return !bench.model().thumbnails().empty(); }));
    std::vector<int> ids;
    for (const VideoEditThumbnail& thumbnail : bench.model().thumbnails())
        ids.push_back(thumbnail.id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(VideoEditThumbnails, ThumbnailsOfAStaleLoadArePublishedNever)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(6));
    const QUrl other = bench.addTake(QStringLiteral("other.mp4"), VideoEditTake().lasting(1.2));
    ASSERT_TRUE(bench.loadTake(take));
    ASSERT_TRUE(bench.waitFor([&] { return bench.model().thumbnails().size() == 12; }));
    const int first = MemoryMediaAssetReader::frameNumber(bench.model().thumbnails().front().image);
    // The fresh id belongs to no current load, so the result has to be thrown away when it
    // arrives. The other take would also yield twelve thumbnails, so the count alone proves
    // nothing and the first picture is compared as well.
    bench.model().loadThumbnails(bench.reader().loadAsset(other.toLocalFile()), QUuid::createUuid());
    ASSERT_TRUE(bench.waitUntilIdle());
    bench.spin(50);
    ASSERT_EQ(bench.model().thumbnails().size(), 12u);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(bench.model().thumbnails().front().image), first);
}

TEST(VideoEditThumbnails, ANewerLoadsThumbnailsReplaceTheOlderOnes)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(60));
    const QUrl next = bench.addTake(QStringLiteral("next.mp4"), VideoEditTake().lasting(1.2).sized(160, 90));
    bench.model().load(take);
    // Loading can be over while the long take's thumbnails are still being made, so the next load
    // may overtake them.
    ASSERT_TRUE(bench.waitFor([&] { return !bench.model().loading(); }));
    bench.model().load(next);
    // The old thumbnails go as soon as the new load begins, so the strip does not show pictures of
    // the previous take meanwhile.
    EXPECT_TRUE(bench.model().thumbnails().empty());
    ASSERT_TRUE(bench.waitFor([&] { return bench.model().thumbnails().size() == 12; }));
    ASSERT_TRUE(bench.waitUntilIdle());
    bench.spin(50);
    // 0.05 s into the short take: its picture 1, at its own small size.
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(bench.model().thumbnails().front().image), 1);
    // A picture that already fits into 240 × 160 is not enlarged; scaling it up would give 240 ×
    // 135.
    EXPECT_EQ(bench.model().thumbnails().front().image.size(), QSize(160, 90));
}

// The time is the position's share of the width, applied to the duration: 50 of 200 over 8 s is 2
// s. Positions off the strip stop at its ends, so 250 gives 8 and -10 gives 0. A width or duration
// that is zero or not finite gives 0, as does a negative width or a position that is not a number.
struct StripCase {
    double at;
    double width;
    double duration;
    double time;
};

class VideoEditStrip : public testing::TestWithParam<StripCase> {};

TEST_P(VideoEditStrip, MapsAPositionToTheTimeUnderIt)
{
    EXPECT_EQ(VideoEditTimelineMath::time(GetParam().at, GetParam().width, GetParam().duration), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoEditStrip,
                         testing::Values(StripCase{50, 200, 8, 2}, StripCase{250, 200, 8, 8},
                                         StripCase{-10, 200, 8, 0}, StripCase{50, 0, 8, 0},
                                         StripCase{50, -200, 8, 0}, StripCase{50, notANumber, 8, 0},
                                         StripCase{50, endless, 8, 0}, StripCase{notANumber, 200, 8, 0},
                                         StripCase{50, 200, 0, 0}, StripCase{50, 200, endless, 0},
                                         StripCase{200, 200, 8, 8}, StripCase{0, 200, 8, 0}));

TEST(VideoEditPlaybackObservation, ReportsWhilePlayingAndStopsWhenReleased)
{
    VideoEditModelFixture bench;
    const QUrl take = bench.addTake(QStringLiteral("take.mp4"), VideoEditTake().lasting(3));
    // Declared after `bench`, the player is destroyed before the reader it was given.
    MediaPlayer player(bench.reader(), bench.timeStretch(), nullptr);
    auto asset = bench.reader().loadAsset(take.toLocalFile());
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    // The one instruction spans the whole asset, so there is a composition for every moment that
    // is played.
    instruction->setTimeRange({MediaTime::fromRational(0, 1), asset->duration()});
    instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    MediaPlayerItem item;
    item.asset = asset;
    item.videoComposition.renderSize = QSize(320, 180);
    item.videoComposition.frameDuration = MediaTime::fromRational(1, 30);
    item.videoComposition.instructions = {instruction};
    player.replaceCurrentItem(item);

    int updates = 0;
    // Held by pointer so that the test can end the observation while the player lives on. The
    // callback refers to `updates`, which is declared earlier and so outlives it.
    auto observation = std::make_unique<VideoEditPlaybackObservation>(player, [&] { ++updates; });
    player.play();
    // Never inside the player's own call.
    EXPECT_EQ(updates, 0);
    ASSERT_TRUE(bench.waitFor([&] { return updates >= 5; }));
    player.pause();
    // Reports already on their way are delivered before the release, so the count taken afterwards
    // is final.
    bench.spin(20);
    observation.reset();
    const int afterRelease = updates;
    // The player really runs again here, so an observation that was still connected would raise
    // the count.
    player.play();
    bench.spin(150);
    player.pause();
    bench.spin(20);
    EXPECT_EQ(updates, afterRelease);
}
