/*
 * Drives MediaPlayer through seeks, playback, steps, sound, item changes and errors, with the
 * files, the sound output and the time held in memory. A Fixture supplies the reader and a clock
 * that moves only when a test moves it, so a position during playback is arithmetic on the amounts
 * advanced. Pictures are read back as frame numbers, which ties them to times at 30 frames a
 * second. Pictures and most completions arrive later, so the tests use waitUntil for what must
 * happen and spinFor to give an unwanted change time to appear.
 */
#include "platform/MediaPlayer.h"

#include "platform/MediaVideoCompositor.h"
#include "platform/memory/MemoryAudioOutput.h"
#include "platform/memory/MemoryMediaAssetReader.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

MediaTime seconds(qint64 value, qint32 scale = 1)
{
    return MediaTime::fromRational(value, scale);
}

// A clock the test moves by hand, in nanoseconds.
struct TestClock {
    // The counter is shared, so the functions handed out by clock() and any copy of this struct
    // see the same time. It is atomic, so a read from another thread while the test moves it is
    // well defined.
    std::shared_ptr<std::atomic<qint64>> now = std::make_shared<std::atomic<qint64>>(1'000'000'000);
    MediaPlayer::Clock clock() const
    {
        // Captures the pointer by value, not `this`, so the returned function keeps the counter
        // alive by itself.
        return [now = now] { return now->load(); };
    }
    // Forward by `frames` of 48 kHz sound, rounded up to the nanosecond so
    // the sound's clock reaches them exactly.
    void advanceAudioFrames(qint64 frames)
    {
        // 1600 frames last 33,333,333.3 ns and become 33,333,334. Rounded down, the clock would
        // stop just short of frame 1600. The surplus is under a nanosecond a call, far less than
        // the 20,833 ns of one frame.
        now->fetch_add((frames * 1'000'000'000 + 47'999) / 48'000);
    }
    void advance(double secondsForward) { now->fetch_add(qint64(std::llround(secondsForward * 1e9))); }
};

MemoryMediaAssetReader::File takeFile(QSize size = QSize(64, 36))
{
    MemoryMediaAssetReader::File file;
    file.duration = seconds(3);
    // Three seconds at 30 frames a second give frames 0 to 89, so 89 is the highest number a test
    // can see.
    file.video = MemoryMediaAssetReader::Video{size, seconds(1, 30), {}, 0};
    file.audio = MemoryMediaAssetReader::Audio{48000, 2, 440, 0.5};
    return file;
}

// The file's picture drawn as it is, at 30 frames a second.
MediaPlayerItem itemOf(const std::shared_ptr<const MediaFileAsset>& asset, QSize renderSize = QSize(64, 36))
{
    auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
    // The one instruction spans the whole asset, so there is no time in it without a picture to
    // draw.
    instruction->setTimeRange({seconds(0), asset->duration()});
    // 1 is the same source number that FailingCompositor asks for with sourceFrame(1).
    instruction->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    MediaPlayerItem item;
    item.asset = asset;
    item.videoComposition.renderSize = renderSize;
    item.videoComposition.frameDuration = seconds(1, 30);
    item.videoComposition.instructions = {instruction};
    return item;
}

// Declared before the player in each test, so it is destroyed after it. The player is constructed
// with the reader and the stretch held here.
struct Fixture {
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    TestClock clock;

    std::shared_ptr<const MediaFileAsset> load(const QString& path, const MemoryMediaAssetReader::File& file)
    {
        reader.addFile(path, file);
        return reader.loadAsset(path);
    }
};

int shownFrame(const MediaPlayer& player)
{
    // The number comes from the picture itself, not from the player's time, so a right time with a
    // wrong picture is still caught.
    return MemoryMediaAssetReader::frameNumber(player.currentFrame());
}

// Seeks and waits for the completion; its `finished`.
std::optional<bool> seekAndWait(MediaPlayer& player, MediaTime time)
{
    // Stays empty if the completion has not come when waitUntil gives up. Comparing the result
    // with std::optional(true) therefore fails both for a missing completion and for an unfinished
    // seek.
    std::optional<bool> finished;
    player.seek(time, [&](bool done) { finished = done; });
    waitUntil([&] { return finished.has_value(); });
    return finished;
}

TEST(MediaPlayer, SeeksShowExactlyTheFrameAtTheTimeAsked)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));

    // `time` is what currentTime() must report: the target itself once held within the asset, not
    // the start of the frame. A seek to 2.99 s reports 2.99 s while showing frame 89, which starts
    // at 89/30 s, about 2.967 s.
    struct Case {
        MediaTime target;
        MediaTime time;
        int frame;
    };
    // The two 600ths lie on either side of a frame boundary: 901/600 × 30 is 45.05 and 899/600 ×
    // 30 is 44.95, so the frame number is rounded down, not to the nearest.
    const Case cases[] = {
        {seconds(1), seconds(1), 30},
        {seconds(0), seconds(0), 0},
        {seconds(901, 600), seconds(901, 600), 45}, // 1.5 s and a 600th: still frame 45
        {seconds(899, 600), seconds(899, 600), 44}, // a 600th before 1.5 s
        {seconds(2990, 1000), seconds(2990, 1000), 89},
        {seconds(3), seconds(3), 89},   // the end shows the last frame
        {seconds(-5), seconds(0), 0},   // before the start: the start
        {seconds(10), seconds(3), 89},  // past the end: the end
        {MediaTime::invalid(), seconds(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.seconds());
        player.seek(seconds(2)); // away first, so each case moves
        ASSERT_EQ(seekAndWait(player, c.target), std::optional(true));
        EXPECT_EQ(player.currentTime(), c.time);
        EXPECT_EQ(shownFrame(player), c.frame);
    }
    // Targets outside the asset and the invalid one are adjusted, not treated as errors.
    EXPECT_EQ(player.status(), MediaPlayer::Status::readyToPlay);
    EXPECT_TRUE(player.errorString().isEmpty());
}

TEST(MediaPlayer, AnOvertakenSeekCompletesUnfinishedAndTheNewestOneLands)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));

    std::vector<std::pair<int, bool>> completions;
    player.seek(seconds(1), [&](bool done) { completions.push_back({1, done}); });
    player.seek(seconds(2), [&](bool done) { completions.push_back({2, done}); });
    player.seek(seconds(1, 2), [&](bool done) { completions.push_back({3, done}); });
    // Ends the third seek before the fourth is asked, so that one finds nothing left to overtake.
    // Both ways of giving up a seek report false.
    player.cancelPendingSeeks();
    player.seek(seconds(5, 2), [&](bool done) { completions.push_back({4, done}); });
    ASSERT_TRUE(waitUntil([&] { return completions.size() == 4; }));
    // The order counts as well as the values: older seeks complete before the newest. The last
    // target, 5/2 s × 30, is frame 75.
    const std::vector<std::pair<int, bool>> expected{{1, false}, {2, false}, {3, false}, {4, true}};
    EXPECT_EQ(completions, expected);
    EXPECT_EQ(shownFrame(player), 75);
    // A late picture of an overtaken seek does not replace the newest.
    spinFor(50);
    EXPECT_EQ(shownFrame(player), 75);
}

TEST(MediaPlayer, PlayingStopsAtTheForwardPlaybackEndTime)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(1, 2)), std::optional(true));

    int ended = 0;
    QObject::connect(&player, &MediaPlayer::playbackEnded, [&] { ++ended; });
    player.setForwardPlaybackEndTime(seconds(1));
    player.play();
    EXPECT_EQ(player.rate(), 1);
    fixture.clock.advance(0.25);
    // 0.5 s and 0.25 s make 0.75 s, which lies in frame 22. Waiting for 21 or later leaves a frame
    // of slack.
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) >= 21; }));
    EXPECT_EQ(player.rate(), 1);
    EXPECT_EQ(ended, 0);

    fixture.clock.advance(0.5); // 1.25 s: past the end
    ASSERT_TRUE(waitUntil([&] { return ended == 1; }));
    EXPECT_EQ(player.rate(), 0);
    // The clock stands for 1.25 s, but the position is set to the end time exactly, not to where
    // the overshoot led.
    EXPECT_EQ(player.currentTime(), seconds(1));
    // The picture at the end is the frame that starts there, 30, not the last one before it.
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == 30; }));
    // The clock runs on; the player stays at the end.
    fixture.clock.advance(1);
    spinFor(30);
    EXPECT_EQ(player.currentTime(), seconds(1));

    // Without an end it plays to the asset's end.
    player.setForwardPlaybackEndTime(MediaTime::invalid());
    player.play();
    // From 1 s this leads to 3.5 s, past the asset's 3 s. `ended` is not reset, so the second stop
    // brings it to 2.
    fixture.clock.advance(2.5);
    ASSERT_TRUE(waitUntil([&] { return ended == 2; }));
    EXPECT_EQ(player.currentTime(), seconds(3));
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == 89; }));
}

TEST(MediaPlayer, StepsMoveByWholeFramesWithinTheAsset)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(1)), std::optional(true));

    struct Case {
        int count;
        int frame;
    };
    // The cases run on from one another, starting at frame 30: 30 + 3 = 33, 33 - 5 = 28, 28 + 1 =
    // 29, then 29 again. The big counts stop at the first and last frames, and the last step back
    // starts from 89. Reordering the rows changes the expected frames.
    const Case cases[] = {{3, 33}, {-5, 28}, {1, 29}, {0, 29}, {-100, 0}, {1000, 89}, {-1, 88}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        player.step(c.count);
        // Checked before any waiting: the time moves within step(), while the picture may follow
        // later.
        EXPECT_EQ(player.currentTime(), seconds(c.frame, 30));
        ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == c.frame; }));
    }
    // A step while playing pauses.
    player.play();
    // The clock has not moved since play(), so the step starts from frame 88 and gives 89.
    player.step(1);
    EXPECT_EQ(player.rate(), 0);
    EXPECT_EQ(player.currentTime(), seconds(89, 30));
}

TEST(MediaPlayer, PeriodicObserversHearTheTimeThirtyTimesASecondByTheSoundClock)
{
    Fixture fixture;
    // The output runs on the player's clock, so moving the test clock also plays the sound that
    // has been written.
    MemoryAudioOutput output(fixture.clock.clock());
    MediaPlayer player(fixture.reader, fixture.stretch, &output, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(1)), std::optional(true));

    std::vector<MediaTime> times;
    const int token = player.addPeriodicTimeObserver(seconds(1, 30), [&](MediaTime time) { times.push_back(time); });
    player.play();
    // Waits for a tenth of a second of sound before the clock moves, so that there is sound to
    // play during the first step.
    ASSERT_TRUE(waitUntil([&] { return output.writtenFrames() >= 4800; }));
    for (int step = 1; step <= 3; ++step) {
        // 1600 frames of sound are a 30th of a second.
        fixture.clock.advanceAudioFrames(1600);
        // The extra one is the call for the starting time, 1 s, so after the first step there are
        // two.
        ASSERT_TRUE(waitUntil([&] { return times.size() == std::size_t(step) + 1; }));
        // The player must keep 4800 frames written ahead of what has been played: 6400 after the
        // first step, 9600 after the third.
        ASSERT_TRUE(waitUntil([&] { return output.writtenFrames() >= 1600 * step + 4800; }));
    }
    // Half a frame on: nothing new.
    fixture.clock.advanceAudioFrames(800);
    spinFor(30);
    EXPECT_EQ(times.size(), 4u);
    // Pausing reports the exact stopping time, though it lies between two periods: 33/30 s and
    // half a frame. That is the fifth entry, and it is there as soon as pause() returns.
    player.pause();
    const std::vector<MediaTime> expected{seconds(1), seconds(31, 30), seconds(32, 30), seconds(33, 30),
                                          seconds(33, 30) + seconds(1, 60)};
    EXPECT_EQ(times, expected);
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == 33; }));

    player.removeTimeObserver(token);
    // The position jumps, but the removed observer must not hear of it.
    player.seek(seconds(2));
    spinFor(30);
    EXPECT_EQ(times.size(), expected.size());
}

TEST(MediaPlayer, TheSoundIsMixedAndWrittenAtFortyEightKilohertzStereo)
{
    Fixture fixture;
    MemoryAudioOutput output(fixture.clock.clock());
    MediaPlayer player(fixture.reader, fixture.stretch, &output, fixture.clock.clock());
    MediaPlayerItem item = itemOf(fixture.load("/m/take.mp4", takeFile()));
    // 2 names the sound's source in the mix, as 1 names the picture's in itemOf.
    MediaAudioMixInputParameters parameters(2);
    parameters.setVolume(0.5f, seconds(0));
    item.audioMix.inputParameters = {parameters};
    player.replaceCurrentItem(item);
    player.setVolume(0.5f);
    // The first frame written must then be the file's sound at 1 s, which the expected samples
    // rely on.
    ASSERT_EQ(seekAndWait(player, seconds(1)), std::optional(true));
    player.play();
    ASSERT_TRUE(waitUntil([&] { return output.writtenFrames() >= 4800; }));
    EXPECT_EQ(output.format(), (AudioOutput::Format{48000, 2}));
    const std::vector<float> samples = output.samples();
    // The same values as in takeFile, so toneSample gives the source's own samples before any
    // volume is applied.
    const MemoryMediaAssetReader::Audio tone{48000, 2, 440, 0.5};
    // 4799 is the last of the 4800 frames waited for; a later one might not be written yet. The
    // samples are interleaved, so frame 4799 sits at 9598 and 9599.
    for (int frame : {0, 1, 100, 2047, 4799}) {
        SCOPED_TRACE(frame);
        // From 1 s of the file, at the mix's half and the preview's half.
        const float expected = MemoryMediaAssetReader::toneSample(tone, 1.0 + frame / 48000.0) * 0.25f;
        EXPECT_NEAR(samples[std::size_t(frame) * 2], expected, 1e-4);
        EXPECT_NEAR(samples[std::size_t(frame) * 2 + 1], expected, 1e-4);
    }
    player.pause();
    // The output may stop after pause() has returned, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !output.isStarted(); }));
}

TEST(MediaPlayer, WithoutASoundServerThePicturesFollowTheMonotonicClock)
{
    Fixture fixture;
    MemoryAudioOutput output(fixture.clock.clock());
    output.setStartFails(true);
    MediaPlayer player(fixture.reader, fixture.stretch, &output, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(0)), std::optional(true));
    player.play();
    // The failed start is counted too. Waiting for it makes sure that the player has tried the
    // sound before the clock moves.
    ASSERT_TRUE(waitUntil([&] { return output.startCount() == 1; }));
    // The hundredth beyond 1 s puts the position safely inside frame 30, which lasts until about
    // 1.033 s.
    fixture.clock.advance(1.01);
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == 30; }));
}

TEST(MediaPlayer, ANewItemReplacesTheOldOneAtOnceWhilePlaying)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/a.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(2)), std::optional(true));
    player.play();
    fixture.clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) >= 62; }));

    std::optional<bool> pendingSeek;
    player.seek(seconds(1), [&](bool done) { pendingSeek = done; });
    std::vector<QSize> sizesAfter;
    // Connected before the replacement, so a late picture of the old item would be recorded with
    // its 64 by 36 size and fail the check below.
    QObject::connect(&player, &MediaPlayer::currentFrameChanged,
                     [&] { sizesAfter.push_back(player.currentFrame().size()); });
    player.replaceCurrentItem(itemOf(fixture.load("/m/b.mp4", takeFile(QSize(48, 28))), QSize(48, 28)));
    // No waiting comes in between: replacing the item completes the pending seek with false before
    // it returns. The rate survives, so the new item plays from its start.
    EXPECT_EQ(pendingSeek, std::optional(false));
    EXPECT_EQ(player.rate(), 1);
    EXPECT_EQ(player.currentTime(), seconds(0));
    EXPECT_EQ(player.status(), MediaPlayer::Status::unknown);
    fixture.clock.advance(0.5);
    // The old item's last picture stays up until the new item's first.
    ASSERT_TRUE(waitUntil([&] { return player.currentFrame().size() == QSize(48, 28) && shownFrame(player) >= 15; }));
    EXPECT_EQ(player.status(), MediaPlayer::Status::readyToPlay);
    ASSERT_FALSE(sizesAfter.empty());
    for (const QSize& size : sizesAfter)
        EXPECT_EQ(size, QSize(48, 28));

    player.replaceCurrentItem(std::nullopt);
    EXPECT_FALSE(player.hasCurrentItem());
    EXPECT_TRUE(player.currentFrame().isNull());
    std::optional<bool> seekWithoutItem;
    player.seek(seconds(1), [&](bool done) { seekWithoutItem = done; });
    // With no item the completion is called within seek() itself, so there is nothing to wait for.
    EXPECT_EQ(seekWithoutItem, std::optional(false));
}

// Draws the source as it is, except at and after a chosen time, where it
// fails with a sentence.
class FailingCompositor final : public MediaVideoCompositor {
public:
    explicit FailingCompositor(MediaTime from)
        : m_from(from)
    {
    }
    void startRequest(std::shared_ptr<MediaVideoCompositionRequest> request) override
    {
        // The chosen time itself already fails. Returning here keeps the request from being
        // answered twice.
        if (request->compositionTime() >= m_from) {
            request->finishWithError(QStringLiteral("The frame could not be drawn."));
            return;
        }
        // Falls back to a new frame when the source has none, so the request is answered in either
        // case.
        request->finish(request->sourceFrame(1).value_or(request->newFrame()));
    }
    // startRequest answers before it returns, so no request is ever left to cancel.
    void cancelAllPendingRequests() override {}

private:
    MediaTime m_from;
};

TEST(MediaPlayer, ACompositorErrorIsTheStatusSentence)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    MediaPlayerItem item = itemOf(fixture.load("/m/take.mp4", takeFile()));
    // The item holds a function that makes the compositor, not the compositor itself.
    item.videoComposition.customVideoCompositor = [] { return std::make_unique<FailingCompositor>(seconds(1)); };
    player.replaceCurrentItem(item);
    ASSERT_EQ(seekAndWait(player, seconds(1, 2)), std::optional(true));
    EXPECT_EQ(shownFrame(player), 15);
    EXPECT_EQ(player.status(), MediaPlayer::Status::readyToPlay);

    int statusChanges = 0;
    QObject::connect(&player, &MediaPlayer::statusChanged, [&] { ++statusChanges; });
    player.play();
    // From 0.5 s this leads to 1.25 s, past the first frame that fails, at 1 s.
    fixture.clock.advance(0.75);
    ASSERT_TRUE(waitUntil([&] { return player.status() == MediaPlayer::Status::failed; }));
    EXPECT_EQ(player.errorString(), "The frame could not be drawn.");
    // More than one frame may fail from 1 s on, but the change to failed is announced once.
    EXPECT_EQ(statusChanges, 1);
    EXPECT_EQ(player.rate(), 0);

    // A seek to a frame that fails does not finish.
    EXPECT_EQ(seekAndWait(player, seconds(2)), std::optional(false));
}

TEST(MediaPlayer, AReaderErrorIsTheStatusSentence)
{
    Fixture fixture;
    MemoryMediaAssetReader::File file = takeFile();
    // The asset still loads, as itemOf reads its duration. The error appears only when the seek
    // needs a picture from the damaged part.
    file.damagedFrom = seconds(1);
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/damaged.mp4", file)));
    EXPECT_EQ(seekAndWait(player, seconds(2)), std::optional(false));
    EXPECT_EQ(player.status(), MediaPlayer::Status::failed);
    EXPECT_EQ(player.errorString(), MediaAssetError::message(MediaAssetError::Kind::damaged));
}

} // namespace

namespace {

TEST(MediaPlayer, APlayerThatFallsBehindSkipsFramesInsteadOfShowingEachLate)
{
    Fixture fixture;
    MediaPlayer player(fixture.reader, fixture.stretch, nullptr, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(0)), std::optional(true));
    std::vector<int> shown;
    QObject::connect(&player, &MediaPlayer::currentFrameChanged, [&] { shown.push_back(shownFrame(player)); });
    player.play();
    spinFor(50); // the read-ahead fills
    fixture.clock.advance(1.01);
    ASSERT_TRUE(waitUntil([&] { return !shown.empty() && shown.back() == 30; }));
    // Pictures made ready before the jump may still appear, and then only the one that is due. Any
    // number between the read-ahead and 30 would mean that late frames were worked through one by
    // one.
    for (int frame : shown)
        EXPECT_TRUE(frame <= MediaPlayer::readAheadFrames || frame == 30) << frame;
}

TEST(MediaPlayer, OtherRatesFollowTheMonotonicClockWithoutSound)
{
    Fixture fixture;
    MemoryAudioOutput output(fixture.clock.clock());
    MediaPlayer player(fixture.reader, fixture.stretch, &output, fixture.clock.clock());
    player.replaceCurrentItem(itemOf(fixture.load("/m/take.mp4", takeFile())));
    ASSERT_EQ(seekAndWait(player, seconds(0)), std::optional(true));
    int rateChanges = 0;
    QObject::connect(&player, &MediaPlayer::rateChanged, [&] { ++rateChanges; });
    player.setRate(2);
    EXPECT_EQ(player.rate(), 2);
    // Half a second at twice the rate is 1 s of the item, so frame 30.
    fixture.clock.advance(0.5);
    ASSERT_TRUE(waitUntil([&] { return shownFrame(player) == 30; }));
    // At this rate the output is not even started, so the time cannot come from it.
    EXPECT_EQ(output.startCount(), 0);
    player.setRate(-1); // backwards is not played: paused
    EXPECT_EQ(player.rate(), 0);
    // One change from 0 to 2 and one from 2 to 0; the refused -1 is never announced as a rate of
    // its own.
    EXPECT_EQ(rateChanges, 2);
}

} // namespace
