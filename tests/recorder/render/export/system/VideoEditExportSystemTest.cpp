// A two-scene timeline exported through the real reader, time stretch and
// encoder, the file read back with ffprobe and ffmpeg as a user's player
// would.

#include "platform/linux/FfmpegAudioTimeStretch.h"
#include "platform/linux/FfmpegMediaAssetReader.h"
#include "platform/linux/FfmpegMediaFileEncoder.h"
#include "recorder/project/RecorderClip.h"
#include "recorder/project/RecorderRenderOptions.h"
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/VideoEditExport.h"
#include "support/MediaProbe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Four seconds of ffmpeg's moving test picture (320 × 240 at 30 frames a
// second) with a 440 Hz tone.
bool makeFixture(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30:duration=4",
                  "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264",
                  "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

RecorderClip clip(const QUrl& source, double start, double end, double speed)
{
    RecorderClip scene;
    scene.id = QUuid::createUuid();
    scene.sourceURL = source;
    scene.start = start;
    scene.end = end;
    scene.speed = speed;
    return scene;
}

double numberAt(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString().toDouble();
}

} // namespace

TEST(VideoEditExportSystem, TwoScenesAtTheirSpeedsBecomeAnMp4ThatStartsPlayingAtOnce)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(QStringLiteral("take.mp4"));
    ASSERT_TRUE(makeFixture(fixture));

    // 0-2 s at its own speed, then 2-4 s twice as fast: 3 s in all.
    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    const QUrl source = QUrl::fromLocalFile(fixture);
    const RecorderTimelineBuild timeline
        = RecorderTimeline::build({clip(source, 0, 2, 1), clip(source, 2, 4, 2)}, reader);
    ASSERT_NEAR(timeline.duration, 3.0, 1e-6);

    RecorderRenderOptions options;
    options.frameStyle.aspect = RecorderFrameStyle::Aspect::source;
    VideoEditExportHandle handle;
    const QUrl destination = QUrl::fromLocalFile(folder.filePath(QStringLiteral("Export.mp4")));
    const QUrl published = VideoEditService::exportEdit(
        timeline.asset, destination, VideoEditTrim{0, timeline.duration}, VideoEditStyle::original,
        timeline.motionTrack, &timeline.composition, options, RecorderExportSettings{},
        {reader, timeStretch, encoder, {}}, handle);
    ASSERT_EQ(published, destination);
    const QString path = published.toLocalFile();

    const QJsonObject probed = probe(path);
    const QJsonArray video = streamsOf(probed, QStringLiteral("video"));
    const QJsonArray audio = streamsOf(probed, QStringLiteral("audio"));
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(audio.size(), 1);
    const QJsonObject picture = video.at(0).toObject();
    const QJsonObject sound = audio.at(0).toObject();
    EXPECT_EQ(picture.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(sound.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(picture.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(picture.value(QStringLiteral("height")).toInt(), 240);
    EXPECT_EQ(picture.value(QStringLiteral("r_frame_rate")).toString(), QStringLiteral("30/1"));
    EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 2);
    EXPECT_NEAR(numberAt(picture, QStringLiteral("duration")), 3.0, 0.05);
    EXPECT_NEAR(numberAt(sound, QStringLiteral("duration")), 3.0, 0.05);
    EXPECT_EQ(readFrames(path), 90);

    // The index comes before the media (faststart), and the file is whole.
    const std::vector<std::string> boxes = topLevelBoxes(path);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moof"), 0);

    // The tone keeps its pitch in both scenes, the fast one included.
    const std::vector<float> tone = decodedSound(path, 0);
    ASSERT_GE(tone.size(), size_t(2.9 * 48000));
    EXPECT_NEAR(frequency(tone, 24000, 72000), 440, 5);
    EXPECT_NEAR(frequency(tone, 110000, 134000), 440, 5);

    // Only the published file is left beside the fixture.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Export.mp4"), QStringLiteral("take.mp4")}));
}
