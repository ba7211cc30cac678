// A render build in the preview player: the player decodes what the build's
// composition shows and the build's own compositor draws each frame, so an
// exact seek shows the recording's and the webcam's moments of that time.

#include "platform/MediaPlayer.h"
#include "platform/memory/MemoryMediaAudioTimeStretch.h"
#include "recorder/render/VideoEditService.h"
#include "recorder/render/build/RenderTestMedia.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::rendertest;

TEST(RecorderRenderPreview, ExactSeeksShowTheRecordingAndTheWebcamAtTheirMoments)
{
    MemoryMediaAssetReader reader;
    MemoryMediaAudioTimeStretch stretch;
    const RecorderRenderBuild build = webcamCornerBuild(reader);

    MediaPlayer player(reader, stretch, nullptr);
    player.replaceCurrentItem(MediaPlayerItem{build.asset, build.videoComposition, build.audioMix});
    const QPoint webcamPlace(280, 160);
    const QPoint recordingPlace(120, 100);
    struct Case {
        double time;
        int recordingFrame;
        int webcamFrame; // -1: the recording shows there
    };
    const Case cases[] = {{3, 90, 150}, {1, 30, -1}, {4.5, 135, 195}, {6, 180, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        std::optional<bool> finished;
        player.seek(MediaTime::fromSeconds(c.time, MediaTime::trimTimescale), [&](bool done) { finished = done; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return finished.has_value(); }, 20000));
        EXPECT_EQ(finished, std::optional(true));
        const QImage frame = player.currentFrame();
        ASSERT_EQ(frame.size(), QSize(320, 180));
        EXPECT_EQ(frame.pixel(recordingPlace), MemoryMediaAssetReader::frameColour(c.recordingFrame));
        const int expectedThere = c.webcamFrame >= 0 ? c.webcamFrame : c.recordingFrame;
        EXPECT_EQ(frame.pixel(webcamPlace), MemoryMediaAssetReader::frameColour(expectedThere));
    }
    EXPECT_EQ(player.status(), MediaPlayer::Status::readyToPlay);
}
