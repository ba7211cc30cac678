// A real MP4 made by ffmpeg (its moving test picture and a tone) loaded into
// the editor through the FFmpeg reader, end to end: probe, scene, sidecar,
// webcam companion, the first picture, a seek and the thumbnails.

#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "support/MediaProbe.h"

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;
using pierlane::testsupport::makeTestMovie;

namespace {

// Two seconds at 30 frames a second.
bool makeMovie(const QString& path, QSize size, bool silent = false, int rotation = 0)
{
    return makeTestMovie(path, size, 30, 2, silent, rotation);
}

class VideoEditLoadFile : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override
    {
        services().reader = &m_ffmpeg;
        services().timeStretch = &m_stretch;
    }
    // The model and its work go before the backends they use.
    void TearDown() override
    {
        releaseModel();
        pool().waitForDone();
    }

    FfmpegMediaAssetReader m_ffmpeg;
    FfmpegAudioTimeStretch m_stretch;
};

} // namespace

TEST_F(VideoEditLoadFile, AnMp4LoadsWithItsSidecarWebcamPictureAndThumbnails)
{
    const QString path = pathOf(QStringLiteral("take.mp4"));
    ASSERT_TRUE(makeMovie(path, QSize(320, 240)));
    ASSERT_TRUE(makeMovie(pathOf(QStringLiteral("take-webcam.mp4")), QSize(160, 120), true));
    const QUrl take = QUrl::fromLocalFile(path);
    writeSidecar(take, sampleMotion(true, true));

    ASSERT_TRUE(loadTake(take, 30000));
    const VideoEditModel& edited = model();
    EXPECT_EQ(edited.error(), std::nullopt);
    // Two seconds of picture; the sound's encoder may add a few hundredths.
    EXPECT_NEAR(edited.duration(), 2.0, 0.05);
    EXPECT_EQ(edited.videoSize(), QSizeF(320, 240));
    EXPECT_FLOAT_EQ(edited.frameRate(), 30);
    EXPECT_TRUE(edited.hasAudio());
    ASSERT_EQ(edited.clips().size(), 1u);
    EXPECT_EQ(edited.clips().front().end, edited.duration());
    EXPECT_EQ(edited.trimEnd(), edited.duration());
    EXPECT_EQ(edited.renderOptions().webcamURL,
              std::optional<QUrl>(QUrl::fromLocalFile(pathOf(QStringLiteral("take-webcam.mp4")))));
    EXPECT_EQ(edited.renderOptions().webcamStyle.roundness, 1.0);
    EXPECT_TRUE(edited.renderOptions().cursor.drawnCursor);

    ASSERT_TRUE(waitFor([&] { return !edited.player().currentFrame().isNull(); }, 10000));
    EXPECT_EQ(edited.player().currentFrame().size(), QSize(320, 240));

    model().seek(1.0, false);
    ASSERT_TRUE(waitFor(
        [&] {
            return edited.player().currentTime() == MediaTime::fromRational(1, 1)
                && edited.player().currentFrameTime() == MediaTime::fromRational(1, 1);
        },
        10000));
    EXPECT_EQ(edited.playhead(), 1.0);

    ASSERT_TRUE(waitFor([&] { return !edited.thumbnails().empty(); }, 30000));
    ASSERT_EQ(edited.thumbnails().size(), 12u);
    for (std::size_t i = 0; i < edited.thumbnails().size(); ++i) {
        EXPECT_EQ(edited.thumbnails()[i].id, int(i));
        // 320 × 240 fitted into 240 × 160.
        EXPECT_EQ(edited.thumbnails()[i].image.height(), 160);
        EXPECT_LE(edited.thumbnails()[i].image.width(), 240);
    }
    // The picture moves: the first and the last thumbnails differ.
    EXPECT_NE(edited.thumbnails().front().image, edited.thumbnails().back().image);
}

TEST_F(VideoEditLoadFile, ATurnedMp4IsShownUpright)
{
    const QString path = pathOf(QStringLiteral("phone.mp4"));
    ASSERT_TRUE(makeMovie(path, QSize(320, 240), false, 90));
    ASSERT_TRUE(loadTake(QUrl::fromLocalFile(path), 30000));
    EXPECT_EQ(model().videoSize(), QSizeF(240, 320));
    ASSERT_TRUE(waitFor([&] { return !model().player().currentFrame().isNull(); }, 10000));
    EXPECT_EQ(model().player().currentFrame().size(), QSize(240, 320));
}

TEST_F(VideoEditLoadFile, AFileThatIsNotAMovieFailsWithTheReadersSentence)
{
    const QString path = pathOf(QStringLiteral("notes.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    model().load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(waitUntilIdle(30000));
    EXPECT_EQ(model().error(),
              std::optional<QString>(QStringLiteral("The file is not a video or sound file that can be read.")));
    EXPECT_EQ(model().duration(), 0);
}
