/*
 * Checks what VideoEditService::prepare makes of a source asset, options, export settings, an
 * optional motion track and an optional base composition. A test fills a Prepared, declares on its
 * reader the webcam and sound files its options name, and then calls build to look at the result
 * or failure to learn how the build ended. Results are read from three places that must agree on
 * track IDs: the asset, the video composition's instructions and the audio mix. Source assets are
 * put together from hand-written tracks and never go through the reader, so its load count covers
 * only files the options bring in.
 */
#include "platform/MediaComposition.h"
#include "recorder/render/RecorderRenderInstruction.h"
#include "recorder/render/RecorderVideoCompositor.h"
#include "recorder/render/VideoEditService.h"
#include "recorder/render/build/RenderTestMedia.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace pierlane;
using namespace pierlane::rendertest;

namespace {

// The track runs from zero to `duration`. Size, rate and transform are parameters because prepare
// derives the frame size, the frame duration and the upright picture from them.
MediaAssetTrack videoTrack(MediaTrackID id, double duration, QSizeF size = {1920, 1080}, double rate = 30,
                           QTransform transform = {})
{
    MediaAssetTrack track;
    track.trackID = id;
    track.mediaType = MediaType::video;
    track.timeRange = span(0, duration);
    track.naturalSize = size;
    track.nominalFrameRate = rate;
    track.preferredTransform = transform;
    return track;
}

// Takes an ID so that a test can place sound before or after the video, or give it an ID that a
// copy refuses.
MediaAssetTrack soundTrack(MediaTrackID id, double duration)
{
    MediaAssetTrack track;
    track.trackID = id;
    track.mediaType = MediaType::audio;
    track.timeRange = span(0, duration);
    track.sampleRate = 48000;
    track.channelCount = 2;
    return track;
}

// The asset's duration is separate from its tracks' ranges, so a caller that changes one has to
// pass the other to match. The path is only a label here: it is not declared on any reader.
std::shared_ptr<const MediaAsset> source(std::vector<MediaAssetTrack> tracks, double duration = 10)
{
    return std::make_shared<MediaFileAsset>(QStringLiteral("/synthetic/take.mp4"), seconds(duration),
                                            std::move(tracks));
}

// Video alone on track 1, the track that baseOf's layers refer to.
std::shared_ptr<const MediaAsset> plainSource(double duration = 10)
{
    return source({videoTrack(1, duration)}, duration);
}

// A scene timeline's video composition: one standard instruction per range,
// each laying track 1 with `transform` from its start.
MediaVideoComposition baseOf(const std::vector<MediaTimeRange>& ranges, QSize renderSize = {1920, 1080},
                             QTransform transform = {})
{
    MediaVideoComposition base;
    base.renderSize = renderSize;
    base.frameDuration = MediaTime::fromRational(1, 30);
    for (const MediaTimeRange& range : ranges) {
        // The layer names track 1, so a base from here only suits a source whose video has that
        // ID.
        MediaVideoCompositionLayerInstruction layer(1);
        layer.setTransform(transform, range.start);
        auto instruction = std::make_shared<MediaVideoCompositionInstruction>();
        instruction->setTimeRange(range);
        instruction->setLayerInstructions({layer});
        base.instructions.push_back(std::move(instruction));
    }
    return base;
}

// The inputs of one prepare call, with defaults that a test overrides. `base` is a borrowed
// pointer: the composition must stay alive until build or failure has returned. Table tests make a
// new one for each case, so that files, options and load counts don't carry over.
struct Prepared {
    MemoryMediaAssetReader reader;
    RecorderRenderOptions options;
    RecorderExportSettings settings;
    std::optional<RecordingMotionTrack> motion;
    const MediaVideoComposition* base = nullptr;

    // The style is fixed to graphite, which the test of the pieces' common look relies on.
    RecorderRenderBuild build(const std::shared_ptr<const MediaAsset>& asset, const VideoEditService::Cancelled& cancelled = {})
    {
        return VideoEditService::prepare(asset, base, VideoEditStyle::graphite, options, settings, motion, reader,
                                         {}, cancelled);
    }
    // Runs the same build, drops its result and reports only the ending, so a build that succeeds
    // compares equal to none().
    Failure failure(const std::shared_ptr<const MediaAsset>& asset, const VideoEditService::Cancelled& cancelled = {})
    {
        return failureOf([&] { build(asset, cancelled); });
    }
};

// Gives null for an instruction of another class, so callers assert on the result before they read
// its fields.
std::shared_ptr<const RecorderRenderInstruction> own(const std::shared_ptr<const MediaVideoInstruction>& instruction)
{
    return std::dynamic_pointer_cast<const RecorderRenderInstruction>(instruction);
}

// A region at full volume without fades. It fills (sourceEnd - sourceStart) / speed seconds of the
// timeline from `start`: 1 to 5 at speed 2 placed at 2 plays over 2-4 s.
RecorderAudioRegion region(const QUrl& url, double sourceStart, double sourceEnd, double start, double speed = 1)
{
    RecorderAudioRegion r;
    r.id = QUuid::createUuid();
    r.sourceURL = url;
    r.sourceStart = sourceStart;
    r.sourceEnd = sourceEnd;
    r.start = start;
    r.speed = speed;
    r.volume = 1;
    r.fadeIn = 0;
    r.fadeOut = 0;
    return r;
}

} // namespace

TEST(VideoEditServicePrepare, TheFrameTakesTheOutputsLongerSideShapedToTheAspect)
{
    using Aspect = RecorderFrameStyle::Aspect;
    struct Case {
        QSizeF source;
        Aspect aspect;
        QSize frame;
    };
    // The longer side is kept and the other follows from the aspect: 1920 × 1080 as portrait
    // becomes 1536 × 1920, since 1920 × 4/5 = 1536. The last three cases have fractional results
    // and pin the rounding down: 1000 × 9/16 = 562.5 gives 562, 1366 × 3/4 = 1024.5 gives 1024 and
    // 1366 × 4/5 = 1092.8 gives 1092.
    const std::vector<Case> cases = {
        {{1920, 1080}, Aspect::source, {1920, 1080}}, {{1920, 1080}, Aspect::wide, {1920, 1080}},
        {{1920, 1080}, Aspect::tall, {1080, 1920}},   {{1920, 1080}, Aspect::square, {1920, 1920}},
        {{1920, 1080}, Aspect::classic, {1920, 1440}}, {{1920, 1080}, Aspect::portrait, {1536, 1920}},
        {{1080, 1920}, Aspect::source, {1080, 1920}}, {{1080, 1920}, Aspect::wide, {1920, 1080}},
        {{1000, 1000}, Aspect::wide, {1000, 562}},    {{1366, 768}, Aspect::classic, {1366, 1024}},
        {{1366, 768}, Aspect::portrait, {1092, 1366}},
    };
    for (const Case& c : cases) {
        Prepared p;
        p.options.frameStyle.aspect = c.aspect;
        p.options.frameStyle.background = RecorderFrameStyle::Background::solid;
        const RecorderRenderBuild build = p.build(source({videoTrack(1, 10, c.source)}));
        EXPECT_EQ(build.videoComposition.renderSize, c.frame)
            << c.source.width() << "x" << c.source.height() << " " << rawValue(c.aspect).toStdString();
        const auto instruction = own(build.videoComposition.instructions.at(0));
        ASSERT_NE(instruction, nullptr);
        EXPECT_EQ(instruction->outputSize, c.frame);
        // The canvas stays the source's own size whatever the frame's shape, as the two are
        // separate fields of the instruction.
        EXPECT_EQ(instruction->canvas, c.source);
    }
}

TEST(VideoEditServicePrepare, TheFrameRateIsTheSettingsOrTheSourcesWithinOneTo240)
{
    using Rate = RecorderExportSettings::FrameRate;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Rate setting;
        double nominal;
        MediaTime frameDuration;
    };
    // A nominal rate that is zero, negative, infinite or not a number falls back to 30. A usable
    // one is clamped, so 0.5 becomes 1 and 300 becomes 240. A fixed setting wins over the track
    // either way: fps60 gives 1/60 for a 24 fps source and for a NaN rate alike.
    const std::vector<Case> cases = {
        {Rate::source, 0, MediaTime::fromRational(1, 30)},
        {Rate::source, nan, MediaTime::fromRational(1, 30)},
        {Rate::source, -24, MediaTime::fromRational(1, 30)},
        {Rate::source, std::numeric_limits<double>::infinity(), MediaTime::fromRational(1, 30)},
        {Rate::source, 0.5, MediaTime::fromRational(1, 1)},
        {Rate::source, 300, MediaTime::fromRational(1, 240)},
        {Rate::source, 24, MediaTime::fromRational(1, 24)},
        {Rate::source, 120, MediaTime::fromRational(1, 120)},
        {Rate::fps60, 24, MediaTime::fromRational(1, 60)},
        {Rate::fps60, nan, MediaTime::fromRational(1, 60)},
        {Rate::fps30, 120, MediaTime::fromRational(1, 30)},
    };
    for (const Case& c : cases) {
        Prepared p;
        p.settings.frameRate = c.setting;
        const RecorderRenderBuild build = p.build(source({videoTrack(1, 10, {1280, 720}, c.nominal)}));
        EXPECT_EQ(build.videoComposition.frameDuration, c.frameDuration)
            << rawValue(c.setting).toStdString() << " " << c.nominal;
    }
}

TEST(VideoEditServicePrepare, InstructionsAreCutWhereCamerasBeginAndEnd)
{
    struct Case {
        const char* name;
        std::vector<MediaTimeRange> base;
        // A plain function pointer, so the lambdas capture nothing. They get the webcam's URL as
        // an argument because it exists only once the loop has declared the file on that case's
        // reader.
        std::vector<RecorderWebcamSegment> (*pieces)(const QUrl&);
        std::vector<MediaTimeRange> ranges;
        std::vector<size_t> camerasPerPiece;
    };
    // At speed 1, source 0-3 placed at 2 shows over 2-5 s and cuts 0-10 in three. Source 0-8
    // placed at 1 shows over 1-9 s, beyond both instructions, so nothing is cut and no piece
    // reaches outside the base's ranges. A camera that ends at 4 is absent from the instruction
    // starting at 4, and no empty piece appears there. Cameras over 1-3 and 3-5 share a single cut
    // at 3, with one camera on each side.
    const std::vector<Case> cases = {
        {"a camera inside one instruction", {span(0, 10)},
         [](const QUrl& u) { return std::vector{webcamPiece(u, 0, 3, 2)}; },
         {span(0, 2), span(2, 5), span(5, 10)}, {0, 1, 0}},
        {"a camera past both ends of each instruction", {span(2, 4), span(4, 8)},
         [](const QUrl& u) { return std::vector{webcamPiece(u, 0, 8, 1)}; }, {span(2, 4), span(4, 8)}, {1, 1}},
        {"a camera ending where an instruction begins", {span(0, 4), span(4, 10)},
         [](const QUrl& u) { return std::vector{webcamPiece(u, 0, 4, 0)}; }, {span(0, 4), span(4, 10)}, {1, 0}},
        {"two cameras end to end", {span(0, 10)},
         [](const QUrl& u) { return std::vector{webcamPiece(u, 0, 2, 1), webcamPiece(u, 2, 4, 3)}; },
         {span(0, 1), span(1, 3), span(3, 5), span(5, 10)}, {0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        Prepared p;
        const QUrl webcam = declare(p.reader, "webcam.mp4", videoFile(10, QSize(640, 360)));
        p.options.webcamSegments = c.pieces(webcam);
        // Named and kept in the loop body because p.base only points to it.
        const MediaVideoComposition base = baseOf(c.base);
        p.base = &base;
        const RecorderRenderBuild build = p.build(plainSource());
        // The counts are asserted, not just expected, because the loop below indexes both lists by
        // the same `i`.
        ASSERT_EQ(build.videoComposition.instructions.size(), c.ranges.size()) << c.name;
        for (size_t i = 0; i < c.ranges.size(); ++i) {
            const auto piece = own(build.videoComposition.instructions[i]);
            ASSERT_NE(piece, nullptr) << c.name;
            EXPECT_EQ(piece->timeRange(), c.ranges[i]) << c.name << " piece " << i;
            ASSERT_EQ(piece->cameras.size(), c.camerasPerPiece[i]) << c.name << " piece " << i;
            // The source's track comes first and the cameras follow in their own order; the
            // comparison is of whole vectors, so a change of order fails too.
            std::vector<MediaTrackID> required = {1};
            for (const RecorderRenderCamera& camera : piece->cameras)
                required.push_back(camera.trackID);
            EXPECT_EQ(piece->requiredSourceTrackIDs(), required) << c.name << " piece " << i;
        }
    }
}

TEST(VideoEditServicePrepare, EveryPieceCarriesTheSameLookOptionsMotionAndBackground)
{
    Prepared p;
    const QUrl webcam = declare(p.reader, "webcam.mp4", videoFile(10, QSize(640, 360)));
    // Shows over 2-5 s, so the build has three pieces and the checks also cover the two that have
    // no camera.
    p.options.webcamSegments = {webcamPiece(webcam, 0, 3, 2)};
    p.options.sourceVolume = 0.5;
    // An empty track rather than none, so that a build which drops the motion is told apart from
    // one that passes it on.
    p.motion = RecordingMotionTrack{};
    // A scene timeline that shrinks and moves its scene: the transform is
    // the one in force as the instruction starts.
    const QTransform fitted = QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(480, 270);
    // QTransform products apply the left factor first: the picture is halved and then moved, which
    // takes (0, 0) to (480, 270) and (1920, 1080) to (1440, 810). The render size differs from the
    // source's 1920 × 1080 so that the two can't be confused below.
    const MediaVideoComposition base = baseOf({span(0, 10)}, QSize(1280, 720), fitted);
    p.base = &base;
    const RecorderRenderBuild build = p.build(plainSource());
    // Asserted before the call on the next line, which needs a factory to be there.
    ASSERT_TRUE(build.videoComposition.customVideoCompositor);
    const std::unique_ptr<MediaVideoCompositor> compositor = build.videoComposition.customVideoCompositor();
    EXPECT_NE(dynamic_cast<RecorderVideoCompositor*>(compositor.get()), nullptr);
    ASSERT_EQ(build.videoComposition.instructions.size(), 3u);
    for (const auto& instruction : build.videoComposition.instructions) {
        const auto piece = own(instruction);
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->trackID, 1);
        EXPECT_EQ(piece->transform, fitted);
        // With a base, the canvas is the base's render size and not the size of the video track.
        EXPECT_EQ(piece->canvas, QSizeF(1280, 720));
        EXPECT_EQ(piece->outputSize, build.videoComposition.renderSize);
        EXPECT_EQ(piece->style, VideoEditStyle::graphite);
        EXPECT_EQ(piece->options, p.options);
        EXPECT_EQ(piece->motion, p.motion);
        EXPECT_EQ(piece->backgroundSource, nullptr);
        // Pieces without a camera have to answer the same as the one with it.
        EXPECT_TRUE(piece->enablePostProcessing());
        EXPECT_TRUE(piece->containsTweening());
        EXPECT_EQ(piece->passthroughTrackID(), 0);
    }
}

TEST(VideoEditServicePrepare, PiecesKeepTheExactEndsOfTheirInstruction)
{
    // Scenes at NTSC rates end on 30000ths of a second that 60000ths
    // written from seconds would only approximate.
    const MediaTime end = MediaTime::fromRational(1001 * 200, 30000);
    Prepared p;
    const QUrl webcam = declare(p.reader, "webcam.mp4", videoFile(10));
    // Shows over 1-2 s, so the last piece starts at a webcam's end but must finish on the base
    // instruction's own end.
    p.options.webcamSegments = {webcamPiece(webcam, 0, 1, 1)};
    const MediaVideoComposition base = baseOf({MediaTimeRange{seconds(0), end}});
    p.base = &base;
    // Seven seconds leave room for the instruction, which ends at 200200/30000, about 6.673 s.
    const RecorderRenderBuild build = p.build(plainSource(7));
    ASSERT_EQ(build.videoComposition.instructions.size(), 3u);
    EXPECT_EQ(build.videoComposition.instructions.back()->timeRange().end, end);
    // Checked on its own because 400400/60000 is the same moment: an end converted to the render's
    // timescale would fail here.
    EXPECT_EQ(build.videoComposition.instructions.back()->timeRange().end.timescale, 30000);
}

TEST(VideoEditServicePrepare, WithoutABaseTheFirstVideoTrackIsShownUprightOverTheWholeAsset)
{
    // A 1280 × 720 picture meant to be seen turned a quarter clockwise, by
    // a transform that leaves it left of the origin.
    const QTransform turn(0, 1, -1, 0, 0, 0);
    Prepared p;
    // The sound comes first and holds ID 1, so taking the first track, or assuming ID 1 for the
    // picture, would fail.
    const RecorderRenderBuild build = p.build(source({soundTrack(1, 6), videoTrack(2, 6, {1280, 720}, 30, turn)}, 6));
    ASSERT_EQ(build.videoComposition.instructions.size(), 1u);
    const auto only = own(build.videoComposition.instructions[0]);
    ASSERT_NE(only, nullptr);
    EXPECT_EQ(only->timeRange(), span(0, 6));
    EXPECT_EQ(only->trackID, 2);
    // The turn maps (x, y) to (-y, x), which puts the picture at x from -720 to 0 and y from 0 to
    // 1280. Its size becomes 720 × 1280, and a shift of 720 to the right brings it back to the
    // origin. The top-left corner therefore lands at (720, 0) and the bottom-right one at (0,
    // 1280).
    EXPECT_EQ(only->canvas, QSizeF(720, 1280));
    EXPECT_EQ(only->transform.map(QPointF(0, 0)), QPointF(720, 0));
    EXPECT_EQ(only->transform.map(QPointF(1280, 720)), QPointF(0, 1280));
}

TEST(VideoEditServicePrepare, NothingToAddPlaysTheCallersVeryAsset)
{
    Prepared p;
    // A volume change needs no copy of the tracks: it is carried by the audio mix alone.
    p.options.sourceVolume = 0.25;
    const auto asset = source({videoTrack(1, 10), soundTrack(2, 10)});
    const RecorderRenderBuild build = p.build(asset);
    // Compares pointers, because an equal copy would not do.
    EXPECT_EQ(build.asset.get(), asset.get());
    EXPECT_EQ(build.asset->tracks().size(), 2u);
    // One entry, for the sound on track 2; the video track gets none.
    ASSERT_EQ(build.audioMix.inputParameters.size(), 1u);
    EXPECT_EQ(build.audioMix.inputParameters[0].trackID(), 2);
    EXPECT_FLOAT_EQ(build.audioMix.volume(2, seconds(5)), 0.25f);
    EXPECT_EQ(p.reader.loadCount(), 0);
}

TEST(VideoEditServicePrepare, ADisabledWebcamStillCopiesTheTracksButAddsNoCamera)
{
    Prepared p;
    // The webcam is named by webcamURL here, not by segments. Naming it is enough to have the
    // tracks copied, even though the style below turns it off.
    p.options.webcamURL = declare(p.reader, "webcam.mp4", videoFile(10));
    p.options.webcamStyle.enabled = false;
    const auto asset = source({videoTrack(1, 10), soundTrack(2, 10)});
    const RecorderRenderBuild build = p.build(asset);
    EXPECT_NE(build.asset.get(), asset.get());
    const auto tracks = build.asset->tracks();
    ASSERT_EQ(tracks.size(), 2u);
    // The copy keeps the source's track IDs, which the instructions and the audio mix refer to.
    EXPECT_EQ(tracks[0].trackID, 1);
    EXPECT_EQ(tracks[0].timeRange, span(0, 10));
    EXPECT_EQ(tracks[1].trackID, 2);
    EXPECT_EQ(tracks[1].mediaType, MediaType::audio);
    for (const auto& instruction : build.videoComposition.instructions)
        EXPECT_EQ(instruction->requiredSourceTrackIDs(), std::vector<MediaTrackID>{1});
    // The caller's asset must come out of the copying unchanged.
    EXPECT_EQ(asset->tracks().size(), 2u);
}

TEST(VideoEditServicePrepare, ASoundRegionPlaysAtItsSpeedWithItsFades)
{
    Prepared p;
    // Four seconds of the file, from 1 to 5, at double speed fill two seconds of the timeline,
    // 2-4.
    RecorderAudioRegion music = region(declare(p.reader, "music.m4a", audioFile(8)), 1, 5, 2, 2);
    music.volume = 0.8;
    music.fadeIn = 0.5;
    music.fadeOut = 1;
    p.options.audioTracks = {music};
    // Differs from the region's 0.8 so that a mix-up of the two volumes shows.
    p.options.sourceVolume = 1.5;
    const RecorderRenderBuild build = p.build(source({videoTrack(1, 10), soundTrack(2, 10)}));

    ASSERT_EQ(build.audioMix.inputParameters.size(), 2u);
    EXPECT_EQ(build.audioMix.inputParameters[0].trackID(), 2);
    EXPECT_FLOAT_EQ(build.audioMix.volume(2, seconds(3)), 1.5f);
    const MediaAudioMixInputParameters& fades = build.audioMix.inputParameters[1];
    // The first ramp has no length and sets the level to 0.8 as the region starts; the fade-in
    // begins at the same moment, so their order matters. Fades are in timeline seconds and aren't
    // divided by the speed: 0.5 s gives 2-2.5, and 1 s before the end at 4 gives 3-4.
    const std::vector<MediaAudioMixInputParameters::VolumeRamp> ramps = {
        {0.8f, 0.8f, span(2, 2)}, {0, 0.8f, span(2, 2.5)}, {0.8f, 0, span(3, 4)}};
    EXPECT_EQ(fades.volumeRamps(), ramps);
    // Halfway through each fade the volume is half of 0.8. Between them, at 2.75, it holds the
    // full 0.8.
    EXPECT_FLOAT_EQ(fades.volume(seconds(2.25)), 0.4f);
    EXPECT_FLOAT_EQ(fades.volume(seconds(2.75)), 0.8f);
    EXPECT_FLOAT_EQ(fades.volume(seconds(3.5)), 0.4f);

    const auto* composition = dynamic_cast<const MediaComposition*>(build.asset.get());
    ASSERT_NE(composition, nullptr);
    const MediaCompositionTrack* track = composition->compositionTrack(fades.trackID());
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->mediaType(), MediaType::audio);
    // The track starts at zero although its sound starts at 2, so the first two seconds are a gap.
    EXPECT_EQ(track->timeRange(), span(0, 4));
    const auto played = track->sourceTime(seconds(3));
    ASSERT_TRUE(played.has_value());
    EXPECT_EQ(played->targetRange, span(2, 4));
    // One second into the region at rate 2 is two seconds into its source, which starts at 1: 1 +
    // 2 = 3. That it equals the timeline time asked for is a coincidence of these numbers.
    EXPECT_EQ(played->sourceTime, seconds(3));
    EXPECT_DOUBLE_EQ(played->rate, 2);
    // In the gap before the region there is no source to play.
    EXPECT_FALSE(track->sourceTime(seconds(1)).has_value());
}

TEST(VideoEditServicePrepare, ASourceWithoutSoundMixesOnlyTheRegions)
{
    Prepared p;
    const QUrl music = declare(p.reader, "music.m4a", audioFile(8));
    // These play over 1-3 s and 5-6 s. They come from one file and don't overlap, yet each must
    // get a mix entry and a track of its own.
    p.options.audioTracks = {region(music, 0, 2, 1), region(music, 3, 4, 5)};
    const RecorderRenderBuild build = p.build(plainSource());
    ASSERT_EQ(build.audioMix.inputParameters.size(), 2u);
    EXPECT_NE(build.audioMix.inputParameters[0].trackID(), build.audioMix.inputParameters[1].trackID());
    // Track 1 is the source's video, so no region may be mixed under that ID.
    EXPECT_NE(build.audioMix.inputParameters[0].trackID(), 1);
    EXPECT_NE(build.audioMix.inputParameters[1].trackID(), 1);
}

TEST(VideoEditServicePrepare, ARegionMayRunAMillisecondPastItsFileOrTheTimeline)
{
    struct Case {
        const char* name;
        double sourceEnd;
        double start;
        Failure expected;
    };
    // A 5-second file on a 10-second timeline.
    const std::vector<Case> cases = {
        {"inside", 5, 0, none()},
        {"past the file by half a millisecond", 5.0005, 0, none()},
        {"past the file by two milliseconds", 5.002, 0, renderError(RecorderRenderError::Kind::invalidOptions)},
        {"past the timeline by half a millisecond", 4, 6.0005, none()},
        {"past the timeline by two milliseconds", 4, 6.002, renderError(RecorderRenderError::Kind::invalidOptions)},
    };
    for (const Case& c : cases) {
        Prepared p;
        // At speed 1 a region ends at start + sourceEnd: 6.0005 + 4 = 10.0005 is still accepted,
        // while 6.002 + 4 = 10.002 is refused. The file's end gets the same allowance.
        p.options.audioTracks = {region(declare(p.reader, "music.m4a", audioFile(5)), 0, c.sourceEnd, c.start)};
        EXPECT_EQ(p.failure(plainSource()), c.expected) << c.name;
    }
}

TEST(VideoEditServicePrepare, ABuildThatCannotBeMadeSaysWhy)
{
    struct Case {
        const char* name;
        // Edits the case's Prepared and returns the asset to build from, so one table can hold bad
        // options, bad bases and bad sources.
        std::function<std::shared_ptr<const MediaAsset>(Prepared&)> setUp;
        Failure expected;
    };
    const std::vector<Case> cases = {
        {"an invalid option",
         [](Prepared& p) {
             // Beyond the accepted range, unlike the 1.5 used in the test of sound regions.
             p.options.sourceVolume = 3;
             return plainSource();
         },
         renderError(RecorderRenderError::Kind::invalidOptions)},
        {"no video track", [](Prepared&) { return source({soundTrack(1, 10)}); },
         recordingError(RecordingError::Kind::empty)},
        {"a picture the export cannot size", [](Prepared&) { return source({videoTrack(1, 10, {1, 1})}); },
         recordingError(RecordingError::Kind::invalidDimensions)},
        {"a base instruction of another kind",
         [](Prepared& p) {
             // Static because p.base keeps its address and the build runs after this lambda has
             // returned; a local would be gone by then.
             static MediaVideoComposition base;
             base.renderSize = QSize(1280, 720);
             base.instructions = {std::make_shared<RecorderRenderInstruction>()};
             p.base = &base;
             return plainSource();
         },
         renderError(RecorderRenderError::Kind::unsupportedComposition)},
        {"a base instruction without a layer",
         [](Prepared& p) {
             static MediaVideoComposition base;
             base.renderSize = QSize(1280, 720);
             // It has a time range but no layer, so nothing says which track to show.
             auto empty = std::make_shared<MediaVideoCompositionInstruction>();
             empty->setTimeRange(span(0, 10));
             base.instructions = {empty};
             p.base = &base;
             return plainSource();
         },
         renderError(RecorderRenderError::Kind::unsupportedComposition)},
        {"a source track the copy refuses",
         [](Prepared& p) {
             // The region is valid and is there to force a copy: with nothing to add, the source
             // would be used as it is and track -4 would never be refused.
             p.options.audioTracks = {region(declare(p.reader, "music.m4a", audioFile(5)), 0, 1, 0)};
             return source({videoTrack(1, 10), soundTrack(-4, 10)});
         },
         renderError(RecorderRenderError::Kind::unsupportedComposition)},
        {"a region file without sound",
         [](Prepared& p) {
             // The file exists and loads but has only video, which counts as an invalid option and
             // not as a missing file.
             p.options.audioTracks = {region(declare(p.reader, "silent.mp4", videoFile(5)), 0, 1, 0)};
             return plainSource();
         },
         renderError(RecorderRenderError::Kind::invalidOptions)},
        {"a region file that is gone",
         [](Prepared& p) {
             // Never declared on the reader, so the load fails. The media layer's own error comes
             // through without being turned into a render error.
             p.options.audioTracks = {region(QUrl::fromLocalFile("/synthetic/gone.m4a"), 0, 1, 0)};
             return plainSource();
         },
         mediaError(MediaAssetError::Kind::missing)},
        {"a webcam piece past its file",
         [](Prepared& p) {
             // Asks for 0-3 s of a 2-second file. A webcam that falls short has its own error
             // kind, unlike a sound region, which reports invalid options.
             p.options.webcamSegments = {webcamPiece(declare(p.reader, "webcam.mp4", videoFile(2)), 0, 3, 0)};
             return plainSource();
         },
         renderError(RecorderRenderError::Kind::missingWebcam)},
    };
    for (const Case& c : cases) {
        Prepared p;
        // Has to run before failure, which reads the options and the base that it sets.
        const auto asset = c.setUp(p);
        EXPECT_EQ(p.failure(asset), c.expected) << c.name;
    }
}

TEST(VideoEditServicePrepare, ACancelledBuildStopsBeforeTheNextRegion)
{
    Prepared p;
    const QUrl music = declare(p.reader, "music.m4a", audioFile(8));
    p.options.audioTracks = {region(music, 0, 1, 0), region(music, 1, 2, 1)};
    int asked = 0;
    // Answers no to the first question and yes to the second, so the first region goes through and
    // the build stops ahead of the second.
    EXPECT_EQ(p.failure(plainSource(), [&] { return ++asked > 1; }), cancellation());
    // Two questions and one load show that cancellation is asked about once per region, before its
    // file is loaded, and not again after a yes.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(p.reader.loadCount(), 1);
}
