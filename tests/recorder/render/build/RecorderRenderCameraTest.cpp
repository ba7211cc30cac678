/*
 * Checks how a webcam picture is placed and painted onto a rendered frame, and how webcam files
 * become timed tracks in a composition. Small helpers build cameras, options and two-coloured
 * pictures; the tests then either compare the computed rectangle or paint and probe single pixels.
 * Placement rectangles count from the lower-left corner while image rows count from the top, so
 * expected rows are flipped by hand. The track tests declare synthetic files in an in-memory
 * reader, build the tracks, and compare the returned cameras with what the composition holds under
 * the same track IDs. The last test compares whole frames with a reference drawn by QPainter.
 */
#include "platform/MediaComposition.h"
#include "recorder/render/RecorderRenderCamera.h"
#include "recorder/render/VideoEditService.h"
#include "recorder/render/build/RenderTestMedia.h"

#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::rendertest;

namespace {

// The geometry tests vary just the transform and the natural size; the track ID 5 and the range 0
// to 10 are filler that placement and overlay results are not checked against.
RecorderRenderCamera cameraOf(QSizeF size, QTransform transform = {})
{
    return RecorderRenderCamera{5, 0, 10, transform, size};
}

// Size is a fraction of the frame's width and margin a fraction too: 0.25 and 0.05 on a 400 × 200
// frame give an overlay 100 wide, 10 away from the edges.
RecorderRenderOptions placed(RecorderWebcamPosition position, double size, double margin, bool mirror = false,
                             double roundness = 0)
{
    RecorderRenderOptions options;
    options.webcamPosition = position;
    options.webcamSize = size;
    options.webcamMirror = mirror;
    options.webcamStyle.margin = margin;
    options.webcamStyle.roundness = roundness;
    // Set explicitly so that the corner decides the place; a test wanting a free point switches it
    // back on and supplies x and y.
    options.webcamStyle.customPosition = false;
    return options;
}

// A picture whose left half is red and right half green, so the probes see
// which way round it landed.
QImage leftRedRightGreen(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    // The second rectangle takes the remainder rather than another half, so an odd width leaves no
    // unpainted column: 5 columns split into 2 red and 3 green. A new QImage starts with undefined
    // pixels, so a gap would hold garbage.
    painter.fillRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height(), Qt::green);
    return image;
}

// Top half red, bottom half green.
QImage topRedBottomGreen(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height() / 2, Qt::red);
    // As with the columns above, the lower part takes the remaining rows, so an odd height is
    // still covered down to the last row.
    painter.fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, Qt::green);
    return image;
}

// The overlay paints into this image in place. It has to be filled first, because a new QImage has
// undefined contents and the probes outside the overlay expect black.
QImage blackFrame(QSize size)
{
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    return frame;
}

// The flat colours a probe may land on. Blends at a soft edge or at the line between the halves
// have no value here and count as a failed probe.
enum class Seen { black, red, green };

// Sorts a pixel with wide thresholds, so slight smoothing is tolerated but a real blend is not:
// (250, 5, 0) is red, while (128, 127, 0) on the red-green border fits no branch. Probes must
// therefore stay a few pixels away from edges.
Seen seen(const QImage& frame, int x, int row)
{
    const QRgb p = frame.pixel(x, row);
    if (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
        return Seen::red;
    if (qGreen(p) > 200 && qRed(p) < 60 && qBlue(p) < 60)
        return Seen::green;
    if (qRed(p) < 30 && qGreen(p) < 30 && qBlue(p) < 30)
        return Seen::black;
    ADD_FAILURE() << "mixed pixel at " << x << "," << row << ": " << std::hex << p;
    // Needed just to return something. The failure is already recorded, so a mixed pixel fails the
    // test even where black was expected.
    return Seen::black;
}

struct Probe {
    int x;
    int row; // image rows, from the top
    Seen expected;
};

} // namespace

// The overlay keeps the camera's proportions: 1920 × 0.25 = 480 wide, 480 × 720 / 1280 = 270 high.
// With a margin of 54, the right-hand x is 1920 - 480 - 54 = 1386 and the upper y is 1080 - 270 -
// 54 = 756. A custom point is the overlay's centre, as fractions from the lower-left, without
// margin: 0.25 and 0.75 give x = 480 - 240 = 240 and y = 810 - 135 = 675.
TEST(RecorderRenderCamera, PlacesTheOverlayAtItsCornerOrPoint)
{
    struct Case {
        RecorderWebcamPosition position;
        bool custom;
        double x, y;
        QRectF expected; // lower-left pixels
    };
    // A 1920 × 1080 frame, a quarter of its width, a 1280 × 720 camera, a
    // margin of 5% of 1080.
    const std::vector<Case> cases = {
        {RecorderWebcamPosition::bottomRight, false, 0, 0, QRectF(1386, 54, 480, 270)},
        {RecorderWebcamPosition::bottomLeft, false, 0, 0, QRectF(54, 54, 480, 270)},
        {RecorderWebcamPosition::topRight, false, 0, 0, QRectF(1386, 756, 480, 270)},
        {RecorderWebcamPosition::topLeft, false, 0, 0, QRectF(54, 756, 480, 270)},
        {RecorderWebcamPosition::bottomRight, true, 0.5, 0.5, QRectF(720, 405, 480, 270)},
        {RecorderWebcamPosition::topLeft, true, 0.5, 0.5, QRectF(720, 405, 480, 270)},
        {RecorderWebcamPosition::bottomLeft, true, 0.25, 0.75, QRectF(240, 675, 480, 270)},
    };
    for (const Case& c : cases) {
        RecorderRenderOptions options = placed(c.position, 0.25, 0.05);
        // Replaces the false set by placed(). The two cases at 0.5, 0.5 name opposite corners yet
        // expect the same rectangle, which shows that the corner is ignored once a custom point is
        // on.
        options.webcamStyle.customPosition = c.custom;
        options.webcamStyle.x = c.x;
        options.webcamStyle.y = c.y;
        const QRectF got = RecorderRenderCamera::placement(cameraOf(QSizeF(1280, 720)), QRectF(0, 0, 1920, 1080), options);
        // Compared with a tiny tolerance because fractions such as 0.05 have no exact binary form,
        // so the products may miss the round number by a rounding error.
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-9) << rawValue(c.position).toStdString() << " custom " << c.custom;
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-9) << rawValue(c.position).toStdString() << " custom " << c.custom;
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-9);
    }
}

TEST(RecorderRenderCamera, OverlayLandsWhereItsPlacementSaysWithThePictureTheRightWayRound)
{
    // A 400 × 200 frame, a quarter of its width (100), a 160 × 80 camera
    // (so 50 high), a margin of 10: bottomRight spans columns 290-390 and,
    // from the top, rows 140-190.
    struct Case {
        const char* name;
        RecorderWebcamPosition position;
        bool mirror;
        QSize pictureSize; // the decoded picture; the camera stays 160 × 80
        std::vector<Probe> probes;
    };
    // For bottomRight the colours change at column 340, the middle of 290-390, so column 300 sees
    // the left half and 380 the right; mirroring swaps them. The black probes sit about four
    // pixels outside the edges, such as 286 and 394, to catch an overlay that is shifted or too
    // large. The topLeft case also probes 300,150 to show that the opposite corner stays empty.
    const std::vector<Case> cases = {
        {"bottomRight", RecorderWebcamPosition::bottomRight, false, {160, 80},
         {{300, 150, Seen::red}, {380, 180, Seen::green}, {286, 150, Seen::black}, {394, 150, Seen::black},
          {300, 136, Seen::black}, {300, 194, Seen::black}}},
        {"bottomRight mirrored", RecorderWebcamPosition::bottomRight, true, {160, 80},
         {{300, 150, Seen::green}, {380, 180, Seen::red}, {286, 150, Seen::black}, {300, 194, Seen::black}}},
        {"a smaller decoded picture", RecorderWebcamPosition::bottomRight, false, {80, 40},
         {{300, 150, Seen::red}, {380, 180, Seen::green}, {286, 150, Seen::black}, {300, 136, Seen::black}}},
        {"topLeft", RecorderWebcamPosition::topLeft, false, {160, 80},
         {{20, 20, Seen::red}, {100, 50, Seen::green}, {6, 20, Seen::black}, {20, 64, Seen::black},
          {300, 150, Seen::black}}},
        {"bottomLeft", RecorderWebcamPosition::bottomLeft, false, {160, 80},
         {{20, 150, Seen::red}, {100, 180, Seen::green}, {20, 136, Seen::black}, {114, 150, Seen::black}}},
        {"topRight mirrored", RecorderWebcamPosition::topRight, true, {160, 80},
         {{300, 20, Seen::green}, {380, 50, Seen::red}, {300, 64, Seen::black}}},
    };
    for (const Case& c : cases) {
        // A new frame for each case, since the overlay draws in place and an earlier case's
        // picture would otherwise show up under the black probes.
        QImage frame = blackFrame(QSize(400, 200));
        // The 80 × 40 picture is passed with the same 160 × 80 camera: the place comes from the
        // camera's natural size, and the decoded picture is stretched to fill it whatever its own
        // resolution.
        RecorderRenderCamera::overlay(frame, leftRedRightGreen(c.pictureSize), cameraOf(QSizeF(160, 80)),
                                      QRectF(0, 0, 400, 200), placed(c.position, 0.25, 0.05, c.mirror));
        for (const Probe& p : c.probes)
            EXPECT_EQ(seen(frame, p.x, p.row), p.expected) << c.name << " at " << p.x << "," << p.row;
    }
}

TEST(RecorderRenderCamera, RoundnessRoundsTheCornersUpToHalfTheShorterSide)
{
    // The overlay spans columns 290-390, rows 140-190 (50 high): a radius of
    // 25 at roundness 1 cuts each corner; square corners reach the edge.
    struct Case {
        double roundness;
        Seen corner;     // two pixels in from the top-left corner
        Seen nearCorner; // 6 pixels in diagonally: outside a radius of 25, inside one of 12.5
        Seen edgeMiddle; // the middle of the left edge
    };
    // The radius is half the shorter side times the roundness: 25 for 1, 12.5 for 0.5. Pixel
    // 296,146 has its centre 6.5 in from both edges. For radius 25 it lies 18.5 × 1.41 = 26.2 from
    // the arc's centre, so outside; for 12.5 it lies 6 × 1.41 = 8.5 away, so inside.
    const std::vector<Case> cases = {
        {0, Seen::red, Seen::red, Seen::red},
        {0.5, Seen::black, Seen::red, Seen::red},
        {1, Seen::black, Seen::black, Seen::red},
    };
    for (const Case& c : cases) {
        QImage frame = blackFrame(QSize(400, 200));
        RecorderRenderCamera::overlay(frame, leftRedRightGreen(QSize(160, 80)), cameraOf(QSizeF(160, 80)),
                                      QRectF(0, 0, 400, 200),
                                      placed(RecorderWebcamPosition::bottomRight, 0.25, 0.05, false, c.roundness));
        EXPECT_EQ(seen(frame, 291, 141), c.corner) << c.roundness;
        EXPECT_EQ(seen(frame, 296, 146), c.nearCorner) << c.roundness;
        // The left edge's middle stays red even at roundness 1, where the two arcs of 25 meet at
        // half of the 50-pixel height and just touch the edge there.
        EXPECT_EQ(seen(frame, 291, 165), c.edgeMiddle) << c.roundness;
    }
}

TEST(RecorderRenderCamera, AQuarterTurnedWebcamIsTallerThanWideAndUpright)
{
    // A 160 × 80 picture turned a quarter clockwise: its top (red) lands on
    // the right. The turn may or may not carry its own translation.
    const std::vector<QTransform> turns = {QTransform(0, 1, -1, 0, 80, 0), QTransform(0, 1, -1, 0, 0, 0)};
    for (const QTransform& turn : turns) {
        // The camera's size is the one after the turn, 80 × 160, whereas the picture handed to the
        // overlay below is still the unturned 160 × 80.
        const RecorderRenderCamera camera = cameraOf(QSizeF(80, 160), turn);
        const RecorderRenderOptions options = placed(RecorderWebcamPosition::bottomLeft, 0.25, 0);
        // 100 wide, 200 high in a 400 × 400 frame, from the bottom-left.
        EXPECT_EQ(RecorderRenderCamera::placement(camera, QRectF(0, 0, 400, 400), options), QRectF(0, 0, 100, 200));
        QImage frame = blackFrame(QSize(400, 400));
        RecorderRenderCamera::overlay(frame, topRedBottomGreen(QSize(160, 80)), camera, QRectF(0, 0, 400, 400), options);
        // The overlay fills columns 0-100 and rows 200-400, with the colours meeting at column 50.
        // Column 80 shows the picture's former top and column 20 its former bottom; row 190 and
        // column 120 lie just outside.
        EXPECT_EQ(seen(frame, 80, 300), Seen::red) << turn.dx();
        EXPECT_EQ(seen(frame, 20, 300), Seen::green) << turn.dx();
        EXPECT_EQ(seen(frame, 50, 190), Seen::black) << turn.dx();
        EXPECT_EQ(seen(frame, 120, 300), Seen::black) << turn.dx();
    }
}

TEST(RecorderRenderCamera, NothingDrawableLeavesTheFrameAsItWas)
{
    // Kept as the reference. The working frame begins as a shared copy of it, and QImage separates
    // the two on the first write, so painting the frame cannot alter what it is compared with.
    const QImage untouched = blackFrame(QSize(64, 32));
    const RecorderRenderOptions options = placed(RecorderWebcamPosition::bottomRight, 0.25, 0.05);
    QImage frame = untouched;
    RecorderRenderCamera::overlay(frame, QImage(), cameraOf(QSizeF(160, 80)), QRectF(0, 0, 64, 32), options);
    EXPECT_EQ(frame, untouched);
    // Here the picture is valid but the camera has no size, so there are no proportions to scale
    // by. This must leave the frame alone just as a null picture does.
    RecorderRenderCamera::overlay(frame, leftRedRightGreen(QSize(16, 8)), cameraOf(QSizeF(0, 0)), QRectF(0, 0, 64, 32),
                                  options);
    EXPECT_EQ(frame, untouched);
}

// --- The webcam pieces of a render.

namespace {

// What a track build needs to run: the reader that knows the declared files and the composition
// that receives the tracks. Each test or case makes its own, so track counts and load counts start
// afresh.
struct Webcam {
    MemoryMediaAssetReader reader;
    MediaComposition composition;

    // Names a webcam file without setting any segments, which is how the tests ask for the whole
    // file to run from time 0.
    RecorderRenderOptions withFile(const QUrl& url)
    {
        RecorderRenderOptions options;
        options.webcamURL = url;
        return options;
    }
};

} // namespace

TEST(VideoEditServiceCameraTracks, TheWholeWebcamFileRunsAsFarAsItAndTheTimelineReach)
{
    struct Case {
        double fileLength;
        double timeline;
        double end;
    };
    // The end is the smaller of the file's length and the timeline: 8 against 6 stops at 6, 4
    // against 6 stops at 4, and equal lengths keep 6.
    const std::vector<Case> cases = {{8, 6, 6}, {4, 6, 4}, {6, 6, 6}};
    for (const Case& c : cases) {
        Webcam w;
        const QUrl url = declare(w.reader, "webcam.mp4", videoFile(c.fileLength, QSize(1280, 720)));
        const auto cameras = VideoEditService::cameraTracks(w.withFile(url), c.timeline, w.composition, w.reader);
        ASSERT_EQ(cameras.size(), 1u) << c.fileLength;
        EXPECT_EQ(cameras[0].start, 0);
        EXPECT_DOUBLE_EQ(cameras[0].end, c.end) << c.fileLength;
        EXPECT_EQ(cameras[0].size, QSizeF(1280, 720));
        // The track ID is the link between the two results: the camera tells the compositor what
        // to draw and when, the composition track supplies the pictures. Their ranges must agree,
        // or the overlay would be expected at times without a picture.
        const MediaCompositionTrack* track = w.composition.compositionTrack(cameras[0].trackID);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->mediaType(), MediaType::video);
        EXPECT_EQ(track->timeRange(), span(0, c.end)) << c.fileLength;
    }
}

// Switching the webcam off wins over both ways of supplying one, so the options carry a file and a
// segment at the same time.
TEST(VideoEditServiceCameraTracks, ADisabledWebcamAddsNothing)
{
    Webcam w;
    const QUrl url = declare(w.reader, "webcam.mp4", videoFile(8));
    RecorderRenderOptions options = w.withFile(url);
    options.webcamSegments = {webcamPiece(url, 0, 2, 1)};
    options.webcamStyle.enabled = false;
    EXPECT_TRUE(VideoEditService::cameraTracks(options, 6, w.composition, w.reader).empty());
    EXPECT_TRUE(w.composition.compositionTracks().empty());
    // Zero loads means that the switch is looked at before the file is, so a disabled webcam costs
    // no reading and cannot fail on a bad file.
    EXPECT_EQ(w.reader.loadCount(), 0);
}

TEST(VideoEditServiceCameraTracks, ASegmentAtSpeedPlaysItsSourceRangeFasterAtItsPlace)
{
    Webcam w;
    const QUrl url = declare(w.reader, "webcam.mp4", videoFile(8));
    RecorderRenderOptions options;
    // The arguments after the file are source start, source end, place on the timeline and speed.
    // The first piece plays source 2-6 at double speed, so it lasts (6 - 2) / 2 = 2 seconds, from
    // 10 to 12; the second has no speed given, runs one second and starts exactly where the first
    // ends.
    options.webcamSegments = {webcamPiece(url, 2, 6, 10, 2), webcamPiece(url, 0, 1, 12)};
    const auto cameras = VideoEditService::cameraTracks(options, 14, w.composition, w.reader);
    ASSERT_EQ(cameras.size(), 2u);
    EXPECT_EQ(cameras[0].start, 10);
    EXPECT_EQ(cameras[0].end, 12);
    EXPECT_EQ(cameras[1].start, 12);
    EXPECT_EQ(cameras[1].end, 13);
    // Pieces sit on separate tracks, even when they come from the same file and merely touch.
    EXPECT_NE(cameras[0].trackID, cameras[1].trackID);

    const MediaCompositionTrack* track = w.composition.compositionTrack(cameras[0].trackID);
    ASSERT_NE(track, nullptr);
    // One second into the piece at double speed: 2 + (11 - 10) × 2 = 4 seconds in the source.
    // Second 9 lies before the piece, so the track has nothing to show there.
    const auto shown = track->sourceTime(seconds(11));
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->sourceTime, seconds(4));
    EXPECT_DOUBLE_EQ(shown->rate, 2);
    EXPECT_EQ(shown->targetRange, span(10, 12));
    EXPECT_FALSE(track->sourceTime(seconds(9)).has_value());
}

// Small rounding differences between a recorded length and the timeline must not reject a webcam,
// but a real gap must. The piece 2-6 at speed 2 ends at 12: a timeline of 11.9995 is 0.5 ms short
// and passes, while 11.99 is 10 ms short and fails.
TEST(VideoEditServiceCameraTracks, ASegmentMayRunAMillisecondPastItsFileOrTheTimeline)
{
    struct Case {
        const char* name;
        double sourceEnd;
        double timeline;
        Failure expected;
    };
    // Source 2...sourceEnd at speed 2 from 10 s of an 8-second file.
    const std::vector<Case> cases = {
        {"inside", 6, 12, none()},
        {"timeline short by half a millisecond", 6, 11.9995, none()},
        {"timeline short by a hundredth", 6, 11.99, renderError(RecorderRenderError::Kind::missingWebcam)},
        {"file short by half a millisecond", 8.0005, 13, none()},
        {"file short by two milliseconds", 8.002, 13, renderError(RecorderRenderError::Kind::missingWebcam)},
    };
    for (const Case& c : cases) {
        Webcam w;
        const QUrl url = declare(w.reader, "webcam.mp4", videoFile(8));
        RecorderRenderOptions options;
        options.webcamSegments = {webcamPiece(url, 2, c.sourceEnd, 10, 2)};
        // The returned cameras are dropped; the case is decided by the failure alone, with none()
        // standing for a build that went through.
        EXPECT_EQ(failureOf([&] { VideoEditService::cameraTracks(options, c.timeline, w.composition, w.reader); }),
                  c.expected)
            << c.name;
    }
}

TEST(VideoEditServiceCameraTracks, AWebcamThatCannotServeFailsWithItsSentence)
{
    struct Case {
        const char* name;
        // A function rather than a ready URL, because the file has to be declared in the reader
        // created for that case inside the loop.
        std::function<QUrl(MemoryMediaAssetReader&)> file;
        int trackLimit;
        Failure expected;
    };
    // Two families of failure are kept apart: a file that opens but cannot be used as a webcam, or
    // has no room in the composition, gives missingWebcam, whereas a file that is absent or
    // unreadable passes on the reader's own media error.
    const std::vector<Case> cases = {
        {"sound only", [](MemoryMediaAssetReader& r) { return declare(r, "sound.m4a", audioFile(8)); },
         MediaComposition::defaultTrackLimit, renderError(RecorderRenderError::Kind::missingWebcam)},
        {"a picture one pixel wide",
         [](MemoryMediaAssetReader& r) { return declare(r, "thin.mp4", videoFile(8, QSize(1, 180))); },
         MediaComposition::defaultTrackLimit, renderError(RecorderRenderError::Kind::missingWebcam)},
        {"the composition is full", [](MemoryMediaAssetReader& r) { return declare(r, "webcam.mp4", videoFile(8)); },
         0, renderError(RecorderRenderError::Kind::missingWebcam)},
        {"no such file", [](MemoryMediaAssetReader&) { return QUrl::fromLocalFile("/synthetic/gone.mp4"); },
         MediaComposition::defaultTrackLimit, mediaError(MediaAssetError::Kind::missing)},
        {"not media",
         [](MemoryMediaAssetReader& r) {
             r.addUnreadable("/synthetic/garbage.mp4");
             return QUrl::fromLocalFile("/synthetic/garbage.mp4");
         },
         MediaComposition::defaultTrackLimit, mediaError(MediaAssetError::Kind::unreadable)},
    };
    for (const Case& c : cases) {
        MemoryMediaAssetReader reader;
        // A limit of 0 leaves no room for even one track, which makes adding the webcam's track
        // fail although the file itself is good.
        MediaComposition composition(c.trackLimit);
        RecorderRenderOptions options;
        options.webcamSegments = {webcamPiece(c.file(reader), 0, 2, 0)};
        EXPECT_EQ(failureOf([&] { VideoEditService::cameraTracks(options, 6, composition, reader); }), c.expected)
            << c.name;
        // For the render errors the composition must also be left without tracks, so a rejected
        // webcam leaves no empty track behind. The media errors are compared by their kind alone.
        if (c.expected.render) {
            EXPECT_TRUE(composition.compositionTracks().empty()) << c.name;
        }
    }
    EXPECT_EQ(RecorderRenderException(RecorderRenderError::missingWebcam()).errorDescription(),
              "A webcam companion is missing or does not cover its timeline segment.");
}

// The callback is asked before each piece. The first question gets false and the first piece is
// added; the second gets true and the build ends with a cancellation. Hence two questions and one
// track, which stays in the composition.
TEST(VideoEditServiceCameraTracks, ACancelledBuildStopsBeforeTheNextPiece)
{
    Webcam w;
    const QUrl url = declare(w.reader, "webcam.mp4", videoFile(8));
    RecorderRenderOptions options;
    options.webcamSegments = {webcamPiece(url, 0, 1, 0), webcamPiece(url, 1, 2, 1)};
    int asked = 0;
    const auto cancelAfterFirst = [&] { return ++asked > 1; };
    EXPECT_EQ(failureOf([&] { VideoEditService::cameraTracks(options, 6, w.composition, w.reader, cancelAfterFirst); }),
              cancellation());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(w.composition.compositionTracks().size(), 1u);
}

TEST(VideoEditServiceCameraTracks, AQuarterTurnedWebcamGivesTheTurnedSize)
{
    Webcam w;
    // Maps the 1280 × 720 picture to x' = -y + 720, y' = x, so it covers 720 × 1280 from the
    // origin. The camera reports that turned size and keeps the transform for the overlay to
    // apply.
    const QTransform turn(0, 1, -1, 0, 720, 0);
    const QUrl url = declare(w.reader, "portrait.mp4", videoFile(8, QSize(1280, 720), turn));
    const auto cameras = VideoEditService::cameraTracks(w.withFile(url), 6, w.composition, w.reader);
    ASSERT_EQ(cameras.size(), 1u);
    EXPECT_EQ(cameras[0].size, QSizeF(720, 1280));
    EXPECT_EQ(cameras[0].transform, turn);
    // The options leave the webcam's size at its default, so no exact rectangle is expected; a 720
    // × 1280 camera is taller than wide at whatever width it gets.
    const QRectF place = RecorderRenderCamera::placement(cameras[0], QRectF(0, 0, 1920, 1080), w.withFile(url));
    EXPECT_GT(place.height(), place.width());
}

namespace {

// Pixels of every colour, the same ones every run.
QImage cameraNoise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // The fixed start value makes the sequence repeat from run to run. The multiplication is meant
    // to wrap, which is well defined for unsigned 32-bit numbers.
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        // Rows are fetched one by one because a QImage line may be padded; within a line, RGB32 is
        // one QRgb per pixel, which makes the cast valid.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // Takes the upper 24 bits as the colour, since the low bits of such a generator repeat
            // after few steps, and sets the alpha byte to opaque.
            line[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

} // namespace

// The webcam is smoothed into its rounded corner exactly as a brush of its
// picture, placed on the overlay and filled through the rounded outline,
// draws it: every pixel of the frame, the corners and soft edges too.
TEST(RecorderRenderCamera, LaysThePictureDownPixelForPixelAsItsBrushFillsIt)
{
    struct Case {
        const char* name;
        QSize frame;
        QSize picture;
        // The camera's natural size, separate from the decoded picture's: in the second case a 320
        // × 240 picture stands for a 640 × 480 camera.
        QSizeF natural;
        double size;
        double roundness;
        bool mirror;
    };
    // The sizes are chosen for different scalings. 0.22 of 1920 is 422.4, so the edges fall
    // between pixels and become soft; 0.3 gives 576 from 320 columns, an enlargement; 0.18 of 800
    // gives 144 from 640, less than a quarter.
    const std::vector<Case> cases = {
        {"a 640 × 480 webcam on a 1080p export", QSize(1920, 1080), QSize(640, 480), QSizeF(640, 480), 0.22, 0.5,
         false},
        {"drawn larger than its picture", QSize(1920, 1080), QSize(320, 240), QSizeF(640, 480), 0.3, 0.5, false},
        {"square corners", QSize(400, 200), QSize(160, 80), QSizeF(160, 80), 0.25, 0, false},
        {"a round webcam", QSize(400, 200), QSize(160, 80), QSizeF(160, 80), 0.25, 1, false},
        {"mirrored", QSize(1920, 1080), QSize(640, 480), QSizeF(640, 480), 0.22, 0.5, true},
        {"shrunk to under half its size", QSize(800, 450), QSize(640, 480), QSizeF(640, 480), 0.18, 0.5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = cameraNoise(c.picture);
        const RecorderRenderCamera camera = cameraOf(c.natural);
        const RecorderRenderOptions options =
            placed(RecorderWebcamPosition::bottomRight, c.size, 0.04, c.mirror, c.roundness);
        const QRectF bounds(QPointF(0, 0), QSizeF(c.frame));
        QImage frame = blackFrame(c.frame);
        RecorderRenderCamera::overlay(frame, picture, camera, bounds, options);

        // The brush: the picture scaled to the overlay's place (mirrored if
        // asked), filled through the rounded outline on the black frame.
        const QRectF place = RecorderRenderCamera::placement(camera, bounds, options);
        // Turns the lower-left placement into rows from the top. For the 400 × 200 frame the
        // overlay is 50 high with a margin of 8, so its top row is 200 - 8 - 50 = 142.
        const QRectF target(place.x(), bounds.height() - place.y() - place.height(), place.width(), place.height());
        // QTransform products apply from left to right, so the order matters: picture pixels to
        // natural size, then the mirror around the natural width, then the scale to the overlay's
        // place, then the move. Mirroring after the move would throw the picture to the other side
        // of the frame.
        QTransform mapping = QTransform::fromScale(c.natural.width() / picture.width(),
                                                   c.natural.height() / picture.height());
        if (c.mirror)
            mapping = mapping * QTransform(-1, 0, 0, 1, c.natural.width(), 0);
        mapping = mapping * QTransform::fromScale(place.width() / c.natural.width(), place.height() / c.natural.height())
                * QTransform::fromTranslate(target.x(), target.y());
        const double radius = std::min(place.width(), place.height()) * c.roundness * 0.5;
        QImage expected = blackFrame(c.frame);
        {
            QBrush brush(picture);
            brush.setTransform(mapping);
            QPainterPath mask;
            mask.addRoundedRect(target, radius, radius);
            // Lives in its own block so that painting has ended before the pixels are read below.
            QPainter painter(&expected);
            // Both hints matter for an exact match: the first softens the outline, the second
            // interpolates the picture's pixels where it is scaled. The pen is switched off
            // because a stroke would widen the shape.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setPen(Qt::NoPen);
            painter.setBrush(brush);
            painter.drawPath(mask);
        }
        // Counts the differing pixels but remembers just the first, so a failure prints one line
        // instead of thousands. With no difference, first stays at -1,-1; it is not read then,
        // because the message is evaluated on failure alone.
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                if (frame.pixel(x, y) != expected.pixel(x, y) && differing++ == 0)
                    first = QPoint(x, y);
        EXPECT_EQ(differing, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex
                                << frame.pixel(first) << " instead of " << expected.pixel(first);
    }
}
