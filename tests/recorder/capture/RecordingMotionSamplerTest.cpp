/*
 * Drives RecordingMotionSampler through whole takes with a pointer and a host clock that the tests
 * set by hand. Each tick asks the shared capture state for the video time and geometry, reads the
 * pointer, and records a camera sample and a pointer sample; record() is also called directly to
 * test its own rules. Nothing is recorded until a frame has been accepted, so the tests accept one
 * before they expect readings from a tick. finish() hands the samples over as a track, while
 * cancel() discards them. The last test uses the real timer and clock.
 */
#include "recorder/capture/RecordingMotionSampler.h"

#include "platform/memory/MemoryPointerSampler.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;

namespace {

// A take over the screen area (100, 50) 800 × 600, shown whole in the frame.
class SamplerTake {
public:
    SamplerTake()
        : state(std::make_shared<RecordingMotionCaptureState>())
    {
    }

    // A frame presented at video time `videoTime` (source times start at
    // 20) and shown at host time `host`, accepted by the writer.
    void acceptFrame(double videoTime, double host, std::optional<RecordingMotionGeometry> geometry = area())
    {
        // Source times start at 20 to show that video time is counted from the first accepted
        // frame and not from zero. For videoTime to be right, the first frame of a take must
        // therefore be accepted with 0.
        state->willConsume(RecordingMotionFrame{20 + videoTime, host, geometry});
        state->frameAccepted(20 + videoTime);
    }

    // Static because acceptFrame() uses it as a default argument, which cannot call an ordinary
    // member function.
    static RecordingMotionGeometry area() { return {QRectF(100, 50, 800, 600), QRectF(0, 0, 1, 1)}; }

    std::unique_ptr<RecordingMotionSampler> sampler(RecordingMotionOptions options)
    {
        // The sampler reads host through this object, so a test moves time on by setting the
        // field. The take must outlive its sampler, which holds when it is declared first.
        return std::make_unique<RecordingMotionSampler>(state, options, pointer, [this] { return host; });
    }

    std::shared_ptr<RecordingMotionCaptureState> state;
    MemoryPointerSampler pointer;
    double host = 1000;
};

// Each sets a single flag. With pointerOptions the camera never moves, so its samples stay at
// (0.5, 0.5) with zoom 1.
const RecordingMotionOptions zoomOptions{false, true, false};
const RecordingMotionOptions pointerOptions{false, false, true};

} // namespace

TEST(RecordingMotionSampler, WithoutMotionOptionsItNeverRuns)
{
    SamplerTake take;
    auto sampler = take.sampler({false, false, false});
    sampler->start();
    EXPECT_FALSE(sampler->isRunning());
    // Even a direct call must record nothing when all the options are off.
    sampler->record(0.4, QPointF(0.5, 0.5), false, false);
    EXPECT_TRUE(sampler->samples().empty());
    EXPECT_FALSE(sampler->finish());
}

TEST(RecordingMotionSampler, FirstReadingStartsThePathAtZero)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    sampler->record(0.4, QPointF(0.25, 0.75), true, false);
    ASSERT_EQ(sampler->samples().size(), 2u);
    // The path has to begin at 0, so a first reading at 0.4 is preceded by a sample showing the
    // whole frame. The pointer list gets no such extra entry.
    EXPECT_EQ(sampler->samples()[0], (RecordingMotionSample{0, 0.5, 0.5, 1}));
    EXPECT_EQ(sampler->samples()[1], (RecordingMotionSample{0.4, 0.5, 0.5, 1}));
    ASSERT_EQ(sampler->pointers().size(), 1u);
    // After time and position come visible and then the two button flags, as they were passed to
    // record().
    EXPECT_EQ(sampler->pointers()[0], (RecorderCursorSample{0.4, 0.25, 0.75, true, true, false}));

    // The same time again, an earlier one, a negative or unusable one: dropped.
    for (double t : {0.4, 0.3, -1.0, std::numeric_limits<double>::quiet_NaN()})
        sampler->record(t, QPointF(0.3, 0.3), false, false);
    EXPECT_EQ(sampler->samples().size(), 2u);
    EXPECT_EQ(sampler->pointers().size(), 1u);

    // A reading at 0 itself needs no neutral sample before it.
    SamplerTake other;
    auto atZero = other.sampler(pointerOptions);
    atZero->record(0, QPointF(0.25, 0.75), false, false);
    EXPECT_EQ(atZero->samples().size(), 1u);
}

TEST(RecordingMotionSampler, TicksReadThePointerInVideoPointsOnTheVideoClock)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    // On the video this is x (500 - 100) / 800 = 0.5 and y 1 - (200 - 50) / 600 = 0.75.
    take.pointer.place(QPoint(500, 200));
    sampler->start();
    EXPECT_TRUE(sampler->isRunning());
    EXPECT_TRUE(sampler->samples().empty()) << "no frame accepted yet";

    take.acceptFrame(0, 1000);
    // The host times here are whole multiples of 1/32 s, which a double holds exactly. That is why
    // the samples can be compared for equality without a tolerance.
    take.host = 1000.25;
    sampler->tick();
    ASSERT_EQ(sampler->pointers().size(), 1u);
    EXPECT_EQ(sampler->pointers()[0], (RecorderCursorSample{0.25, 0.5, 0.75, true, false, false}));

    // Outside the area: the last inside position, not visible.
    take.pointer.place(QPoint(50, 20));
    take.host = 1000.3125;
    sampler->tick();
    EXPECT_EQ(sampler->pointers().back(), (RecorderCursorSample{0.3125, 0.5, 0.75, false, false, false}));
    // No location at all is the same.
    take.pointer.place(std::nullopt);
    take.host = 1000.375;
    sampler->tick();
    EXPECT_EQ(sampler->pointers().back(), (RecorderCursorSample{0.375, 0.5, 0.75, false, false, false}));
    // A frame without geometry: no point either.
    take.pointer.place(QPoint(500, 350));
    // The pointer is back inside the area, so only the missing geometry can be what hides it.
    take.acceptFrame(0.40625, 1000.40625, std::nullopt);
    take.host = 1000.4375;
    sampler->tick();
    EXPECT_FALSE(sampler->pointers().back().visible);
    // A content rectangle beyond the frame's edge.
    take.acceptFrame(0.46875, 1000.46875, RecordingMotionGeometry{QRectF(100, 50, 800, 600), QRectF(0, 0, 1.002, 1)});
    take.host = 1000.5;
    sampler->tick();
    EXPECT_FALSE(sampler->pointers().back().visible);
    // The pointer has not moved since the refused frame. Content 1.001 wide is within the
    // tolerance, and the pointer shows again at once.
    take.acceptFrame(0.53125, 1000.53125, RecordingMotionGeometry{QRectF(100, 50, 800, 600), QRectF(0, 0, 1.001, 1)});
    take.host = 1000.5625;
    sampler->tick();
    EXPECT_TRUE(sampler->pointers().back().visible);
}

TEST(RecordingMotionSampler, ClicksCountFromTheFirstFrameOnly)
{
    SamplerTake take;
    auto sampler = take.sampler(zoomOptions);
    take.pointer.place(QPoint(580, 290)); // video point (0.6, 0.6)
    sampler->start();
    // Made after start() but before there is any video time. It must not turn up later as a click
    // on the first recorded reading.
    take.pointer.click(); // before any frame
    take.host = 1000.05;
    sampler->tick();
    take.acceptFrame(0, 1000.05);
    take.host = 1000.1;
    sampler->tick();
    ASSERT_EQ(sampler->pointers().size(), 1u);
    EXPECT_FALSE(sampler->pointers()[0].clicked);
    EXPECT_EQ(sampler->samples().back().zoom, 1.0);

    take.pointer.click();
    take.host = 1000.15;
    sampler->tick();
    EXPECT_TRUE(sampler->pointers().back().clicked);
    // The button is already up when the tick reads it, so a click between two ticks is reported
    // without a press.
    EXPECT_FALSE(sampler->pointers().back().pressed);
    take.host = 1000.2;
    sampler->tick();
    // A click marks one reading only, while the zoom it started goes on.
    EXPECT_FALSE(sampler->pointers().back().clicked);
    EXPECT_GT(sampler->samples().back().zoom, 1.0);

    // A held button shows as pressed.
    take.pointer.press();
    take.host = 1000.25;
    sampler->tick();
    EXPECT_TRUE(sampler->pointers().back().pressed);
    // A new press counts as a click on the reading that first sees it, without waiting for the
    // release.
    EXPECT_TRUE(sampler->pointers().back().clicked);
}

TEST(RecordingMotionSampler, FinishHandsOverTheSamplesOnce)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    take.pointer.place(QPoint(500, 350));
    sampler->start();
    take.acceptFrame(0, 1000);
    take.host = 1000.5;
    sampler->tick();
    // No tick follows this change; finish() takes the last reading by itself. The three samples
    // are the one at 0, the one at 0.5 and this one at 0.625, and the two pointer samples are the
    // last two.
    take.host = 1000.625;
    const std::optional<RecordingMotionTrack> track = sampler->finish();
    ASSERT_TRUE(track);
    EXPECT_FALSE(sampler->isRunning());
    // The last tick at 0.625 is in it.
    ASSERT_EQ(track->samples.size(), 3u);
    EXPECT_EQ(track->samples.back().time, 0.625);
    ASSERT_TRUE(track->pointerSamples);
    EXPECT_EQ(track->pointerSamples->size(), 2u);
    EXPECT_FALSE(track->smoothInterpolation);
    EXPECT_FALSE(track->sourceCursorHidden);
    EXPECT_FALSE(sampler->finish()) << "a second finish";
    sampler->start();
    EXPECT_FALSE(sampler->isRunning()) << "stopped for good";
}

TEST(RecordingMotionSampler, CancelThrowsEverythingAwayAndStopsTheCapture)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    take.pointer.place(QPoint(500, 350));
    sampler->start();
    take.acceptFrame(0, 1000);
    take.host = 1000.5;
    sampler->tick();
    sampler->cancel();
    EXPECT_FALSE(sampler->isRunning());
    EXPECT_TRUE(sampler->samples().empty());
    EXPECT_FALSE(sampler->finish());
    EXPECT_FALSE(take.state->snapshot(1001).active);
    // Accepted, this frame would have moved the source time to 21.
    take.acceptFrame(1, 1001);
    EXPECT_EQ(take.state->clock().sourceTime, 20.0) << "frames no longer move the clock";
}

TEST(RecordingMotionSampler, CaptureEndingFirstCancelsTheSamplerOnItsNextTick)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    sampler->start();
    take.acceptFrame(0, 1000);
    take.host = 1000.5;
    sampler->tick();
    // Cancels the shared state behind the sampler's back. The sampler finds out only when its next
    // tick sees that the state is no longer active, and then drops the reading already taken at
    // 0.5.
    take.state->cancel();
    sampler->tick();
    EXPECT_TRUE(sampler->isStopped());
    EXPECT_FALSE(sampler->isRunning());
    EXPECT_FALSE(sampler->finish());
}

TEST(RecordingMotionSampler, StopsTickingAtTheSampleBoundButKeepsTheSamples)
{
    SamplerTake take;
    auto sampler = take.sampler(pointerOptions);
    // Starting at exactly 0 avoids the extra first sample, so the count reaches the bound of
    // 216000 precisely: three hours at 0.05 s each.
    for (int i = 0; i < 216000; ++i)
        sampler->record(i * 0.05, QPointF(0.5, 0.5), false, false);
    ASSERT_EQ(sampler->samples().size(), 216000u);
    sampler->record(216000 * 0.05, QPointF(0.5, 0.5), false, false);
    EXPECT_EQ(sampler->samples().size(), 216000u);
    sampler->start();
    take.acceptFrame(0, 1000);
    // Later than the last sample at 10799.95, so this tick cannot be turned away for going back in
    // time; only the bound is left to stop it.
    take.host = 1000 + 216001 * 0.05;
    sampler->tick();
    EXPECT_FALSE(sampler->isRunning());
    // Not running and stopped are different states. Reaching the bound ends the ticking only, and
    // finish() can still hand over the track.
    EXPECT_FALSE(sampler->isStopped());
    const std::optional<RecordingMotionTrack> track = sampler->finish();
    ASSERT_TRUE(track);
    EXPECT_EQ(track->samples.size(), 216000u);
}

TEST(RecordingMotionSampler, TheTimerReadsTwentyTimesASecond)
{
    SamplerTake take;
    // Built without a host clock, so the sampler falls back to its own. The frame below has to be
    // stamped from that same clock, or its video times would be far off.
    auto sampler = std::make_unique<RecordingMotionSampler>(take.state, pointerOptions, take.pointer);
    take.pointer.place(QPoint(500, 350));
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    take.acceptFrame(0, static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9);
    sampler->start();
    ASSERT_TRUE(sampler->isRunning());
    // The boot clock is the default host clock: readings land at video
    // times near the real time since the frame.
    ASSERT_TRUE(testsupport::waitUntil([&] { return sampler->pointers().size() >= 6; }, 5000));
    const std::vector<RecorderCursorSample>& pointers = sampler->pointers();
    EXPECT_LT(pointers.front().time, 0.1);
    // The mean of the five gaps between six readings, ideally 0.05 s. The wide bounds leave room
    // for a busy machine.
    const double spacing = (pointers[5].time - pointers[0].time) / 5;
    EXPECT_GT(spacing, 0.03);
    EXPECT_LT(spacing, 0.2);
}
