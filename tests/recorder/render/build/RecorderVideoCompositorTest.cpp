/*
 * Drives the recorder's compositor with hand-made instructions and flat-coloured pictures, and
 * checks the frames, errors and cancellations it answers with. A request carries the instruction,
 * the pictures by track ID and a completion; the completion fulfils a promise, and the test waits
 * on the matching future because the compositor works on a thread of its own. The later tests
 * block that thread inside a completion to fix the order in which requests are queued, cancelled
 * or dropped.
 */
#include "recorder/render/RecorderRenderInstruction.h"
#include "recorder/render/RecorderVideoCompositor.h"
#include "recorder/render/build/RenderTestMedia.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

using namespace pierlane;
using namespace pierlane::rendertest;

namespace {

using Outcome = MediaVideoCompositionRequest::Outcome;

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// An edge-to-edge look, so output pixels are canvas pixels when both are
// the same size.
std::shared_ptr<RecorderRenderInstruction> instruction(QSize size = {160, 90})
{
    // Canvas and output share one size, and shadow, mirroring and roundness are off, so a probe at
    // a given pixel sees the source colour without any effect over it. The recording is track 1,
    // which the picture maps in the tests must match.
    auto i = std::make_shared<RecorderRenderInstruction>();
    i->setTimeRange(span(0, 10));
    i->trackID = 1;
    i->canvas = QSizeF(size);
    i->outputSize = size;
    i->style = VideoEditStyle::original;
    i->options.frameStyle.background = RecorderFrameStyle::Background::solid;
    i->options.frameStyle.shadow = 0;
    i->options.webcamMirror = false;
    i->options.webcamStyle.roundness = 0;
    return i;
}

// Natural size 64 × 36 has the same 16:9 shape as the 160 × 90 frame, and the range 0 to 10
// includes second 1, where the requests ask for a frame.
RecorderRenderCamera webcam(MediaTrackID trackID)
{
    return RecorderRenderCamera{trackID, 0, 10, QTransform(), QSizeF(64, 36)};
}

// Keeps the request and its answer together, so a test can start several requests and look at
// their outcomes later in its own order.
struct Pending {
    std::shared_ptr<MediaVideoCompositionRequest> request;
    std::future<Outcome> outcome;
};

Pending request(std::shared_ptr<const MediaVideoInstruction> in, std::map<MediaTrackID, QImage> frames,
                std::function<void()> onFinish = {})
{
    // Shared because the completion is stored in a std::function, which must be copyable, while a
    // promise can only be moved.
    auto promise = std::make_shared<std::promise<Outcome>>();
    Pending pending;
    pending.outcome = promise->get_future();
    pending.request = std::make_shared<MediaVideoCompositionRequest>(
        seconds(1), std::move(in), std::move(frames), QSize(160, 90), [promise, onFinish](Outcome outcome) {
            // The outcome is delivered before the hook runs. A test can thus see the request
            // finished while the hook still holds the compositor's thread.
            promise->set_value(std::move(outcome));
            if (onFinish)
                onFinish();
        });
    return pending;
}

// Gives up after 20 seconds so a lost request fails the test instead of hanging it. The future is
// emptied by get(), so it may be called once per request that finishes.
Outcome outcomeOf(Pending& pending)
{
    if (pending.outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the request never finished";
        return {};
    }
    return pending.outcome.get();
}

Outcome composed(RecorderVideoCompositor& compositor, std::shared_ptr<const MediaVideoInstruction> in,
                 std::map<MediaTrackID, QImage> frames)
{
    Pending pending = request(std::move(in), std::move(frames));
    compositor.startRequest(pending.request);
    return outcomeOf(pending);
}

// Allows a difference of up to 7 per channel for rounding in scaling and colour conversion, far
// less than the distance between the test colours.
bool near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 8 && std::abs(qGreen(pixel) - colour.green()) < 8
        && std::abs(qBlue(pixel) - colour.blue()) < 8;
}

} // namespace

TEST(RecorderVideoCompositor, TheRecordingIsLaidOnItsCanvasWithBlackWhereItDoesNotReach)
{
    struct Case {
        const char* name;
        QSize picture;
        QTransform transform;
        std::vector<std::pair<QPoint, QColor>> probes;
    };
    // A picture is laid at its own size, not stretched: 80 × 45 covers the upper-left quarter,
    // leaving 120,20 and 40,70 black. Moved by 100 and 50, the picture starts at column 100 and
    // row 50, so 130,70 is red but 130,20 above it is black.
    const std::vector<Case> cases = {
        {"the whole canvas", {160, 90}, {}, {{{2, 2}, Qt::red}, {{157, 87}, Qt::red}}},
        {"a smaller picture", {80, 45}, {}, {{{40, 20}, Qt::red}, {{120, 20}, Qt::black}, {{40, 70}, Qt::black}}},
        {"moved right and down", {160, 90}, QTransform::fromTranslate(100, 50),
         {{{50, 20}, Qt::black}, {{130, 70}, Qt::red}, {{130, 20}, Qt::black}}},
    };
    RecorderVideoCompositor compositor;
    for (const Case& c : cases) {
        auto in = instruction();
        in->transform = c.transform;
        const Outcome outcome = composed(compositor, in, {{1, filled(c.picture, Qt::red)}});
        ASSERT_EQ(outcome.kind, Outcome::Kind::frame) << c.name;
        ASSERT_EQ(outcome.frame.size(), QSize(160, 90)) << c.name;
        for (const auto& [pixel, colour] : c.probes)
            EXPECT_TRUE(near(outcome.frame.pixel(pixel), colour))
                << c.name << " at " << pixel.x() << "," << pixel.y() << ": " << std::hex << outcome.frame.pixel(pixel);
    }
}

TEST(RecorderVideoCompositor, WhatItCannotDrawFailsWithTheSentence)
{
    auto plain = std::make_shared<MediaVideoCompositionInstruction>();
    plain->setTimeRange(span(0, 10));
    plain->setLayerInstructions({MediaVideoCompositionLayerInstruction(1)});
    auto noOutput = instruction(QSize(160, 90));
    // An empty width with a valid height: one missing dimension is enough to make the output
    // undrawable.
    noOutput->outputSize = QSize(0, 90);
    struct Case {
        const char* name;
        std::shared_ptr<const MediaVideoInstruction> in;
        std::map<MediaTrackID, QImage> frames;
    };
    // In the second case a picture is present, but under track 2, while the instruction names
    // track 1 as the recording. Unlike a webcam's, the recording's picture cannot be left out.
    const std::vector<Case> cases = {
        {"a standard instruction", plain, {{1, filled({160, 90}, Qt::red)}}},
        {"no picture of the recording", instruction(), {{2, filled({160, 90}, Qt::red)}}},
        {"no output frame", noOutput, {{1, filled({160, 90}, Qt::red)}}},
    };
    // One compositor serves the failing cases and the good request after them, so an error must
    // not leave it unable to draw.
    RecorderVideoCompositor compositor;
    for (const Case& c : cases) {
        const Outcome outcome = composed(compositor, c.in, c.frames);
        EXPECT_EQ(outcome.kind, Outcome::Kind::error) << c.name;
        EXPECT_EQ(outcome.error, "The timeline contains unsupported video instructions.") << c.name;
    }
    // Later requests are drawn as usual.
    EXPECT_EQ(composed(compositor, instruction(), {{1, filled({160, 90}, Qt::red)}}).kind, Outcome::Kind::frame);
}

TEST(RecorderVideoCompositor, WebcamsLieOnTopInOrderAndOneWithoutAPictureIsLeftOut)
{
    // Two webcams of 40 × 22.5 at the bottom-right corner without margin:
    // columns 120-160, rows 67.5-90.
    auto in = instruction();
    in->options.webcamSize = 0.25;
    in->options.webcamStyle.margin = 0;
    // Both cameras share one place, since the webcam options belong to the instruction; the order
    // in the list alone decides which is seen.
    in->cameras = {webcam(2), webcam(3)};
    const QPoint inside(140, 80);
    struct Case {
        const char* name;
        std::map<MediaTrackID, QImage> frames;
        QColor seen;
    };
    const std::vector<Case> cases = {
        {"both: the later on top", {{1, filled({160, 90}, Qt::red)}, {2, filled({64, 36}, Qt::green)},
                                    {3, filled({64, 36}, Qt::blue)}}, Qt::blue},
        {"the later without a picture", {{1, filled({160, 90}, Qt::red)}, {2, filled({64, 36}, Qt::green)}}, Qt::green},
        {"neither", {{1, filled({160, 90}, Qt::red)}}, Qt::red},
    };
    RecorderVideoCompositor compositor;
    for (const Case& c : cases) {
        const Outcome outcome = composed(compositor, in, c.frames);
        ASSERT_EQ(outcome.kind, Outcome::Kind::frame) << c.name;
        EXPECT_TRUE(near(outcome.frame.pixel(inside), c.seen)) << c.name;
        // A point far from the webcam corner, showing that the recording stays visible around the
        // overlay in all three cases.
        EXPECT_TRUE(near(outcome.frame.pixel(40, 40), Qt::red)) << c.name;
    }
}

TEST(RecorderVideoCompositor, RequestsAcceptedBeforeACancellationFinishAsCancelled)
{
    RecorderVideoCompositor compositor;
    // The first request holds the compositor's thread in its completion
    // until the others are queued and cancelled.
    std::binary_semaphore release(0);
    Pending first = request(instruction(), {{1, filled({160, 90}, Qt::red)}}, [&] { release.acquire(); });
    compositor.startRequest(first.request);
    // Waits for the outcome, not for the hook to return. From here the compositor's thread is held
    // by the hook, so nothing queued next can be drawn before the release.
    ASSERT_EQ(first.outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);

    Pending second = request(instruction(), {{1, filled({160, 90}, Qt::red)}});
    Pending third = request(instruction(), {{1, filled({160, 90}, Qt::red)}});
    compositor.startRequest(second.request);
    compositor.startRequest(third.request);
    compositor.cancelAllPendingRequests();
    // Queued after the cancellation but before the thread is let go, so it shows that cancelling
    // applies to the requests accepted so far and not to later ones.
    Pending fourth = request(instruction(), {{1, filled({160, 90}, Qt::red)}});
    compositor.startRequest(fourth.request);
    release.release();

    EXPECT_EQ(outcomeOf(first).kind, Outcome::Kind::frame);
    EXPECT_EQ(outcomeOf(second).kind, Outcome::Kind::cancelled);
    EXPECT_EQ(outcomeOf(third).kind, Outcome::Kind::cancelled);
    EXPECT_EQ(outcomeOf(fourth).kind, Outcome::Kind::frame);
}

TEST(RecorderVideoCompositor, ACompositorGoingAwayLeavesNoRequestUnfinished)
{
    auto compositor = std::make_unique<RecorderVideoCompositor>();
    std::binary_semaphore release(0);
    Pending first = request(instruction(), {{1, filled({160, 90}, Qt::red)}}, [&] { release.acquire(); });
    compositor->startRequest(first.request);
    ASSERT_EQ(first.outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    Pending second = request(instruction(), {{1, filled({160, 90}, Qt::red)}});
    compositor->startRequest(second.request);

    // The destructor waits for the frame being finished, so it runs beside
    // the release; whether the second request was still pending when the
    // destructor cancelled is up to the threads, but once it returns the
    // request has ended one way or the other.
    std::thread goingAway([&] { compositor.reset(); });
    release.release();
    goingAway.join();
    EXPECT_EQ(outcomeOf(first).kind, Outcome::Kind::frame);
    // A wait of zero: the answer must already be there once the destructor has returned, not
    // arrive some time later.
    ASSERT_EQ(second.outcome.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_NE(outcomeOf(second).kind, Outcome::Kind::error);
}

TEST(RecorderVideoCompositor, ItsPicturesAreLetGoBeforeTheFinishWakesTheCaller)
{
    // The caller reads the next frame's pictures once this one finishes: the
    // recording's and the webcam's must be free by then (held by this test
    // alone), or each frame in flight holds one more picture than it draws.
    auto in = instruction();
    in->options.webcamSize = 0.25;
    in->cameras = {webcam(2)};
    QImage recording = filled({160, 90}, Qt::red);
    QImage camera = filled({64, 36}, Qt::green);
    std::promise<std::pair<bool, bool>> freed;
    // The request's map holds shared copies of both pictures, so the test's own images are not
    // detached while it keeps them; that is confirmed before the start.
    auto request = std::make_shared<MediaVideoCompositionRequest>(
        seconds(1), in, std::map<MediaTrackID, QImage>{{1, recording}, {2, camera}}, QSize(160, 90),
        [&](Outcome outcome) {
            EXPECT_EQ(outcome.kind, Outcome::Kind::frame);
            // Measured inside the completion, the earliest moment at which a caller could be
            // woken. Checking after the wait would also pass if the pictures were let go slightly
            // too late.
            freed.set_value({recording.isDetached(), camera.isDetached()});
        });
    ASSERT_FALSE(recording.isDetached());
    RecorderVideoCompositor compositor;
    compositor.startRequest(request);
    std::future<std::pair<bool, bool>> seen = freed.get_future();
    ASSERT_EQ(seen.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [recordingFree, cameraFree] = seen.get();
    EXPECT_TRUE(recordingFree);
    EXPECT_TRUE(cameraFree);
    // The request still answers, with nothing.
    EXPECT_FALSE(request->sourceFrame(1));
}
