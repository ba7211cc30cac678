// The editor preview fixture end to end: its sample written by the FFmpeg
// encoder, checked with ffprobe, and loaded through the FFmpeg reader into
// the editor it hands back.

#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "recorder/editing/VideoEditModelFixture.h"
#include "recorder/editor/PrivateTemporaryFolder.h"
#include "recorder/editor/RecorderPreviewFixture.h"
#include "support/MediaProbe.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::test;
using namespace pierlane::testsupport;

namespace {

// Each test gets live FFmpeg reader, time stretch and encoder objects as members, and the base
// fixture's services only point at them. They have to outlive everything that works through those
// services, which is what the teardown sees to.
class PreviewFixtureFile : public testing::Test, protected VideoEditModelFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporary.isValid());
        services().reader = &m_reader;
        services().timeStretch = &m_stretch;
        services().encoder = &m_encoder;
    }
    void TearDown() override
    {
        // The order matters. The run and the editor go first, then the base's model, and only then
        // does the pool drain. A job still running could otherwise reach the reader or the encoder
        // after these members are destroyed.
        m_run.reset();
        m_editor.reset();
        releaseModel();
        pool().waitForDone();
    }

    // The sample's folder goes in here.
    PrivateTemporaryFolder m_temporary;
    FfmpegMediaAssetReader m_reader;
    FfmpegAudioTimeStretch m_stretch;
    FfmpegMediaFileEncoder m_encoder;
    std::unique_ptr<RecorderPreviewFixture> m_run;
    std::unique_ptr<VideoEditModel> m_editor;
};

} // namespace

TEST_F(PreviewFixtureFile, TheSampleIsASixSecond960By600H264MovieThatTheEditorLoads)
{
    QString error;
    bool ended = false;
    // The result comes through a callback, so an end flag is kept apart from the editor: a failure
    // also ends the wait, with a null editor and the reason in the error string.
    m_run = RecorderPreviewFixture::makeEditor(services(), [&](std::unique_ptr<VideoEditModel> editor, QString why) {
        m_editor = std::move(editor);
        error = std::move(why);
        ended = true;
    });
    ASSERT_TRUE(waitFor([&] { return ended; }, 60000));
    ASSERT_NE(m_editor, nullptr) << error.toStdString();

    const QString file = QDir(m_run->folder()).filePath(QStringLiteral("A calmer desktop \u2014 sample.mp4"));
    ASSERT_TRUE(QFileInfo::exists(file));
    const QJsonObject probed = probe(file);
    const QJsonArray videos = streamsOf(probed, QStringLiteral("video"));
    ASSERT_EQ(videos.size(), 1);
    EXPECT_TRUE(streamsOf(probed, QStringLiteral("audio")).isEmpty());
    const QJsonObject video = videos.first().toObject();
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 960);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 600);
    EXPECT_EQ(video.value(QStringLiteral("avg_frame_rate")).toString(), QStringLiteral("30/1"));
    const QJsonObject format = probed.value(QStringLiteral("format")).toObject();
    EXPECT_NEAR(format.value(QStringLiteral("duration")).toString().toDouble(), 6.0, 0.001);
    // 6 s at 30 frames a second is 180 pictures, so the last one has index 179.
    EXPECT_EQ(readFrames(file), 180);

    // The first and the last picture as decoded: the pointer's arrow just
    // below its tip, at (650, 174) and (740, 174) from the lower left, in
    // grey 0.16 on the window's white.
    for (const auto& [index, tipX] : {std::pair{0, 650}, std::pair{179, 740}}) {
        const QString still = pathOf(QStringLiteral("frame-%1.png").arg(index));
        // The comma inside eq() is escaped because a bare comma separates filters in an FFmpeg
        // filter graph.
        ASSERT_TRUE(runFfmpeg({"-i", file, "-vf", QStringLiteral("select=eq(n\\,%1)").arg(index), "-frames:v", "1",
                               still}));
        const QImage picture(still);
        ASSERT_EQ(picture.size(), QSize(960, 600));
        // Image rows count from the top, so 599 - 162 is row 437, 12 below the tip at height 174.
        // For picture 0, x 652 falls on the arrow (0.16 * 255 is about 41) and x 646 on the white
        // to its left. The tolerance of 12 leaves room for lossy compression.
        EXPECT_NEAR(qGray(picture.pixel(tipX + 2, 599 - 162)), 41, 12) << index;
        EXPECT_NEAR(qGray(picture.pixel(tipX - 4, 599 - 162)), 255, 12) << index;
    }

    EXPECT_EQ(m_editor->error(), std::nullopt);
    EXPECT_NEAR(m_editor->duration(), 6.0, 0.001);
    EXPECT_EQ(m_editor->videoSize(), QSizeF(960, 600));
    EXPECT_FLOAT_EQ(m_editor->frameRate(), 30);
    EXPECT_FALSE(m_editor->hasAudio());
    EXPECT_EQ(m_editor->trimStart(), 0.4);
    EXPECT_EQ(m_editor->trimEnd(), 5.4);
    EXPECT_EQ(m_editor->style(), VideoEditStyle::graphite);
    EXPECT_EQ(m_editor->player().currentTime(), MediaTime::fromRational(1, 1));
}
