// A render build played the way a player does it: the composition says
// which file shows which moment on each track, those pictures are decoded,
// and the build's own compositor draws the frame from the instruction in
// force.

#include "platform/MediaComposition.h"
#include "platform/MediaVideoCompositor.h"
#include "recorder/render/VideoEditService.h"
#include "recorder/render/build/RenderTestMedia.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <map>
#include <memory>

using namespace pierlane;
using namespace pierlane::rendertest;

namespace {

using Outcome = MediaVideoCompositionRequest::Outcome;

QImage playedFrame(const RecorderRenderBuild& build, MemoryMediaAssetReader& reader, MediaVideoCompositor& compositor,
                   MediaTime time)
{
    const auto* composition = dynamic_cast<const MediaComposition*>(build.asset.get());
    if (!composition) {
        ADD_FAILURE() << "the build has no composition of its own";
        return {};
    }
    std::map<MediaTrackID, QImage> pictures;
    for (const MediaCompositionTrackTime& track : composition->evaluate(time)) {
        if (track.mediaType != MediaType::video || !track.shown)
            continue;
        const auto video = reader.openVideo(*track.shown->source, track.shown->sourceTrackID, track.shown->sourceTime);
        if (auto frame = video->nextFrame())
            pictures[track.trackID] = frame->image;
    }
    auto done = std::make_shared<std::promise<Outcome>>();
    std::future<Outcome> outcome = done->get_future();
    compositor.startRequest(std::make_shared<MediaVideoCompositionRequest>(
        time, build.videoComposition.instruction(time), std::move(pictures), build.videoComposition.renderSize,
        [done](Outcome o) { done->set_value(std::move(o)); }));
    if (outcome.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "no frame";
        return {};
    }
    const Outcome result = outcome.get();
    EXPECT_EQ(result.kind, Outcome::Kind::frame) << result.error.toStdString();
    return result.frame;
}

} // namespace

TEST(RecorderRenderPlayback, TheWebcamShowsItsOwnMomentOnlyWhileItsPieceRuns)
{
    MemoryMediaAssetReader reader;
    const RecorderRenderBuild build = webcamCornerBuild(reader);
    ASSERT_EQ(build.videoComposition.renderSize, QSize(320, 180));
    const std::unique_ptr<MediaVideoCompositor> compositor = build.videoComposition.customVideoCompositor();

    // The webcam covers columns 240-320 and rows 135-180 of the frame; each
    // synthetic picture carries its frame number in its red and green.
    const QPoint webcamPlace(280, 160);
    const QPoint recordingPlace(120, 100);
    struct Case {
        double time;
        int recordingFrame;
        int webcamFrame; // -1: the recording shows there
    };
    const std::vector<Case> cases = {{1, 30, -1}, {3, 90, 150}, {4.5, 135, 195}, {6, 180, -1}};
    for (const Case& c : cases) {
        const QImage frame = playedFrame(build, reader, *compositor, seconds(c.time));
        ASSERT_EQ(frame.size(), QSize(320, 180)) << c.time;
        EXPECT_EQ(frame.pixel(recordingPlace), MemoryMediaAssetReader::frameColour(c.recordingFrame)) << c.time;
        const int expectedThere = c.webcamFrame >= 0 ? c.webcamFrame : c.recordingFrame;
        EXPECT_EQ(frame.pixel(webcamPlace), MemoryMediaAssetReader::frameColour(expectedThere)) << c.time;
    }
}
