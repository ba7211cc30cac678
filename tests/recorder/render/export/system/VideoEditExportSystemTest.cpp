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
#include "recorder/render/timeline/TimelineTestValues.h"
#include "support/MediaProbe.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Four seconds of ffmpeg's moving test picture (320 × 240) at `rate` frames
// a second with a 440 Hz tone, its picture marked as turned by `rotation`
// degrees.
bool makeFixture(const QString& path, int rate, int rotation)
{
    return makeTestMovie(path, QSize(320, 240), rate, 4, false, rotation);
}

struct Scene {
    double start;
    double end;
    double speed;
};

struct ExportCase {
    const char* name;
    int fixtureRate;
    int rotation;
    std::vector<Scene> scenes;
    // What ffprobe must find.
    double duration;
    int width;
    int height;
    QString frameRate;
    int frames;
};

double numberAt(const QJsonObject& object, const QString& key)
{
    return object.value(key).toString().toDouble();
}

class VideoEditExportSystem : public testing::TestWithParam<ExportCase> {};

} // namespace

TEST_P(VideoEditExportSystem, TheTimelineBecomesAnMp4ThatStartsPlayingAtOnce)
{
    const ExportCase& tested = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fixture = folder.filePath(QStringLiteral("take.mp4"));
    ASSERT_TRUE(makeFixture(fixture, tested.fixtureRate, tested.rotation));

    FfmpegMediaAssetReader reader;
    FfmpegAudioTimeStretch timeStretch;
    FfmpegMediaFileEncoder encoder;
    const QUrl source = QUrl::fromLocalFile(fixture);
    RecorderTimeline::Clips clips;
    for (const Scene& scene : tested.scenes)
        clips.push_back(test::scene(scene.start, scene.end, scene.speed, source));
    const RecorderTimelineBuild timeline = RecorderTimeline::build(clips, reader);
    ASSERT_NEAR(timeline.duration, tested.duration, 1e-6);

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
    EXPECT_EQ(picture.value(QStringLiteral("width")).toInt(), tested.width);
    EXPECT_EQ(picture.value(QStringLiteral("height")).toInt(), tested.height);
    EXPECT_EQ(picture.value(QStringLiteral("r_frame_rate")).toString(), tested.frameRate);
    EXPECT_EQ(sound.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("48000"));
    EXPECT_EQ(sound.value(QStringLiteral("channels")).toInt(), 2);
    EXPECT_NEAR(numberAt(picture, QStringLiteral("duration")), tested.duration, 0.05);
    EXPECT_NEAR(numberAt(sound, QStringLiteral("duration")), tested.duration, 0.05);
    EXPECT_EQ(readFrames(path), tested.frames);

    // The index comes before the media (faststart), and the file is whole.
    const std::vector<std::string> boxes = topLevelBoxes(path);
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end());
    ASSERT_NE(mdat, boxes.end());
    EXPECT_LT(moov, mdat);
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "moof"), 0);

    // The tone keeps its pitch in every scene, a fast one included: half a
    // second from the middle of each.
    const std::vector<float> tone = decodedSound(path, 0);
    ASSERT_GE(tone.size(), size_t((tested.duration - 0.1) * 48000));
    double sceneStart = 0;
    for (const Scene& scene : tested.scenes) {
        const double middle = sceneStart + (scene.end - scene.start) / scene.speed / 2;
        EXPECT_NEAR(frequency(tone, size_t((middle - 0.25) * 48000), size_t((middle + 0.25) * 48000)), 440, 5)
            << "scene at " << sceneStart << " s";
        sceneStart += (scene.end - scene.start) / scene.speed;
    }

    // Only the published file is left beside the fixture.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("Export.mp4"), QStringLiteral("take.mp4")}));
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, VideoEditExportSystem,
    testing::Values(
        // 0-2 s at its own speed, then 2-4 s twice as fast: 3 s in all.
        ExportCase{"twoScenesAtSpeedOneAndTwo", 30, 0, {{0, 2, 1}, {2, 4, 2}}, 3.0, 320, 240, "30/1", 90},
        // The source's own rate carries over.
        ExportCase{"hundredTwentyFramesASecond", 120, 0, {{1, 3, 1}}, 2.0, 320, 240, "120/1", 240},
        // A picture stored on its side is exported upright.
        ExportCase{"rotatedQuarterTurn", 30, 90, {{0, 2, 1}}, 2.0, 240, 320, "30/1", 60}),
    [](const testing::TestParamInfo<ExportCase>& info) { return std::string(info.param.name); });
