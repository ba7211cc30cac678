// What a scene edit does to every timed layer of an edit: the pieces each
// layer is cut into on the new timeline, which piece keeps the layer's
// identifier, where a sound piece plays from in its file, the webcam's
// segments and the trim. The scene lists are the ones the timeline's split,
// remove, reorder and speed edits give; the expected pieces are worked out
// by hand from the scenes' source ranges.

#include "recorder/editing/VideoEditModel.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pierlane {
namespace {

const QUrl takeA = QUrl::fromLocalFile(QStringLiteral("/media/take-a.mp4"));
const QUrl takeB = QUrl::fromLocalFile(QStringLiteral("/media/take-b.mp4"));
const QUrl camera = QUrl::fromLocalFile(QStringLiteral("/media/take-a-camera.mp4"));
const QUrl music = QUrl::fromLocalFile(QStringLiteral("/media/music.wav"));

const QUuid scene1 = QUuid::createUuid();
const QUuid scene2 = QUuid::createUuid();
const QUuid scene3 = QUuid::createUuid();
const QUuid scene2New = QUuid::createUuid();

RecorderClip clip(const QUuid& id, const QUrl& url, double start, double end, double speed = 1)
{
    return RecorderClip{id, url, start, end, speed};
}

using Clips = std::vector<RecorderClip>;

// One scene of ten seconds, and the same cut at 4 s.
const Clips whole{clip(scene1, takeA, 0, 10)};
const Clips splitAt4{clip(scene1, takeA, 0, 4), clip(scene2New, takeA, 4, 10)};
// Three scenes on 0-4, 4-7 and 7-10, and the same without the middle one.
const Clips three{clip(scene1, takeA, 0, 4), clip(scene2, takeA, 4, 7), clip(scene3, takeA, 7, 10)};
const Clips middleRemoved{clip(scene1, takeA, 0, 4), clip(scene3, takeA, 7, 10)};
// Two takes, A on 0-4 and B on 4-10, and the same the other way round.
const Clips twoTakes{clip(scene1, takeA, 0, 4), clip(scene2, takeB, 0, 6)};
const Clips swapped{clip(scene2, takeB, 0, 6), clip(scene1, takeA, 0, 4)};
// The one scene at twice the speed: 5 s of timeline.
const Clips doubled{clip(scene1, takeA, 0, 10, 2)};

RecorderProject projectOver(const Clips& clips)
{
    RecorderProject project;
    project.clips = clips;
    project.renderOptions = VideoEditModel::editorRenderOptions();
    project.trimStart = 1;
    project.trimEnd = 2;
    return project;
}

struct Piece {
    double start;
    double end;
    bool keepsID; // the piece carries the layer's own identifier
};

template <class Layer>
void expectPieces(const std::vector<Layer>& layers, const QUuid& original, const std::vector<Piece>& expected)
{
    ASSERT_EQ(layers.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layers[i].start, expected[i].start, 1e-9);
        EXPECT_NEAR(layers[i].end, expected[i].end, 1e-9);
        if (expected[i].keepsID)
            EXPECT_EQ(layers[i].id, original);
        else
            EXPECT_NE(layers[i].id, original);
        EXPECT_FALSE(layers[i].id.isNull());
    }
}

// ---- zoom regions, captions, annotations ----------------------------------

struct RangeCase {
    const char* name;
    Clips from;
    Clips to;
    double start;
    double end;
    std::vector<Piece> zoom;    // pieces under 0.1 s dropped
    std::vector<Piece> caption; // every piece
};

class SceneEditRangeTest : public testing::TestWithParam<RangeCase> {};

TEST_P(SceneEditRangeTest, CutsEachLayerIntoThePiecesThatStillShowItsMoments)
{
    const RangeCase& c = GetParam();
    RecorderProject project = projectOver(c.from);

    RecorderZoomRegion zoom;
    zoom.id = QUuid::createUuid();
    zoom.start = c.start;
    zoom.end = c.end;
    zoom.x = 0.3;
    zoom.y = 0.7;
    zoom.zoom = 2.5;
    project.zoomRegions = {zoom};

    const RecorderCaption caption{QUuid::createUuid(), c.start, c.end, QStringLiteral("Hello there")};
    project.renderOptions.captions = {caption};

    RecorderAnnotation annotation;
    annotation.start = c.start;
    annotation.end = c.end;
    annotation.text = QStringLiteral("Look");
    annotation.kind = RecorderAnnotation::Kind::ellipse;
    annotation.x = 0.2;
    project.renderOptions.annotations = {annotation};

    const RecorderProject carried = VideoEditModel::carriedOverProject(project, c.to, 10);

    expectPieces(carried.zoomRegions, zoom.id, c.zoom);
    for (const RecorderZoomRegion& piece : carried.zoomRegions) {
        EXPECT_EQ(piece.x, 0.3);
        EXPECT_EQ(piece.y, 0.7);
        EXPECT_EQ(piece.zoom, 2.5);
    }
    expectPieces(carried.renderOptions.captions, caption.id, c.caption);
    for (const RecorderCaption& piece : carried.renderOptions.captions)
        EXPECT_EQ(piece.text, QStringLiteral("Hello there"));
    expectPieces(carried.renderOptions.annotations, annotation.id, c.caption);
    for (const RecorderAnnotation& piece : carried.renderOptions.annotations) {
        EXPECT_EQ(piece.text, QStringLiteral("Look"));
        EXPECT_EQ(piece.kind, RecorderAnnotation::Kind::ellipse);
        EXPECT_EQ(piece.x, 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SceneEditRangeTest,
    testing::Values(
        // A split leaves the layer where it was, in two pieces at the cut.
        RangeCase{"SplitAcrossTheCut", whole, splitAt4, 2, 6, {{2, 4, true}, {4, 6, false}},
                  {{2, 4, true}, {4, 6, false}}},
        RangeCase{"SplitBesideTheCut", whole, splitAt4, 5, 8, {{5, 8, true}}, {{5, 8, true}}},
        // A piece of 0.05 s: too short a zoom, still a caption.
        RangeCase{"SplitLeavesASliver", whole, splitAt4, 3.95, 6, {{4, 6, false}},
                  {{3.95, 4, true}, {4, 6, false}}},
        // Material of the removed scene gives no piece.
        RangeCase{"RemovedSceneCutsTheLayer", three, middleRemoved, 3, 5, {{3, 4, true}}, {{3, 4, true}}},
        RangeCase{"LayerOnlyOverTheRemovedScene", three, middleRemoved, 5, 6, {}, {}},
        RangeCase{"LayerOverTheRemovedSceneAndAfter", three, middleRemoved, 6, 8, {{4, 5, true}}, {{4, 5, true}}},
        RangeCase{"LayerAroundTheRemovedScene", three, middleRemoved, 2, 9, {{2, 4, true}, {4, 6, false}},
                  {{2, 4, true}, {4, 6, false}}},
        // The first piece returned keeps the identifier, even when it was
        // too short to keep.
        RangeCase{"DroppedFirstPieceTakesTheIdentifier", three, middleRemoved, 3.95, 8, {{4, 5, false}},
                  {{3.95, 4, true}, {4, 5, false}}},
        // Moved scenes take their moments along; the pieces are in timeline
        // order, so the first piece is the one from take B.
        RangeCase{"ReorderAcrossTheBoundary", twoTakes, swapped, 3, 5, {{0, 1, true}, {9, 10, false}},
                  {{0, 1, true}, {9, 10, false}}},
        RangeCase{"ReorderWithinOneScene", twoTakes, swapped, 5, 7, {{1, 3, true}}, {{1, 3, true}}},
        // Twice the speed: the moments come twice as early.
        RangeCase{"Speed", whole, doubled, 2, 6, {{1, 3, true}}, {{1, 3, true}}},
        // Only the second scene changed speed: the piece over it is half as
        // long, the one over the first scene stays.
        RangeCase{"SpeedOfTheSecondScene", twoTakes, Clips{clip(scene1, takeA, 0, 4), clip(scene2, takeB, 0, 6, 2)}, 3,
                  5, {{3, 4, true}, {4, 4.5, false}}, {{3, 4, true}, {4, 4.5, false}}}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

// ---- extra sound ----------------------------------------------------------

struct SoundPieceExpectation {
    double start;
    double sourceStart;
    double sourceEnd;
    double fadeIn;
    double fadeOut;
    bool keepsID;
};

struct SoundCase {
    const char* name;
    Clips from;
    Clips to;
    RecorderAudioRegion region;
    std::vector<SoundPieceExpectation> pieces;
};

RecorderAudioRegion sound(double start, double sourceStart, double sourceEnd, double fadeIn = 0, double fadeOut = 0,
                          double speed = 1)
{
    RecorderAudioRegion region;
    region.id = QUuid::createUuid();
    region.sourceURL = music;
    region.start = start;
    region.sourceStart = sourceStart;
    region.sourceEnd = sourceEnd;
    region.speed = speed;
    region.volume = 0.8;
    region.fadeIn = fadeIn;
    region.fadeOut = fadeOut;
    return region;
}

class SceneEditSoundTest : public testing::TestWithParam<SoundCase> {};

TEST_P(SceneEditSoundTest, EachPiecePlaysTheStretchOfItsFileItPlayedBefore)
{
    const SoundCase& c = GetParam();
    RecorderProject project = projectOver(c.from);
    project.renderOptions.audioTracks = {c.region};

    const std::vector<RecorderAudioRegion> pieces
        = VideoEditModel::carriedOverProject(project, c.to, 10).renderOptions.audioTracks;

    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        const SoundPieceExpectation& e = c.pieces[i];
        EXPECT_NEAR(pieces[i].start, e.start, 1e-9);
        EXPECT_NEAR(pieces[i].sourceStart, e.sourceStart, 1e-9);
        EXPECT_NEAR(pieces[i].sourceEnd, e.sourceEnd, 1e-9);
        EXPECT_NEAR(pieces[i].fadeIn, e.fadeIn, 1e-9);
        EXPECT_NEAR(pieces[i].fadeOut, e.fadeOut, 1e-9);
        EXPECT_EQ(pieces[i].id == c.region.id, e.keepsID);
        EXPECT_EQ(pieces[i].sourceURL, music);
        EXPECT_EQ(pieces[i].volume, 0.8);
        EXPECT_EQ(pieces[i].speed, c.region.speed);
        EXPECT_NO_THROW(pieces[i].validate());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SceneEditSoundTest,
    testing::Values(
        // The piece after the cut goes on with the sound, it does not start
        // the file again.
        SoundCase{"SplitContinuesTheSound", whole, splitAt4, sound(2, 1, 5), {{2, 1, 3, 0, 0, true}, {4, 3, 5, 0, 0, false}}},
        // Across a removed middle scene: two pieces, the second playing what
        // was heard over the third scene, fades at most half of each piece.
        SoundCase{"RemovedMiddleScene", three, middleRemoved, sound(3, 0, 5, 1, 1),
                  {{3, 0, 1, 0.5, 0.5, true}, {4, 4, 5, 0.5, 0.5, false}}},
        SoundCase{"FadesThatFitStay", three, middleRemoved, sound(1, 0, 7, 0.4, 0.2),
                  {{1, 0, 3, 0.4, 0.2, true}, {4, 6, 7, 0.4, 0.2, false}}},
        // Moved scenes: the piece of take B comes first on the new timeline
        // and keeps the identifier.
        SoundCase{"Reorder", twoTakes, swapped, sound(3, 10, 12), {{0, 11, 12, 0, 0, true}, {9, 10, 11, 0, 0, false}}},
        // The scene at twice the speed: the sound starts earlier and is
        // heard for the scene's new length, from where it started.
        SoundCase{"Speed", whole, doubled, sound(2, 0, 4), {{1, 0, 2, 0, 0, true}}},
        // A sound played at half speed over a split keeps its own speed.
        SoundCase{"SlowSoundSplit", whole, splitAt4, sound(2, 0, 2, 0, 0, 0.5),
                  {{2, 0, 1, 0, 0, true}, {4, 1, 2, 0, 0, false}}},
        SoundCase{"OnlyOverTheRemovedScene", three, middleRemoved, sound(4.5, 0, 2), {}}),
    [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// ---- webcam ---------------------------------------------------------------

struct WebcamCase {
    const char* name;
    Clips from;
    Clips to;
    std::optional<QUrl> webcamURL;
    std::vector<RecorderWebcamSegment> segments;
    std::vector<RecorderWebcamSegment> expected;
    std::optional<QUrl> expectedURL;
};

class SceneEditWebcamTest : public testing::TestWithParam<WebcamCase> {};

TEST_P(SceneEditWebcamTest, LaysTheWebcamOutInSegmentsOfTheNewTimeline)
{
    const WebcamCase& c = GetParam();
    RecorderProject project = projectOver(c.from);
    project.renderOptions.webcamURL = c.webcamURL;
    project.renderOptions.webcamSegments = c.segments;

    const RecorderRenderOptions carried = VideoEditModel::carriedOverProject(project, c.to, 10).renderOptions;

    ASSERT_EQ(carried.webcamSegments.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE(i);
        const RecorderWebcamSegment& got = carried.webcamSegments[i];
        EXPECT_EQ(got.sourceURL, c.expected[i].sourceURL);
        EXPECT_NEAR(got.sourceStart, c.expected[i].sourceStart, 1e-9);
        EXPECT_NEAR(got.sourceEnd, c.expected[i].sourceEnd, 1e-9);
        EXPECT_NEAR(got.timelineStart, c.expected[i].timelineStart, 1e-9);
        EXPECT_NEAR(got.speed, c.expected[i].speed, 1e-9);
    }
    EXPECT_EQ(carried.webcamURL, c.expectedURL);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, SceneEditWebcamTest,
    testing::Values(
        // The older single webcam file becomes segments at its first edit.
        WebcamCase{"FileBecomesSegmentsAtASplit", whole, splitAt4, camera, {},
                   {{camera, 0, 4, 0, 1}, {camera, 4, 10, 4, 1}}, std::nullopt},
        WebcamCase{"RemovedSceneTakesItsWebcamAlong", three, middleRemoved, std::nullopt, {{camera, 0, 10, 0, 1}},
                   {{camera, 0, 4, 0, 1}, {camera, 7, 10, 4, 1}}, std::nullopt},
        WebcamCase{"Speed", whole, doubled, std::nullopt, {{camera, 0, 10, 0, 1}}, {{camera, 0, 10, 0, 2}},
                   std::nullopt},
        // A webcam piece that started late and was filmed at its own pace.
        WebcamCase{"LateSlowSegmentAtASplit", whole, splitAt4, std::nullopt, {{camera, 1, 3, 2, 0.5}},
                   {{camera, 1, 2, 2, 0.5}, {camera, 2, 3, 4, 0.5}}, std::nullopt},
        WebcamCase{"Reorder", twoTakes, swapped, std::nullopt, {{camera, 0, 10, 0, 1}},
                   {{camera, 0, 4, 6, 1}, {camera, 4, 10, 0, 1}}, std::nullopt},
        // Nothing left to show: the file stays as it was.
        WebcamCase{"NothingLeft", three, Clips{clip(scene1, takeB, 0, 4)}, camera, {}, {}, camera},
        WebcamCase{"NoWebcam", whole, splitAt4, std::nullopt, {}, {}, std::nullopt}),
    [](const testing::TestParamInfo<WebcamCase>& info) { return std::string(info.param.name); });

// ---- the rest of the edit ---------------------------------------------------

TEST(SceneEditProjectTest, TrimCoversTheWholeNewTimelineAndTheRestIsKept)
{
    struct Case {
        Clips from;
        Clips to;
        double trimEnd;
    };
    const std::vector<Case> cases{{whole, splitAt4, 10}, {three, middleRemoved, 7}, {whole, doubled, 5},
                                  {twoTakes, swapped, 10}};
    for (const Case& c : cases) {
        RecorderProject project = projectOver(c.from);
        project.style = QStringLiteral("Graphite frame");
        project.motionEnabled = false;
        project.renderOptions.sourceVolume = 0.4;
        project.exportSettings.gifFPS = 24;
        const RecorderProject carried = VideoEditModel::carriedOverProject(project, c.to, 10);
        EXPECT_EQ(carried.clips, c.to);
        EXPECT_EQ(carried.trimStart, 0);
        EXPECT_NEAR(carried.trimEnd, c.trimEnd, 1e-9);
        EXPECT_EQ(carried.style, QStringLiteral("Graphite frame"));
        EXPECT_FALSE(carried.motionEnabled);
        EXPECT_EQ(carried.renderOptions.sourceVolume, 0.4);
        EXPECT_EQ(carried.exportSettings.gifFPS, 24);
        EXPECT_NO_THROW(carried.validate());
    }
}

} // namespace
} // namespace pierlane
