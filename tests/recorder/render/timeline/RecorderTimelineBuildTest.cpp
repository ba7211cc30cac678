/*
 * Builds edited timelines from short lists of scenes and checks the result: segments, the video
 * and sound tracks, instructions, render size and frame rate, mapped motion samples, and the error
 * or cancellation a build ends with. Media files exist only as descriptions in an in-memory
 * reader, while motion sidecars are real files in a temporary folder. A test first registers its
 * sources with the fixture, which hands back the URLs that the scenes name, then runs the build
 * with that same reader. Successful builds are inspected through helpers that pick out tracks and
 * instructions; refused ones are turned into comparable values, so that a table of cases can state
 * both kinds of ending.
 */
#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/capture/RecordingFailure.h"
#include "recorder/render/RecorderTimeline.h"
#include "recorder/render/timeline/TimelineTestValues.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace pierlane {
namespace {

using Clips = std::vector<RecorderClip>;
using File = MemoryMediaAssetReader::File;
using Video = MemoryMediaAssetReader::Video;
using Audio = MemoryMediaAssetReader::Audio;

// Expected times are put on the render timescale here, so the tests can compare them with the
// build's times exactly and not within a tolerance.
MediaTime seconds(double value)
{
    return MediaTime::fromSeconds(value, MediaTime::renderTimescale);
}

// The second value is an end, not a length: span(2, 6) lasts four seconds.
MediaTimeRange span(double start, double end)
{
    return MediaTimeRange{seconds(start), seconds(end)};
}

// Without `withAudio` the file's audio stays unset, and a timeline made only of such files must
// report no sound.
File videoFile(double duration, QSize size = {1920, 1080}, bool withAudio = false)
{
    File file;
    file.duration = seconds(duration);
    Video video;
    video.size = size;
    file.video = video;
    if (withAudio)
        file.audio = Audio{};
    return file;
}

// Gives a plain track that a test then bends in the one field it is about, before handing it to
// addShaped. Size and rate are filled in for video alone.
MediaAssetTrack shapedTrack(MediaTrackID id, MediaType type, MediaTimeRange range)
{
    MediaAssetTrack track;
    track.trackID = id;
    track.mediaType = type;
    track.timeRange = range;
    if (type == MediaType::video) {
        track.naturalSize = QSizeF(1920, 1080);
        track.nominalFrameRate = 30;
    }
    return track;
}

// The memory reader, with files of any track layout besides its own: tracks
// starting late, many sound tracks, rates and durations the synthetic files
// never report, and a backend's empty answer.
class ShapedAssetReader : public MemoryMediaAssetReader {
public:
    void addShaped(const QString& path, MediaTime duration, std::vector<MediaAssetTrack> tracks)
    {
        // A path registered again replaces its earlier entry. The table tests depend on this, as
        // they reuse the same file names for every case.
        m_shaped[path] = std::make_shared<const MediaFileAsset>(path, duration, std::move(tracks));
    }
    // A path the reader answers with no asset at all.
    void addNothing(const QString& path) { m_shaped[path] = nullptr; }

    std::shared_ptr<const MediaFileAsset> loadAsset(const QString& path) override
    {
        // The lookup is judged by whether the path is known, not by the pointer found. A path from
        // addNothing therefore answers null and does not fall through to the base reader, which
        // would treat it as a file it was never given.
        const auto found = m_shaped.find(path);
        return found != m_shaped.end() ? found->second : MemoryMediaAssetReader::loadAsset(path);
    }

private:
    // Each load of a shaped path hands out the same shared asset object, so a test that needs a
    // separate asset per load has to use addFile.
    std::map<QString, std::shared_ptr<const MediaFileAsset>> m_shaped;
};

// What a build ended with.
struct Outcome {
    // The helper functions below set at most one of these three members; with none set the build
    // succeeded.
    std::optional<RecorderTimelineError> timeline;
    std::optional<MediaAssetError::Kind> media;
    bool cancelled = false;

    bool succeeded() const { return !timeline && !media && !cancelled; }
    // Compares the kind of error too, so a case that fails for another reason than the expected
    // one does not pass.
    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome built() { return {}; }
Outcome timelineError(RecorderTimelineError error) { return {error, std::nullopt, false}; }
Outcome mediaError(MediaAssetError::Kind kind) { return {std::nullopt, kind, false}; }
Outcome cancelled() { return {std::nullopt, std::nullopt, true}; }

// GoogleTest makes a new fixture for each test, so every test starts with an empty folder, no
// registered files and no loads counted from another test.
class RecorderTimelineBuildTest : public ::testing::Test {
protected:
    // Writes nothing to the disk. The path is only the key under which the reader knows the file,
    // and it lies in the temporary folder so that a sidecar can be written beside it.
    QUrl add(const QString& name, const File& file)
    {
        const QString path = folder.filePath(name);
        reader.addFile(path, file);
        return QUrl::fromLocalFile(path);
    }
    QUrl addShaped(const QString& name, MediaTime duration, std::vector<MediaAssetTrack> tracks)
    {
        const QString path = folder.filePath(name);
        reader.addShaped(path, duration, std::move(tracks));
        return QUrl::fromLocalFile(path);
    }
    // The ASSERT macros need a function that returns void. A failure here ends only this helper:
    // the test is marked as failed but carries on after the call.
    void writeSidecar(const QUrl& video, const QByteArray& bytes)
    {
        QFile file(RecordingMotionTrack::sidecarPath(video.toLocalFile()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Runs a build for its ending alone and drops the timeline. An exception of any other type is
    // not caught, so it fails the test and is not mistaken for one of the expected endings. Left
    // out, `stop` is an empty value, meaning a build that nobody cancels.
    Outcome outcomeOf(const Clips& clips, const RecorderTimeline::Cancelled& stop = {})
    {
        try {
            RecorderTimeline::build(clips, reader, stop);
            return built();
        } catch (const RecorderTimelineException& e) {
            return timelineError(e.error());
        } catch (const MediaAssetError& e) {
            return mediaError(e.kind());
        } catch (const RecordingCancelledException&) {
            return cancelled();
        }
    }

    // The pointers are borrowed from the build's asset and keep its track order, so the build has
    // to outlive them. For a temporary build that means using the result within the same
    // expression.
    static std::vector<const MediaCompositionTrack*> tracksOf(const RecorderTimelineBuild& build, MediaType type)
    {
        std::vector<const MediaCompositionTrack*> result;
        for (const auto& track : build.asset->compositionTracks()) {
            if (track->mediaType() == type)
                result.push_back(track.get());
        }
        return result;
    }

    // Throws when the index is out of range or the instruction is of another type, since a
    // function that returns a reference has no null to give back and cannot use ASSERT.
    static const MediaVideoCompositionInstruction& instructionAt(const RecorderTimelineBuild& build, size_t index)
    {
        const auto* standard =
            dynamic_cast<const MediaVideoCompositionInstruction*>(build.composition.instructions.at(index).get());
        if (!standard)
            throw std::logic_error("not a standard instruction");
        return *standard;
    }

    QTemporaryDir folder;
    ShapedAssetReader reader;
};

using test::scene;

TEST_F(RecorderTimelineBuildTest, ScenesLieEndToEndEachScaledToItsEditedLength)
{
    const QUrl a = add(QStringLiteral("a.mp4"), videoFile(20, {1920, 1080}, true));
    const QUrl b = add(QStringLiteral("b.mp4"), videoFile(8, {1920, 1080}));
    const Clips clips{scene(0, 10, 1, a), scene(2, 6, 2, b), scene(1, 2, 0.5, a)};

    const RecorderTimelineBuild build = RecorderTimeline::build(clips, reader);

    // The last two numbers are the start and length on the edited timeline. The length is the
    // source length divided by the speed: 10 / 1 = 10, then (6 - 2) / 2 = 2, then (2 - 1) / 0.5 =
    // 2. Each start is the sum of the lengths before it: 0, 10 and 12, which makes 14 in all.
    const std::vector<RecorderTimelineSegment> expected{
        {clips[0].id, a, 0, 10, 1, 0, 10},
        {clips[1].id, b, 2, 6, 2, 10, 2},
        {clips[2].id, a, 1, 2, 0.5, 12, 2},
    };
    EXPECT_EQ(build.segments, expected);
    EXPECT_DOUBLE_EQ(build.duration, 14);
    // Every scene probes its own source, also the two that share a file.
    EXPECT_EQ(reader.loadCount(), 3);

    // All pictures share a single video track, in contrast to the sound, because scenes follow one
    // another and never overlap.
    const std::vector<const MediaCompositionTrack*> video = tracksOf(build, MediaType::video);
    ASSERT_EQ(video.size(), 1u);
    const std::vector<MediaCompositionSegment>& pieces = video[0]->segments();
    ASSERT_EQ(pieces.size(), 3u);
    const MediaTimeRange sources[] = {span(0, 10), span(2, 6), span(1, 2)};
    const MediaTimeRange targets[] = {span(0, 10), span(10, 12), span(12, 14)};
    const QUrl files[] = {a, b, a};
    for (size_t i = 0; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].sourceRange, sources[i]) << "scene " << i;
        EXPECT_EQ(pieces[i].targetRange, targets[i]) << "scene " << i;
        ASSERT_TRUE(pieces[i].source) << "scene " << i;
        EXPECT_EQ(pieces[i].source->path(), files[i].toLocalFile()) << "scene " << i;
    }
    // Both pieces come from the same path, but each scene loaded it for itself, so they hold
    // different asset objects.
    EXPECT_NE(pieces[0].source, pieces[2].source);

    ASSERT_EQ(build.composition.instructions.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MediaVideoCompositionInstruction& instruction = instructionAt(build, i);
        EXPECT_EQ(instruction.timeRange(), targets[i]) << "scene " << i;
        EXPECT_EQ(instruction.backgroundColor(), QColor(0, 0, 0, 255)) << "scene " << i;
        ASSERT_EQ(instruction.layerInstructions().size(), 1u) << "scene " << i;
        EXPECT_EQ(instruction.layerInstructions()[0].trackID(), video[0]->trackID()) << "scene " << i;
    }
    EXPECT_EQ(build.composition.renderSize, QSize(1920, 1080));
    EXPECT_EQ(build.videoSize, QSize(1920, 1080));
    EXPECT_FALSE(bool(build.composition.customVideoCompositor));

    // The first and the third scene's sound, each on a track of its own.
    EXPECT_TRUE(build.hasAudio);
    const std::vector<const MediaCompositionTrack*> audio = tracksOf(build, MediaType::audio);
    ASSERT_EQ(audio.size(), 2u);
    ASSERT_EQ(audio[0]->segments().size(), 1u);
    EXPECT_EQ(audio[0]->segments()[0].sourceRange, span(0, 10));
    EXPECT_EQ(audio[0]->segments()[0].targetRange, span(0, 10));
    // Only the last segment is compared, so the check holds whether or not something fills this
    // track before its sound begins at edited time 12.
    const std::vector<MediaCompositionSegment>& third = audio[1]->segments();
    ASSERT_FALSE(third.empty());
    EXPECT_EQ(third.back().sourceRange, span(1, 2));
    EXPECT_EQ(third.back().targetRange, span(12, 14));
    EXPECT_EQ(build.motionTrack, std::nullopt);
}

// Scene lengths of a file counted in 90000ths of a second fall between the
// timeline's 60000ths; every scene still starts where the one before it
// ends, and the last one ends at the tick nearest to the timeline's length.
TEST_F(RecorderTimelineBuildTest, ScenesBetweenTicksMeetWithoutAGapAndEndAtTheNearestTick)
{
    File file = videoFile(2);
    file.duration = MediaTime::fromRational(96031, 90000);
    const QUrl a = add(QStringLiteral("a.mp4"), file);
    // 45002 and 51029 ninety-thousandths: each a third of a tick above the
    // tick below it; together two thirds, nearer the tick above.
    const double cut = 45002.0 / 90000;
    const double end = 96031.0 / 90000;
    // The third scene plays the first one's range at double speed, 15000⅔ ticks. Its exact end is
    // 64020⅔ + 15000⅔ = 79021⅓, which falls on tick 79021; as it starts at tick 64021, it is given
    // 15000 ticks.
    const Clips clips{scene(0, cut, 1, a), scene(cut, end, 1, a), scene(0, cut, 2, a)};

    const RecorderTimelineBuild build = RecorderTimeline::build(clips, reader);

    MediaTime previous = MediaTime::fromRational(0, 1);
    for (size_t i = 0; i < clips.size(); ++i) {
        const MediaTimeRange range = instructionAt(build, i).timeRange();
        // An exact match rules out both a gap and an overlap of even one tick.
        EXPECT_EQ(range.start, previous) << "scene " << i;
        // The end is rounded from the running total, not from each scene's own length. Rounding
        // the lengths would place the second end at 30001 + 34019 = 64020, while the total of
        // 64020⅔ belongs at 64021, and such errors would add up over many scenes.
        EXPECT_EQ(range.end, seconds(build.segments[i].timelineEnd())) << "scene " << i;
        previous = range.end;
    }
    EXPECT_EQ(build.asset->duration(), seconds(build.duration));

    // The first two alone: 30001⅓ and 34019⅓ ticks end at the tick nearest
    // to 64020⅔.
    const RecorderTimelineBuild whole = RecorderTimeline::build({clips[0], clips[1]}, reader);
    EXPECT_EQ(whole.asset->duration(), MediaTime::fromRational(64021, 60000));
}

// The size is that of the picture after its preferred transform, with each side lowered to an even
// number. The rate is capped at 60 and falls back to 30 when the track gives none that can be
// used.
TEST_F(RecorderTimelineBuildTest, RenderSizeAndFrameRateComeFromTheFirstSceneAlone)
{
    struct Case {
        const char* name;
        QSizeF naturalSize;
        // QTransform(0, 1, -1, 0, dx, 0) sends (x, y) to (dx - y, x). With dx = 1080 the turned
        // picture starts at 0; with dx = 0 it lies between -1080 and 0. Its size is 1080 by 1920
        // either way, so the offset must not affect the render size.
        QTransform preferred;
        double nominalRate;
        QSize size;
        float rate;
        // This is 60000 divided by the rate, as a whole number: 30 gives 2000, and 29.97 gives
        // 2002.002, kept as 2002.
        qint64 frameUnits; // of 1/60000 s
    };
    const double nan = test::nan;
    const Case cases[] = {
        {"odd sides round down to even", {1919, 1081}, {}, 30, {1918, 1080}, 30, 2000},
        {"turned a quarter is portrait", {1920, 1080}, QTransform(0, 1, -1, 0, 1080, 0), 30, {1080, 1920}, 30, 2000},
        {"turned a quarter about the origin", {1920, 1080}, QTransform(0, 1, -1, 0, 0, 0), 30, {1080, 1920}, 30,
            2000},
        {"120 frames a second is held to 60", {1280, 720}, {}, 120, {1280, 720}, 60, 1000},
        {"29.97 is kept", {1280, 720}, {}, 29.97, {1280, 720}, 29.97f, 2002},
        {"no declared rate is 30", {1280, 720}, {}, 0, {1280, 720}, 30, 2000},
        {"a rate that is not a number is 30", {1280, 720}, {}, nan, {1280, 720}, 30, 2000},
    };
    for (const Case& c : cases) {
        MediaAssetTrack first = shapedTrack(1, MediaType::video, span(0, 4));
        first.naturalSize = c.naturalSize;
        first.preferredTransform = c.preferred;
        first.nominalFrameRate = c.nominalRate;
        const QUrl opening = addShaped(QStringLiteral("first.mp4"), seconds(4), {first});
        // A later scene of another size and rate changes neither.
        MediaAssetTrack later = shapedTrack(1, MediaType::video, span(0, 4));
        later.naturalSize = QSizeF(640, 480);
        later.nominalFrameRate = 50;
        const QUrl second = addShaped(QStringLiteral("later.mp4"), seconds(4), {later});

        const RecorderTimelineBuild build =
            RecorderTimeline::build({scene(0, 4, 1, opening), scene(0, 4, 1, second)}, reader);
        EXPECT_EQ(build.videoSize, c.size) << c.name;
        EXPECT_EQ(build.composition.renderSize, c.size) << c.name;
        EXPECT_FLOAT_EQ(build.frameRate, c.rate) << c.name;
        EXPECT_EQ(build.composition.frameDuration, MediaTime::fromRational(c.frameUnits, 60000)) << c.name;
    }
}

// The smaller of the two side ratios is the scale, and the space left over is split evenly. For
// 1920 by 1080 in a 1080 square the scale is 1080 / 1920 = 0.5625, the height becomes 607.5, and
// (1080 - 607.5) / 2 = 236.25 is left above and below.
TEST_F(RecorderTimelineBuildTest, EachPictureIsFittedWholeAndCentredIntoTheRenderSize)
{
    struct Case {
        const char* name;
        QSizeF firstSize;
        QSizeF naturalSize;
        QTransform preferred;
        // Where three corners of the stored picture land in the render:
        // top-left, top-right and bottom-right, in the stored picture's own
        // terms.
        QPointF topLeft;
        QPointF topRight;
        QPointF bottomRight;
    };
    // In the quarter turns the stored top-left corner lands at the top right. The portrait picture
    // is 607.5 wide after scaling, so it runs from 656.25 to 1263.75. In the odd-sided case the
    // height decides: 1919 * 1080 / 1081 is about 1917.22, which leaves 0.3876 on each side of the
    // 1918.
    const Case cases[] = {
        {"the same shape fills it", {1920, 1080}, {1920, 1080}, {}, {0, 0}, {1920, 0}, {1920, 1080}},
        {"a smaller picture is scaled up", {1920, 1080}, {960, 540}, {}, {0, 0}, {1920, 0}, {1920, 1080}},
        {"4:3 in 16:9 gets bars left and right", {1920, 1080}, {1440, 1080}, {}, {240, 0}, {1680, 0},
            {1680, 1080}},
        {"a wide picture in a square gets bars above and below", {1080, 1080}, {1920, 1080}, {}, {0, 236.25},
            {1080, 236.25}, {1080, 843.75}},
        {"turned a quarter, portrait in landscape", {1920, 1080}, {1920, 1080}, QTransform(0, 1, -1, 0, 1080, 0),
            {1263.75, 0}, {1263.75, 1080}, {656.25, 1080}},
        {"turned about the origin is moved back into view", {1920, 1080}, {1920, 1080}, QTransform(0, 1, -1, 0, 0, 0),
            {1263.75, 0}, {1263.75, 1080}, {656.25, 1080}},
        {"upside down", {1920, 1080}, {1920, 1080}, QTransform(-1, 0, 0, -1, 1920, 1080), {1920, 1080}, {0, 1080},
            {0, 0}},
        {"odd sides in the render rounded down", {1919, 1081}, {1919, 1081}, {}, {0.3876040703, 0},
            {1917.6123959297, 0}, {1917.6123959297, 1080}},
    };
    for (const Case& c : cases) {
        MediaAssetTrack opening = shapedTrack(1, MediaType::video, span(0, 3));
        opening.naturalSize = c.firstSize;
        const QUrl first = addShaped(QStringLiteral("opening.mp4"), seconds(3), {opening});
        MediaAssetTrack fitted = shapedTrack(1, MediaType::video, span(0, 3));
        fitted.naturalSize = c.naturalSize;
        fitted.preferredTransform = c.preferred;
        const QUrl second = addShaped(QStringLiteral("fitted.mp4"), seconds(3), {fitted});

        // The fitted scene is the second, from edited time 3 to 4.5.
        const RecorderTimelineBuild build =
            RecorderTimeline::build({scene(0, 3, 1, first), scene(0, 3, 2, second)}, reader);
        const MediaVideoCompositionLayerInstruction& layer = instructionAt(build, 1).layerInstructions().at(0);
        ASSERT_EQ(layer.transformRamps().size(), 1u) << c.name;
        EXPECT_EQ(layer.transformRamps()[0].timeRange.start, seconds(3)) << c.name;
        const QTransform transform = layer.transform(seconds(3.5));
        // Three corners that are not on one line fix the whole transform, so a mirrored, skewed or
        // wrongly turned picture cannot match all of them.
        const QPointF corners[] = {{0, 0}, {c.naturalSize.width(), 0}, {c.naturalSize.width(), c.naturalSize.height()}};
        const QPointF expected[] = {c.topLeft, c.topRight, c.bottomRight};
        for (size_t i = 0; i < 3; ++i) {
            const QPointF landed = transform.map(corners[i]);
            EXPECT_NEAR(landed.x(), expected[i].x(), 1e-6) << c.name << " corner " << i;
            EXPECT_NEAR(landed.y(), expected[i].y(), 1e-6) << c.name << " corner " << i;
        }
    }
}

TEST_F(RecorderTimelineBuildTest, EachPieceOfSoundGetsATrackOfItsOwnScaledByTheSceneSpeed)
{
    const QUrl silent = add(QStringLiteral("silent.mp4"), videoFile(10));
    // Sound that starts 3 s into the file, sound that begins after the
    // scene's range, and sound over the whole file.
    const QUrl layered = addShaped(QStringLiteral("layered.mp4"), seconds(8),
        {shapedTrack(1, MediaType::video, span(0, 8)), shapedTrack(2, MediaType::audio, span(3, 8)),
            shapedTrack(3, MediaType::audio, span(7, 8)), shapedTrack(4, MediaType::audio, span(0, 8))});

    // Source 2...6 at speed 2, from edited time 10 to 12.
    const RecorderTimelineBuild build =
        RecorderTimeline::build({scene(0, 10, 1, silent), scene(2, 6, 2, layered)}, reader);
    EXPECT_TRUE(build.hasAudio);
    const std::vector<const MediaCompositionTrack*> audio = tracksOf(build, MediaType::audio);
    // Two pieces from three sound tracks: track 3 begins at 7, after the scene's source range has
    // ended at 6, and so gets no composition track.
    ASSERT_EQ(audio.size(), 2u);
    struct Piece {
        MediaTrackID sourceTrack;
        MediaTimeRange source;
        MediaTimeRange target;
    };
    // The late sound: a second into the scene, so half a second into it on
    // the edited timeline, lasting half its three source seconds.
    const Piece expected[] = {{2, span(3, 6), span(10.5, 12)}, {4, span(2, 6), span(10, 12)}};
    for (size_t i = 0; i < 2; ++i) {
        const std::vector<MediaCompositionSegment>& segments = audio[i]->segments();
        ASSERT_FALSE(segments.empty()) << "piece " << i;
        const MediaCompositionSegment& placed = segments.back();
        EXPECT_EQ(placed.sourceTrackID, expected[i].sourceTrack) << "piece " << i;
        EXPECT_EQ(placed.sourceRange, expected[i].source) << "piece " << i;
        EXPECT_EQ(placed.targetRange, expected[i].target) << "piece " << i;
        // The track must also end with its piece, with nothing placed after it.
        EXPECT_EQ(audio[i]->timeRange().end, expected[i].target.end) << "piece " << i;
    }

    // Two scenes of a source with two sound tracks: four pieces.
    const QUrl pair = addShaped(QStringLiteral("pair.mp4"), seconds(8),
        {shapedTrack(1, MediaType::video, span(0, 8)), shapedTrack(2, MediaType::audio, span(0, 8)),
            shapedTrack(3, MediaType::audio, span(0, 8))});
    // Sound tracks are not shared between scenes even when the source is the same: two scenes
    // times two tracks.
    EXPECT_EQ(tracksOf(RecorderTimeline::build({scene(0, 2, 1, pair), scene(4, 6, 1, pair)}, reader), MediaType::audio)
                  .size(),
        4u);

    const RecorderTimelineBuild mute = RecorderTimeline::build({scene(0, 10, 1, silent)}, reader);
    EXPECT_FALSE(mute.hasAudio);
    EXPECT_TRUE(tracksOf(mute, MediaType::audio).empty());
}

// Track 1 is the picture, so the sound takes the IDs from 2 up; a count of 32 gives 2 to 33.
std::vector<MediaAssetTrack> withSoundTracks(int count)
{
    std::vector<MediaAssetTrack> tracks{shapedTrack(1, MediaType::video, span(0, 2))};
    for (int i = 0; i < count; ++i)
        tracks.push_back(shapedTrack(MediaTrackID(i + 2), MediaType::audio, span(0, 2)));
    return tracks;
}

TEST_F(RecorderTimelineBuildTest, SourcesThatCannotBePlacedAreRefused)
{
    using E = RecorderTimelineError;
    using K = MediaAssetError::Kind;
    const QUrl good = add(QStringLiteral("good.mp4"), videoFile(2));
    File soundOnly;
    soundOnly.duration = seconds(2);
    soundOnly.audio = Audio{};
    const QUrl noVideo = add(QStringLiteral("sound.mp4"), soundOnly);
    // Lowered to an even number, a width of 1 would be 0, whereas the 2 by 2 picture below is the
    // smallest that still builds.
    const QUrl narrow = add(QStringLiteral("narrow.mp4"), videoFile(2, {1, 1080}));
    const QUrl smallest = add(QStringLiteral("smallest.mp4"), videoFile(2, {2, 2}));
    const QUrl widest = add(QStringLiteral("widest.mp4"), videoFile(2, {16384, 1080}));
    // Made even, 16385 would become the permitted 16384. That it is refused shows the limit
    // applies to the size before rounding.
    const QUrl tooWide = add(QStringLiteral("too-wide.mp4"), videoFile(2, {16385, 1080}));
    MediaAssetTrack flattened = shapedTrack(1, MediaType::video, span(0, 2));
    // The stored size is ordinary; only the shown height, 1080 * 0.001 = 1.08, is too small. The
    // check thus has to look at the transformed picture.
    flattened.preferredTransform = QTransform::fromScale(1, 0.001);
    const QUrl squashed = addShaped(QStringLiteral("squashed.mp4"), seconds(2), {flattened});
    // The track has a valid range but the file's duration is invalid, so no scene end can be shown
    // to lie inside the source.
    const QUrl endless = addShaped(QStringLiteral("endless.mp4"), MediaTime::invalid(),
        {shapedTrack(1, MediaType::video, span(0, 2))});
    const QUrl many = addShaped(QStringLiteral("many.mp4"), seconds(2), withSoundTracks(32));
    const QUrl tooMany = addShaped(QStringLiteral("too-many.mp4"), seconds(2), withSoundTracks(33));
    const QUrl absent = QUrl::fromLocalFile(folder.filePath(QStringLiteral("absent.mp4")));
    const QUrl garbage = QUrl::fromLocalFile(folder.filePath(QStringLiteral("garbage.mp4")));
    reader.addUnreadable(garbage.toLocalFile());
    const QUrl nothing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("nothing.mp4")));
    reader.addNothing(nothing.toLocalFile());

    struct Case {
        const char* name;
        Clips clips;
        Outcome expected;
    };
    // The good source lasts 2 seconds. The two cases around its end show that an overrun of 0.9 ms
    // is tolerated and one of 2 ms is not. The last case shows that one bad scene fails the whole
    // build, even after a good one.
    const Case cases[] = {
        {"no scenes", {}, timelineError(E::empty)},
        {"a list that breaks a rule", {scene(0, 2, 9, good)}, timelineError(E::invalidSpeed)},
        {"ending 0.9 ms past the source", {scene(0, 2.0009, 1, good)}, built()},
        {"ending 2 ms past the source", {scene(0, 2.002, 1, good)}, timelineError(E::outsideSource)},
        {"a source without a length", {scene(0, 1, 1, endless)}, timelineError(E::outsideSource)},
        {"a source without a picture", {scene(0, 1, 1, noVideo)}, timelineError(E::missingVideo)},
        {"a picture a pixel wide", {scene(0, 1, 1, narrow)}, timelineError(E::invalidGeometry)},
        {"a picture two pixels square", {scene(0, 1, 1, smallest)}, built()},
        {"a picture 16,384 wide", {scene(0, 1, 1, widest)}, built()},
        {"a picture 16,385 wide", {scene(0, 1, 1, tooWide)}, timelineError(E::invalidGeometry)},
        {"a picture squashed to a line", {scene(0, 1, 1, squashed)}, timelineError(E::invalidGeometry)},
        {"32 sound tracks", {scene(0, 1, 1, many)}, built()},
        {"33 sound tracks", {scene(0, 1, 1, tooMany)}, timelineError(E::tooManyAudioTracks)},
        {"a missing file, as the reader says", {scene(0, 1, 1, absent)}, mediaError(K::missing)},
        {"a file that is not media, as the reader says", {scene(0, 1, 1, garbage)}, mediaError(K::unreadable)},
        {"no asset from the reader", {scene(0, 1, 1, nothing)}, mediaError(K::unreadable)},
        {"a bad later scene", {scene(0, 1, 1, good), scene(0, 1, 1, noVideo)}, timelineError(E::missingVideo)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcomeOf(c.clips), c.expected) << c.name;

    // A list that fails its rules opens nothing.
    const int loads = reader.loadCount();
    // The address is not a local file, which the rules for the list refuse before the reader is
    // asked. What counts here is the unchanged number of loads, so the outcome is not compared.
    outcomeOf({scene(0, 1, 1, QUrl(QStringLiteral("https://example.com/take.mp4")))});
    EXPECT_EQ(reader.loadCount(), loads);
}

TEST_F(RecorderTimelineBuildTest, SidecarsAreMappedAndOneThatCannotBeReadCountsAsNone)
{
    const QUrl recorded = add(QStringLiteral("recorded.mp4"), videoFile(4));
    const QUrl damaged = add(QStringLiteral("damaged.mp4"), videoFile(4));
    const QUrl plain = add(QStringLiteral("plain.mp4"), videoFile(4));
    RecordingMotionTrack motion;
    motion.samples = {{0, 0.5, 0.5, 1}, {2, 0.6, 0.4, 1.5}, {4, 0.8, 0.2, 2}};
    motion.sourceCursorHidden = true;
    writeSidecar(recorded, QJsonDocument(motion.toJson()).toJson());
    // The outer brace is never closed, so this does not parse as JSON.
    writeSidecar(damaged, QByteArrayLiteral("{\"samples\": [{\"time\": \"soon\"}]"));

    // Source 0...4 at speed 2 (edited 0 to 2), then 0...1 of a take whose
    // sidecar is damaged (edited 2 to 3).
    const RecorderTimelineBuild build =
        RecorderTimeline::build({scene(0, 4, 2, recorded), scene(0, 1, 1, damaged)}, reader);
    ASSERT_TRUE(build.motionTrack.has_value());
    // Source times 0, 2 and 4 at speed 2 become 0, 1 and 2. The last is held just short of the
    // scene's end, at 1.99999, so that it stays before the next scene's first sample at 2. The
    // scene without a usable sidecar gets a centred sample with zoom 1 at its start and near its
    // end, which keeps the zoom of 2 from carrying over into it.
    const std::vector<RecordingMotionSample> expected{
        {0, 0.5, 0.5, 1}, {1, 0.6, 0.4, 1.5}, {1.99999, 0.8, 0.2, 2}, {2, 0.5, 0.5, 1}, {2.99999, 0.5, 0.5, 1}};
    const std::vector<RecordingMotionSample>& samples = build.motionTrack->samples;
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_NEAR(samples[i].time, expected[i].time, 1e-9) << "sample " << i;
        EXPECT_NEAR(samples[i].x, expected[i].x, 1e-12) << "sample " << i;
        EXPECT_NEAR(samples[i].y, expected[i].y, 1e-12) << "sample " << i;
        EXPECT_NEAR(samples[i].zoom, expected[i].zoom, 1e-12) << "sample " << i;
    }
    // The damaged take counts as one without a sidecar, so not every scene
    // hid the pointer.
    EXPECT_EQ(build.motionTrack->sourceCursorHidden, std::optional<bool>(false));

    // A folder where the sidecar would be is no sidecar either.
    ASSERT_TRUE(QDir().mkpath(RecordingMotionTrack::sidecarPath(plain.toLocalFile())));
    // One readable sidecar was enough for a motion track above; here no scene has one, so there is
    // no track at all, not one of centred samples.
    EXPECT_EQ(RecorderTimeline::build({scene(0, 1, 1, damaged), scene(0, 1, 1, plain)}, reader).motionTrack,
        std::nullopt);
}

TEST_F(RecorderTimelineBuildTest, CancellationIsAskedBeforeEachSceneEachSoundTrackAndAtTheEnd)
{
    const QUrl voiced = add(QStringLiteral("voiced.mp4"), videoFile(4, {1280, 720}, true));
    const Clips clips{scene(0, 2, 1, voiced), scene(2, 4, 1, voiced)};

    int asked = 0;
    const RecorderTimelineBuild whole = RecorderTimeline::build(clips, reader, [&] {
        ++asked;
        return false;
    });
    EXPECT_DOUBLE_EQ(whole.duration, 4);
    // Before each scene and its one sound track, and once after the last.
    EXPECT_EQ(asked, 5);

    // The five checks are, in order: first scene, its sound, second scene, its sound, and the end.
    // A stop at the fifth discards a timeline whose scenes have all been placed.
    for (int stopAt = 1; stopAt <= 5; ++stopAt) {
        int count = 0;
        // The function says stop exactly once, at check `stopAt`. A build that went on regardless
        // would ask again and push `count` past it, which the next line would catch.
        EXPECT_EQ(outcomeOf(clips, [&] { return ++count == stopAt; }), cancelled()) << "stopped at check " << stopAt;
        EXPECT_EQ(count, stopAt) << "nothing asked after the stop at check " << stopAt;
    }
    EXPECT_EQ(outcomeOf(clips, [] { return false; }), built());
}

} // namespace
} // namespace pierlane
