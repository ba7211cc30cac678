#include "platform/MediaComposition.h"
#include "platform/memory/MemoryMediaAssetReader.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

MediaTime atSeconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

MediaTimeRange spanOf(double start, double duration)
{
    return MediaTimeRange::fromSeconds(start, duration, MediaTime::renderTimescale);
}

class MediaCompositionTest : public testing::Test {
protected:
    MediaCompositionTest()
    {
        MemoryMediaAssetReader::File file;
        file.duration = atSeconds(10);
        file.video = MemoryMediaAssetReader::Video{};
        file.audio = MemoryMediaAssetReader::Audio{};
        reader.addFile("/media/a.mp4", file);
        reader.addFile("/media/b.mp4", file);
        a = reader.loadAsset("/media/a.mp4");
        b = reader.loadAsset("/media/b.mp4");
    }

    // What the video track shows at `time`: the file and its time in
    // seconds, or an empty name in a gap.
    std::pair<QString, double> shown(const MediaCompositionTrack& track, double time)
    {
        const auto found = track.sourceTime(atSeconds(time));
        if (!found)
            return {QString(), -1};
        return {found->source->path(), found->sourceTime.seconds()};
    }

    MemoryMediaAssetReader reader;
    std::shared_ptr<const MediaFileAsset> a;
    std::shared_ptr<const MediaFileAsset> b;
};

TEST_F(MediaCompositionTest, ScenesLaidEndToEndAtTheirSpeedsShowTheirSourceMoments)
{
    // Scene 1: a 2-6 s at speed 2 (lasts 2 s); scene 2: b 1-4 s at speed 1
    // (lasts 3 s, from 2 s); scene 3: a 0-1 s at speed 0.5 (lasts 2 s, from 5 s).
    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    ASSERT_NE(video, nullptr);
    video->insertTimeRange(spanOf(2, 4), a, 1, atSeconds(0));
    video->scaleTimeRange(spanOf(0, 4), atSeconds(2));
    video->insertTimeRange(spanOf(1, 3), b, 1, atSeconds(2));
    video->insertTimeRange(spanOf(0, 1), a, 1, atSeconds(5));
    video->scaleTimeRange(spanOf(5, 1), atSeconds(2));

    struct Case {
        double time;
        const char* path;
        double sourceTime;
    };
    const Case cases[] = {
        {0, "/media/a.mp4", 2},     {1, "/media/a.mp4", 4},     {1.999, "/media/a.mp4", 5.998},
        {2, "/media/b.mp4", 1},     {4.5, "/media/b.mp4", 3.5}, {5, "/media/a.mp4", 0},
        {6, "/media/a.mp4", 0.5},   {6.9, "/media/a.mp4", 0.95}, {7, "", -1}, {-0.5, "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        const auto [path, time] = shown(*video, c.time);
        EXPECT_EQ(path, QString::fromLatin1(c.path));
        EXPECT_NEAR(time, c.sourceTime, 1e-4);
    }
    EXPECT_EQ(video->segments().size(), 3u);
    EXPECT_EQ(composition.duration(), atSeconds(7));
    EXPECT_EQ(video->timeRange(), spanOf(0, 7));
}

TEST_F(MediaCompositionTest, InsertingInsideASegmentPushesItsRestLaterAndPastTheEndLeavesAGap)
{
    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    video->insertTimeRange(spanOf(0, 4), a, 1, atSeconds(0));
    // b's 5-6 s lands at 1 s: a 0-1, b 5-6, a 1-4.
    video->insertTimeRange(spanOf(5, 1), b, 1, atSeconds(1));
    // Past the end (5 s): a gap from 5 to 8 s, then a 9-10 s.
    video->insertTimeRange(spanOf(9, 1), a, 1, atSeconds(8));

    const std::vector<std::pair<double, std::pair<QString, double>>> expected = {
        {0.5, {"/media/a.mp4", 0.5}}, {1.5, {"/media/b.mp4", 5.5}}, {2.0, {"/media/a.mp4", 1.0}},
        {4.5, {"/media/a.mp4", 3.5}}, {6.0, {QString(), -1}},      {8.25, {"/media/a.mp4", 9.25}},
    };
    for (const auto& [time, answer] : expected) {
        SCOPED_TRACE(time);
        const auto [path, sourceTime] = shown(*video, time);
        EXPECT_EQ(path, answer.first);
        EXPECT_NEAR(sourceTime, answer.second, 1e-6);
    }
    EXPECT_EQ(composition.duration(), atSeconds(9));
}

TEST_F(MediaCompositionTest, CopyingAnotherCompositionsTrackKeepsItsFileSegmentsAndTiming)
{
    auto timeline = std::make_shared<MediaComposition>();
    MediaCompositionTrack* source = timeline->addMutableTrack(MediaType::video);
    source->insertTimeRange(spanOf(2, 4), a, 1, atSeconds(0));
    source->scaleTimeRange(spanOf(0, 4), atSeconds(2));
    source->insertTimeRange(spanOf(0, 2), b, 1, atSeconds(2));

    MediaComposition copy;
    MediaCompositionTrack* video = copy.addMutableTrack(MediaType::video, source->trackID());
    ASSERT_NE(video, nullptr);
    video->insertTimeRange(source->timeRange(), timeline, source->trackID(), atSeconds(0));
    EXPECT_EQ(video->segments(), source->segments());

    // Half of it, from 1 s to 3 s, placed at 10 s: a 4-6 s squeezed into 1 s,
    // then b 0-1 s.
    MediaComposition part;
    MediaCompositionTrack* piece = part.addMutableTrack(MediaType::video);
    piece->insertTimeRange(spanOf(1, 2), timeline, source->trackID(), atSeconds(10));
    EXPECT_EQ(shown(*piece, 10.5), std::make_pair(QString("/media/a.mp4"), 5.0));
    EXPECT_EQ(shown(*piece, 11.5), std::make_pair(QString("/media/b.mp4"), 0.5));
    EXPECT_EQ(shown(*piece, 5), std::make_pair(QString(), -1.0));
    EXPECT_EQ(part.duration(), atSeconds(12));
}

TEST_F(MediaCompositionTest, TracksAreRefusedWhenTheirNumberIsTakenOrTheLimitIsReached)
{
    MediaComposition composition(3);
    EXPECT_EQ(composition.addMutableTrack(MediaType::video, 2)->trackID(), 2);
    EXPECT_EQ(composition.addMutableTrack(MediaType::video, 2), nullptr);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio, -1), nullptr);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 1);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 3);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio), nullptr);
    composition.removeTrack(1);
    EXPECT_EQ(composition.addMutableTrack(MediaType::audio)->trackID(), 1);
}

TEST_F(MediaCompositionTest, EditsThatCannotBeMadeThrowWithTheirSentence)
{
    MediaComposition composition;
    MediaCompositionTrack* audio = composition.addMutableTrack(MediaType::audio);
    const auto kindOf = [](const std::function<void()>& edit) {
        try {
            edit();
        } catch (const MediaAssetError& error) {
            return std::optional(error.kind());
        }
        return std::optional<MediaAssetError::Kind>();
    };
    using Kind = MediaAssetError::Kind;
    // Track 1 of the file is its picture.
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 1, atSeconds(0)); }), Kind::noSuchTrack);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 7, atSeconds(0)); }), Kind::noSuchTrack);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), nullptr, 2, atSeconds(0)); }), Kind::invalidEdit);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 2, atSeconds(-1)); }), Kind::invalidEdit);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange({atSeconds(2), atSeconds(1)}, a, 2, atSeconds(0)); }), Kind::invalidEdit);
    EXPECT_EQ(kindOf([&] { audio->scaleTimeRange(spanOf(0, 1), atSeconds(0)); }), Kind::invalidEdit);
    EXPECT_EQ(kindOf([&] { audio->insertTimeRange(spanOf(0, 1), a, 2, atSeconds(0)); }), std::nullopt);
    EXPECT_EQ(MediaAssetError(Kind::invalidEdit).message(), "The media could not be placed on the timeline.");
}

TEST_F(MediaCompositionTest, TheCompositionDescribesItsTracksFromTheFilesTheyShow)
{
    MemoryMediaAssetReader::File file;
    file.duration = atSeconds(4);
    file.video = MemoryMediaAssetReader::Video{QSize(1280, 720), MediaTime::fromRational(1, 120), {}, 0};
    reader.addFile("/media/fast.mp4", file);
    const auto fast = reader.loadAsset("/media/fast.mp4");

    MediaComposition composition;
    MediaCompositionTrack* video = composition.addMutableTrack(MediaType::video);
    video->insertTimeRange(spanOf(0, 4), fast, 1, atSeconds(1));
    const std::vector<MediaAssetTrack> tracks = composition.tracks(MediaType::video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].naturalSize, QSizeF(1280, 720));
    EXPECT_DOUBLE_EQ(tracks[0].nominalFrameRate, 120);
    EXPECT_EQ(tracks[0].timeRange, spanOf(0, 5));
    EXPECT_TRUE(composition.tracks(MediaType::audio).empty());
    EXPECT_FALSE(composition.hasAudio());
}

} // namespace
