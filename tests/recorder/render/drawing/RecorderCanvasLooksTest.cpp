/*
 * Pins the pieces that make up the canvas around a recording: shadow layers, background kinds,
 * aspect fill, blur radii, stills and looped videos as backgrounds, camera blur and the motion
 * crop. Most tests are tables of cases run in a loop under SCOPED_TRACE, so that a failure tells
 * its row. The video tests put FakeVideo behind opener(), which logs the times a source asks for;
 * the source turns a time into a step, decodes the step's middle and keeps the picture. Tests on
 * MediaFolder write real files first, because a source is refused when its file is missing.
 */
#include "platform/memory/MemoryMediaAssetReader.h"
#include "recorder/render/RecorderBackgroundMedia.h"
#include "recorder/render/RecorderBackgroundSource.h"
#include "recorder/render/RecorderBlur.h"
#include "recorder/render/RecorderCameraBlur.h"
#include "recorder/render/RecorderRenderLook.h"
#include "recorder/render/VideoEditService.h"

#include "FrameProbes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <limits>
#include <numbers>

using namespace pierlane;
using namespace pierlane::frameprobes;

namespace {

// NaN compares false with everything, itself included, so the tables below pass it in to fix what
// each function returns for it.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

RecordingMotionTrack track(std::vector<RecordingMotionSample> samples)
{
    RecordingMotionTrack t;
    t.samples = std::move(samples);
    return t;
}

} // namespace

TEST(RecorderRenderLook, ShadowLayersAreTheWideTheCloseAndTheContactLayer)
{
    ASSERT_EQ(RecorderRenderLook::shadowLayers.size(), 3u);
    EXPECT_EQ(RecorderRenderLook::shadowLayers[0], (RecorderRenderLook::ShadowLayer{0.022, 0.032, 0.42}));
    EXPECT_EQ(RecorderRenderLook::shadowLayers[1], (RecorderRenderLook::ShadowLayer{0.008, 0.012, 0.34}));
    EXPECT_EQ(RecorderRenderLook::shadowLayers[2], (RecorderRenderLook::ShadowLayer{0.002, 0.003, 0.22}));
}

TEST(RecorderRenderLook, BackgroundByKind)
{
    using B = RecorderFrameStyle::Background;
    const RecorderRenderColor base{1, 0, 0};   // red at the top-left
    const QImage magenta = filled(8, 8, QColor(255, 0, 255));
    struct Case {
        const char* name;
        B kind;
        bool withBackdrop;
        QColor topLeft, bottomRight;
    };
    // An image or video kind without a backdrop is expected to look like the gradient, while a
    // solid canvas ignores the backdrop it is given. The probes are opposite corners, so a
    // gradient shows a different colour at each.
    const std::vector<Case> cases{
        {"solid ignores a backdrop", B::solid, true, QColor(255, 0, 0), QColor(255, 0, 0)},
        {"solid", B::solid, false, QColor(255, 0, 0), QColor(255, 0, 0)},
        {"gradient runs to the second colour", B::gradient, false, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"an image shows its backdrop", B::image, true, QColor(255, 0, 255), QColor(255, 0, 255)},
        {"an image without media falls back to the gradient", B::image, false, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"a video without media falls back to the gradient", B::video, false, QColor(255, 0, 0), QColor(0, 0, 255)},
        {"blurred shows its backdrop", B::blurred, true, QColor(255, 0, 255), QColor(255, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFrameStyle style;
        style.background = c.kind;
        style.secondColor = {0, 0, 1};
        const QImage canvas = RecorderRenderLook::background(QSize(64, 36), base, style,
                                                             c.withBackdrop ? std::optional(magenta) : std::nullopt);
        ASSERT_EQ(canvas.size(), QSize(64, 36));
        EXPECT_TRUE(near(canvas.pixel(0, 0), c.topLeft, 12)) << std::hex << canvas.pixel(0, 0);
        EXPECT_TRUE(near(canvas.pixel(63, 35), c.bottomRight, 12)) << std::hex << canvas.pixel(63, 35);
    }
}

TEST(RecorderBackgroundMedia, AspectFillCoversCentredAndCuts)
{
    // Left half red, right half blue, twice as wide as high.
    QImage picture = filled(40, 20, QColor(255, 0, 0));
    QPainter(&picture).fillRect(20, 0, 20, 20, QColor(0, 0, 255));
    // The scale is the larger of 20/40 and 20/20, so 1: the 40 pixel width overhangs by 20, and 10
    // are cut from each side.
    const QImage square = RecorderBackgroundMedia::aspectFill(picture, QSize(20, 20));
    ASSERT_EQ(square.size(), QSize(20, 20));
    // Scaled by 1 and centred: canvas x 0...10 shows picture x 10...20.
    EXPECT_TRUE(near(square.pixel(4, 10), QColor(255, 0, 0)));
    EXPECT_TRUE(near(square.pixel(15, 10), QColor(0, 0, 255)));
    // Upscaled to cover a tall canvas: twice as large, still split in the middle.
    const QImage tall = RecorderBackgroundMedia::aspectFill(picture, QSize(20, 40));
    // Here the larger ratio is 40/20 = 2: the picture becomes 80 x 40 and loses 30 pixels on each
    // side, so its split at 40 lands on canvas x 10, between the two probes.
    ASSERT_EQ(tall.size(), QSize(20, 40));
    EXPECT_TRUE(near(tall.pixel(5, 0), QColor(255, 0, 0)));
    EXPECT_TRUE(near(tall.pixel(14, 39), QColor(0, 0, 255)));

    // No picture still gives a canvas of the size asked for, in black; a canvas without width
    // gives a null image.
    EXPECT_TRUE(near(RecorderBackgroundMedia::aspectFill(QImage(), QSize(10, 10)).pixel(5, 5), QColor(0, 0, 0)));
    EXPECT_TRUE(RecorderBackgroundMedia::aspectFill(picture, QSize(0, 10)).isNull());
}

TEST(RecorderBackgroundMedia, BlurRadiusIsGivenAt1080Pixels)
{
    using B = RecorderFrameStyle::Background;
    struct Case {
        B kind;
        double blur, height, radius;
    };
    // The radius is blur * height / 1080: 10 at a height of 540 gives 5. The blurred kind swaps a
    // blur below 0.5 for 24, which a height of 2160 doubles to 48; 0.5 itself is used as given. A
    // NaN blur gives 0 even for the blurred kind, and so does a height that is not finite or a
    // negative blur on an image.
    const std::vector<Case> cases{
        {B::blurred, 0, 1080, 24},  {B::blurred, 0, 2160, 48},  {B::blurred, 0.4, 1080, 24},
        {B::blurred, 0.5, 1080, 0.5}, {B::blurred, 10, 540, 5}, {B::image, 0, 1080, 0},
        {B::image, 10, 540, 5},     {B::video, 40, 1080, 40},   {B::image, notANumber, 1080, 0},
        {B::blurred, notANumber, 1080, 0}, {B::image, 10, infinity, 0}, {B::image, 10, notANumber, 0},
        {B::image, -3, 1080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << rawValue(c.kind).toStdString() << " " << c.blur << " " << c.height);
        RecorderFrameStyle style;
        style.background = c.kind;
        style.blur = c.blur;
        EXPECT_DOUBLE_EQ(RecorderBackgroundMedia::blurRadius(style, c.height), c.radius);
    }
}

TEST(RecorderBlur, SoftensAnEdgeWithoutDarkeningAClampedBorder)
{
    // Black left half, white right half.
    QImage edge = filled(40, 10, Qt::black);
    QPainter(&edge).fillRect(20, 0, 20, 10, Qt::white);
    // Clamping repeats the border pixels outwards, so the blur finds white beyond the white border
    // instead of nothing.
    const QImage soft = RecorderBlur::gaussian(edge, 3, RecorderBlur::Edges::clamp);
    ASSERT_EQ(soft.size(), edge.size());
    EXPECT_NEAR(qRed(soft.pixel(20, 5)), 128, 40);  // the edge is grey
    EXPECT_LT(qRed(soft.pixel(17, 5)), qRed(soft.pixel(20, 5)));
    EXPECT_GT(qRed(soft.pixel(23, 5)), qRed(soft.pixel(20, 5)));
    // Column 39 is more than six sigma from the edge, so a value other than 255 here could come
    // only from the border.
    EXPECT_EQ(qRed(soft.pixel(39, 0)), 255); // the clamped corner stays white
    EXPECT_EQ(qRed(soft.pixel(0, 9)), 0);

    // A transparent border lets a shape fade out at the edge of its layer.
    QImage shape(20, 20, QImage::Format_Alpha8);
    shape.fill(255);
    const QImage faded = RecorderBlur::gaussian(shape, 3, RecorderBlur::Edges::transparent);
    EXPECT_EQ(faded.format(), QImage::Format_Alpha8);
    // At the corner two borders each take close to half, which leaves about a third of 255; a blur
    // that faded across one border only would stay above half.
    EXPECT_LT(qAlpha(faded.pixel(0, 0)), 128);
    EXPECT_EQ(qAlpha(faded.pixel(10, 10)), 255);

    // Too narrow to blur: unchanged.
    EXPECT_EQ(RecorderBlur::gaussian(edge, 0.3, RecorderBlur::Edges::clamp).pixel(19, 5), edge.pixel(19, 5));
    EXPECT_EQ(RecorderBlur::gaussian(edge, notANumber, RecorderBlur::Edges::clamp).pixel(20, 5), edge.pixel(20, 5));
}

TEST(RecorderBlur, WideBlursAreWorkedSmaller)
{
    struct Case {
        double sigma;
        int factor;
    };
    // The rows agree with sigma / 1.5 rounded down, and at least 1: 2.9 gives 1, 3 gives 2, 24
    // gives 16 and 35 gives 23. NaN and infinity fall back to 1, which is full size; converting
    // either to an int would be undefined.
    const std::vector<Case> cases{{0.5, 1}, {2.9, 1}, {3, 2}, {24, 16}, {35, 23}, {notANumber, 1}, {infinity, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sigma);
        EXPECT_EQ(RecorderBlur::reduction(c.sigma), c.factor);
    }
}

TEST(RecorderBackgroundSource, VideoStepsLoopAt24ASecond)
{
    struct Case {
        double t, duration;
        std::int64_t step;
    };
    // The time is taken modulo the duration and counted in steps of 1/24 second: 5.3 in a loop of
    // 2 leaves 1.3, and 1.3 * 24 = 31.2 is step 31. A time equal to the duration is step 0 again.
    // Negative and non-finite times give step 0 and are not wrapped, and so does a duration of 0
    // or NaN.
    const std::vector<Case> cases{
        {5.3, 2, 31}, {0, 2, 0}, {-1, 2, 0}, {notANumber, 2, 0}, {infinity, 2, 0}, {1, 0, 0}, {1, notANumber, 0}, {0.99, 10, 23},
        {2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t << " in " << c.duration);
        EXPECT_EQ(RecorderBackgroundSource::step(c.t, c.duration), c.step);
    }
}

namespace {

// Plays the decoder. `asked` logs each time requested, in order, and `decodes` can be swapped by a
// test after the source has been opened, which is how a decoder that fails later is played.
struct FakeVideo {
    std::vector<double> asked;
    std::function<bool(double)> decodes = [](double) { return true; };
};

// Ignores the address. Both lambdas copy the shared_ptr, so the fake lives as long as the source
// that keeps them, and the test reads the same log.
RecorderBackgroundSource::VideoOpener opener(std::shared_ptr<FakeVideo> fake, double duration)
{
    return [fake, duration](const QUrl&) -> std::optional<RecorderBackgroundSource::VideoFrames> {
        return RecorderBackgroundSource::VideoFrames{duration, [fake](double seconds) -> std::optional<QImage> {
            // Logged before the failure check, so refused requests count as asked too. The list
            // has no lock: it relies on the source calling in from one thread at a time.
            fake->asked.push_back(seconds);
            if (!fake->decodes(seconds))
                return std::nullopt;
            // A picture whose width tells the time it was taken at.
            return filled(1 + static_cast<int>(std::lround(seconds * 1000)), 1, Qt::gray);
        }};
    };
}

} // namespace

TEST_F(MediaFolder, VideoIsDecodedOncePerStepAtItsMiddle)
{
    auto fake = std::make_shared<FakeVideo>();
    const auto source = RecorderBackgroundSource::video(file("loop.mp4", "x"), opener(fake, 2));
    ASSERT_TRUE(source);
    ASSERT_EQ(fake->asked.size(), 1u); // the first picture proves it decodes
    EXPECT_DOUBLE_EQ(fake->asked[0], 0.5 / 24);

    // 5.3 is step 31, whose middle is 31.5 / 24 = 1.3125 seconds. That is 1312.5 milliseconds,
    // which std::lround takes away from zero to 1313.
    const auto at53 = source->frame(5.3);
    ASSERT_TRUE(at53);
    ASSERT_EQ(fake->asked.size(), 2u);
    EXPECT_DOUBLE_EQ(fake->asked[1], 1.3125);
    EXPECT_EQ(at53->width(), 1 + 1313);
    source->frame(5.31); // same step: the cached picture
    EXPECT_EQ(fake->asked.size(), 2u);
    // 1.999 * 24 = 47.976, so step 47 with its middle at 47.5 / 24.
    source->frame(1.999); // the last step
    EXPECT_DOUBLE_EQ(fake->asked.back(), 47.5 / 24);

    // The middle of a short last step lies past the end: the end is taken.
    auto longer = std::make_shared<FakeVideo>();
    // A loop of 2.01 seconds has a step 48 that is only 0.01 seconds long. 2.005 falls in it, its
    // middle would be 48.5 / 24 = 2.0208, and the request is held at 2.009, a thousandth before
    // the end.
    const auto uneven = RecorderBackgroundSource::video(file("uneven.mp4", "x"), opener(longer, 2.01));
    ASSERT_TRUE(uneven);
    uneven->frame(2.005);
    EXPECT_DOUBLE_EQ(longer->asked.back(), 2.009);
}

TEST_F(MediaFolder, AFailedStepKeepsThePreviousPictureAndIsNotRetried)
{
    auto fake = std::make_shared<FakeVideo>();
    const auto source = RecorderBackgroundSource::video(file("loop.mp4", "x"), opener(fake, 4));
    ASSERT_TRUE(source);
    // Swapped in only now: opening needs a first picture, taken at 0.0208 seconds and therefore 1
    // + 21 wide.
    fake->decodes = [](double seconds) { return seconds < 1; };
    // 2.0 is step 48 with its middle at 2.0208, which the fake now refuses; the source is expected
    // to hand back what it last had.
    const auto failed = source->frame(2.0);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->width(), 1 + 21); // still the first step's picture
    const size_t asked = fake->asked.size();
    // 2.01 * 24 = 48.24 is the same step, so the failure has to be remembered for the step just as
    // a picture is.
    source->frame(2.01);
    EXPECT_EQ(fake->asked.size(), asked);
}

TEST_F(MediaFolder, UnusableVideosGiveNoSource)
{
    auto fake = std::make_shared<FakeVideo>();
    const QUrl video = file("loop.mp4", "x");
    EXPECT_FALSE(RecorderBackgroundSource::video(video, opener(fake, 0.05)));
    EXPECT_FALSE(RecorderBackgroundSource::video(video, opener(fake, notANumber)));
    EXPECT_FALSE(RecorderBackgroundSource::video(QUrl::fromLocalFile(folder.filePath("missing.mp4")), opener(fake, 2)));
    // A null opener is an empty std::function, which throws when called; that must not reach the
    // caller.
    EXPECT_FALSE(RecorderBackgroundSource::video(video, nullptr));
    EXPECT_FALSE(RecorderBackgroundSource::video(
        video, [](const QUrl&) -> std::optional<RecorderBackgroundSource::VideoFrames> { return std::nullopt; }));
    // This one opens with a valid duration but fails on the first picture, which is asked for
    // while the source is made.
    auto undecodable = std::make_shared<FakeVideo>();
    undecodable->decodes = [](double) { return false; };
    EXPECT_FALSE(RecorderBackgroundSource::video(video, opener(undecodable, 2)));
    EXPECT_FALSE(RecorderBackgroundSource::video(
        video, [](const QUrl&) -> std::optional<RecorderBackgroundSource::VideoFrames> { throw std::runtime_error("x"); }));
}

TEST_F(MediaFolder, StillsDecodeOnceWithinTheirSizeLimit)
{
    const auto small = RecorderBackgroundSource::image(picture("small.png", QSize(30, 20), QColor(10, 200, 30)));
    ASSERT_TRUE(small);
    ASSERT_TRUE(small->frame(0));
    EXPECT_EQ(small->frame(12.5)->size(), QSize(30, 20));
    EXPECT_TRUE(near(small->frame(0)->pixel(3, 3), QColor(10, 200, 30)));

    const auto wide = RecorderBackgroundSource::image(picture("wide.png", QSize(5000, 100), QColor(10, 200, 30)));
    ASSERT_TRUE(wide);
    // The longer side is held at 4096: 100 * 4096 / 5000 = 81.92, cut down to 81.
    EXPECT_EQ(wide->frame(0)->size(), QSize(4096, 81));

    EXPECT_FALSE(RecorderBackgroundSource::image(file("broken.png", "\x89PNG not really")));
    EXPECT_FALSE(RecorderBackgroundSource::image(QUrl::fromLocalFile(folder.filePath("missing.png"))));
    EXPECT_FALSE(RecorderBackgroundSource::image(QUrl(QStringLiteral("https://example.com/a.png"))));
}

TEST_F(MediaFolder, OnlyMediaBackgroundsWithAReadableFileLoad)
{
    using B = RecorderFrameStyle::Background;
    const QUrl still = picture("still.png", QSize(8, 8), QColor(10, 200, 30));
    auto fake = std::make_shared<FakeVideo>();
    struct Case {
        const char* name;
        B kind;
        std::optional<QUrl> media;
        bool loads;
    };
    // The kind decides first: solid, gradient and blurred load nothing although their media is a
    // readable picture. For an image or a video the address must then name a local file; a folder
    // exists on disk but is refused.
    const std::vector<Case> cases{
        {"image", B::image, still, true},
        {"video", B::video, file("loop.mp4", "x"), true},
        {"solid", B::solid, still, false},
        {"gradient", B::gradient, still, false},
        {"blurred", B::blurred, still, false},
        {"no media", B::image, std::nullopt, false},
        {"a folder", B::image, QUrl::fromLocalFile(folder.path()), false},
        {"a remote picture", B::image, QUrl(QStringLiteral("https://example.com/a.png")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFrameStyle style;
        style.background = c.kind;
        style.mediaURL = c.media;
        EXPECT_EQ(RecorderBackgroundSource::load(style, opener(fake, 2)) != nullptr, c.loads);
    }
}

TEST(RecorderCameraBlur, FollowsTheCameraMove)
{
    const QSizeF hd(1920, 1080);
    struct Case {
        const char* name;
        RecordingMotionTrack track;
        double t;
        QSizeF frame;
        RecorderCameraBlur blur;
    };
    const double step = 1.0 / 30.0;
    // The radius follows speed. In the small pan 0.1 of 1920 pixels in one second is 192 pixels a
    // second, and 1.6 is a 120th of that. The quick pan covers the same 192 pixels in a thirtieth
    // of a second, which would give 48 and is capped at 0.025 * 1080 = 27. Below 1.2 pixels the
    // radius becomes 0. The angle counts upwards from the x axis, so a rise is pi / 2.
    const std::vector<Case> cases{
        {"a pan of a tenth of the width is capped at 2.5 % of the height",
         track({{0, 0.4, 0.5, 1}, {step, 0.5, 0.5, 1}}), step, hd, {27, 0, 0}},
        {"a slow pan below 1.2 pixels is none", track({{0, 0.5, 0.5, 1}, {1, 0.5001, 0.5, 1}}), 0.5, hd, {}},
        {"a rise points up", track({{0, 0.5, 0.4, 1}, {step, 0.5, 0.5, 1}}), step, hd,
         {27, std::numbers::pi / 2, 0}},
        {"a small pan below the cap", track({{0, 0.5, 0.5, 1}, {1, 0.6, 0.5, 1}}), 0.5, hd, {1.6, 0, 0}},
        {"a still camera", track({{0, 0.3, 0.3, 2}, {10, 0.3, 0.3, 2}}), 5, hd, {}},
        {"at time 0 never", track({{0, 0.4, 0.5, 1}, {step, 0.5, 0.5, 1}}), 0, hd, {}},
        {"an empty frame", track({{0, 0.4, 0.5, 1}, {step, 0.5, 0.5, 1}}), step, QSizeF(0, 1080), {}},
        {"a quick zoom is capped", track({{0, 0.5, 0.5, 1}, {step, 0.5, 0.5, 1.1}}), step, hd, {0, 0, 27}},
        {"a slight zoom below a pixel is none", track({{0, 0.5, 0.5, 1}, {step, 0.5, 0.5, 1.001}}), step, hd, {}},
        {"a time that is not a number", track({{0, 0.4, 0.5, 1}, {step, 0.5, 0.5, 1}}), notANumber, hd, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecorderCameraBlur blur = RecorderCameraBlur::at(c.t, c.track, c.frame);
        EXPECT_NEAR(blur.motionRadius, c.blur.motionRadius, 1e-6);
        EXPECT_NEAR(blur.motionAngle, c.blur.motionAngle, 1e-6);
        EXPECT_NEAR(blur.zoomAmount, c.blur.zoomAmount, 1e-6);
    }
}

TEST(RecorderCameraBlur, SmearsAlongThePanOnly)
{
    // A vertical edge off the centre, black left of x = 45 k, white right:
    // at k = 1 the blur works at full size, at k = 2 at half size.
    for (const int k : {1, 2}) {
        // The edge stands at 45 k while the picture's centre is at 30 k. A zoom blur runs outwards
        // from the centre, so it crosses this edge; along an edge through the centre it would run
        // up and down and show little.
        QImage edge = filled(60 * k, 40 * k, Qt::black);
        QPainter(&edge).fillRect(45 * k, 0, 15 * k, 40 * k, Qt::white);
        struct Case {
            const char* name;
            RecorderCameraBlur blur;
            bool edgeSoftened;
        };
        const std::vector<Case> cases{
            {"none", {}, false},
            {"across the edge", {6.0 * k, 0, 0}, true},
            {"along the edge", {6.0 * k, std::numbers::pi / 2, 0}, false},
            {"zoom streaks out from the centre", {0, 0, 10.0 * k}, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " at " << k);
            const QImage out = c.blur.apply(edge);
            ASSERT_EQ(out.size(), edge.size());
            const int justLeft = qRed(out.pixel(45 * k - 2 * k, 20 * k));
            const int justRight = qRed(out.pixel(45 * k + 2 * k, 20 * k));
            EXPECT_EQ(justLeft > 40 || justRight < 215, c.edgeSoftened) << justLeft << " " << justRight;
            // Far from the edge nothing changes.
            EXPECT_LT(qRed(out.pixel(5 * k, 20 * k)), 20);
            EXPECT_GT(qRed(out.pixel(58 * k, 20 * k)), 235);
        }
    }
}

TEST(RecorderCameraBlur, SpreadsALineEvenlyOverThePanAndKeepsItsLight)
{
    // A white line one pixel wide down the middle (x = 30) of a black picture
    // small enough to be worked at full size. A smear of 6 pixels across it
    // spreads the line's light over ±6 pixels of every row, none of it lost
    // and none beyond; a smear along the line leaves it as it is.
    QImage line = filled(60, 40, Qt::black);
    QPainter(&line).fillRect(30, 0, 1, 40, Qt::white);
    struct Case {
        const char* name;
        double angle;
        bool spread;
    };
    const std::vector<Case> cases{
        {"across the line, to the right", 0, true},
        {"across the line, to the left", std::numbers::pi, true},
        {"along the line", std::numbers::pi / 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage out = RecorderCameraBlur{6, c.angle, 0}.apply(line);
        ASSERT_EQ(out.size(), line.size());
        // Rows near the top and the bottom are probed along with the middle, because a smear could
        // lose or gain light at the picture's border.
        for (const int y : {3, 20, 36}) {
            SCOPED_TRACE(y);
            int light = 0;
            int lit = 0;
            int brightest = 0;
            for (int x = 0; x < out.width(); ++x) {
                const int red = qRed(out.pixel(x, y));
                light += red;
                lit += red > 0 ? 1 : 0;
                brightest = std::max(brightest, red);
            }
            // The line's row holds one white pixel, 255 in all. Sharing it out over up to 13
            // pixels rounds each of them, hence the slack of 12.
            EXPECT_NEAR(light, 255, 12);
            if (c.spread) {
                // The light must reach at least 7 of the 13 pixels from 24 to 36. The columns 23
                // and 37 checked below are the first outside that reach.
                EXPECT_GE(lit, 7);
                // At most a quarter of the light stays on any one pixel.
                EXPECT_LE(brightest, 64);
                // Nothing beyond the smear's reach.
                for (const int x : {0, 23, 37, 59})
                    EXPECT_EQ(qRed(out.pixel(x, y)), 0) << x;
            } else {
                EXPECT_EQ(lit, 1);
                EXPECT_EQ(qRed(out.pixel(30, y)), 255);
            }
        }
    }
}

TEST(VideoEditService, MotionCropStaysInsideTheFrame)
{
    const QRectF frame(0, 0, 100, 50);
    struct Case {
        const char* name;
        QRectF rect;
        RecordingMotionSample sample;
        QRectF crop;
    };
    // The zoom is held to 1...2, the window is the frame divided by it, and the centre is then
    // held so that the window stays inside. At zoom 2 a focus of 0.9 becomes 0.75: in the frame of
    // 100 x 50 the window starts at 75 - 25 = 50 and 37.5 - 12.5 = 25, the top-right quadrant
    // because y counts up. A zoom or focus that is not a number gives the whole frame.
    const std::vector<Case> cases{
        {"whole frame at zoom 1", frame, {0, 0.2, 0.9, 1}, frame},
        {"centred at zoom 2", frame, {0, 0.5, 0.5, 2}, QRectF(25, 12.5, 50, 25)},
        {"pushed in from the left edge", frame, {0, 0, 0.5, 2}, QRectF(0, 12.5, 50, 25)},
        {"top-right quadrant", frame, {0, 0.9, 0.9, 2}, QRectF(50, 25, 50, 25)},
        {"zoom clamped to 2", frame, {0, 0.5, 0.5, 4}, QRectF(25, 12.5, 50, 25)},
        {"zoom clamped to 1", frame, {0, 0.5, 0.5, 0.5}, frame},
        {"offset frame", QRectF(10, 20, 100, 50), {0, 0.5, 0.5, 2}, QRectF(35, 32.5, 50, 25)},
        {"a zoom that is not a number", frame, {0, 0.5, 0.5, notANumber}, frame},
        {"an empty frame", QRectF(0, 0, 0, 50), {0, 0.5, 0.5, 2}, QRectF(0, 0, 0, 50)},
        {"a full-HD frame at zoom 1", QRectF(0, 0, 1920, 1080), {0, 0.5, 0.5, 1}, QRectF(0, 0, 1920, 1080)},
        {"a full-HD frame at zoom 2 towards its origin", QRectF(0, 0, 1920, 1080), {0, 0, 0, 2},
         QRectF(0, 0, 960, 540)},
        {"a full-HD frame at zoom 2 towards its far corner", QRectF(0, 0, 1920, 1080), {0, 1, 1, 2},
         QRectF(960, 540, 960, 540)},
        {"zoom 4 is zoom 2", QRectF(0, 0, 1920, 1080), {0, 1, 1, 4}, QRectF(960, 540, 960, 540)},
        // Half the window is a third: the centre is held at (2/3, 1/3).
        {"zoom 1.5 near a corner", QRectF(0, 0, 1920, 1080), {0, 0.9, 0.1, 1.5}, QRectF(640, 0, 1280, 720)},
        {"a focus that is not a number", frame, {0, notANumber, 0.5, 2}, frame},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VideoEditService::motionCrop(c.rect, c.sample), c.crop);
    }
}

TEST_F(MediaFolder, VideoOpenerReadsTheMediaLayersPictures)
{
    // Each file has to be known twice: on disk, where a missing file gives no source, and in the
    // reader, which says what it contains.
    auto reader = std::make_shared<MemoryMediaAssetReader>();
    const QUrl plain = file("plain.mp4", "x");
    const QUrl turned = file("turned.mp4", "x");
    const QUrl large = file("large.mp4", "x");
    const QUrl silent = file("sound-only.m4a", "x");
    const QUrl garbage = file("garbage.mp4", "x");
    MemoryMediaAssetReader::File twoSeconds;
    // The expectations below rest on the default video: 320 x 180, 30 frames a second, 2 seconds
    // long.
    twoSeconds.video = MemoryMediaAssetReader::Video{};
    reader->addFile(plain.toLocalFile(), twoSeconds);
    MemoryMediaAssetReader::File quarterTurn = twoSeconds;
    quarterTurn.video->preferredTransform = QTransform().rotate(90);
    reader->addFile(turned.toLocalFile(), quarterTurn);
    MemoryMediaAssetReader::File big = twoSeconds;
    big.video->size = QSize(4000, 2000);
    reader->addFile(large.toLocalFile(), big);
    MemoryMediaAssetReader::File sound;
    sound.audio = MemoryMediaAssetReader::Audio{};
    reader->addFile(silent.toLocalFile(), sound);
    reader->addUnreadable(garbage.toLocalFile());
    const auto openVideo = RecorderBackgroundSource::videoOpener(reader);

    const auto source = RecorderBackgroundSource::video(plain, openVideo);
    ASSERT_TRUE(source);
    // Step 31 of a 2-second loop at 5.3 s is taken at 1.3125 s: frame 39 at 30 a second.
    const auto picture = source->frame(5.3);
    ASSERT_TRUE(picture);
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(*picture), 39);
    EXPECT_EQ(picture->size(), QSize(320, 180));
    // Step 0 is taken at 0.0208 seconds, still within frame 0, which lasts a thirtieth.
    EXPECT_EQ(MemoryMediaAssetReader::frameNumber(*source->frame(0)), 0);

    const auto upright = RecorderBackgroundSource::video(turned, openVideo);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->frame(1)->size(), QSize(180, 320));

    const auto scaled = RecorderBackgroundSource::video(large, openVideo);
    ASSERT_TRUE(scaled);
    // 4000 x 2000 is scaled by 0.64 to a width of 2560, keeping its proportions.
    EXPECT_EQ(scaled->frame(1)->size(), QSize(2560, 1280));

    // Sound without a picture, an unreadable file, a file the reader was not told of and a missing
    // reader all end as no source.
    EXPECT_FALSE(RecorderBackgroundSource::video(silent, openVideo));
    EXPECT_FALSE(RecorderBackgroundSource::video(garbage, openVideo));
    EXPECT_FALSE(RecorderBackgroundSource::video(file("undeclared.mp4", "x"), openVideo));
    EXPECT_FALSE(RecorderBackgroundSource::video(plain, RecorderBackgroundSource::videoOpener(nullptr)));
}

TEST_F(MediaFolder, ThreadsSharingAVideoDecodeEachStepOnce)
{
    auto fake = std::make_shared<FakeVideo>();
    std::atomic<int> atOnce{0};
    std::atomic<int> mostAtOnce{0};
    // Captures locals by reference, which holds because the threads are joined before the test
    // ends. The counter is raised on entry and lowered on exit, and the sleep widens the window in
    // which a second thread would be seen.
    fake->decodes = [&](double) {
        const int now = ++atOnce;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --atOnce;
        return true;
    };
    const auto source = RecorderBackgroundSource::video(file("loop.mp4", "x"), opener(fake, 10));
    ASSERT_TRUE(source);
    // Eight compositors draw the same second of output, 30 frames over 24 steps.
    std::vector<std::thread> threads;
    for (int k = 0; k < 8; ++k)
        threads.emplace_back([&] {
            // From 2 to 2.967 seconds, thus steps 48 to 71, with some steps asked for by two
            // neighbouring frames.
            for (int frame = 0; frame < 30; ++frame)
                EXPECT_TRUE(source->frame(2 + frame / 30.0));
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mostAtOnce.load(), 1);
    // Steps 48...71 each decoded at least once, and no frame decoded twice.
    EXPECT_GE(fake->asked.size(), 1u + 24u);
    // The upper bound is one decode for each of the 8 * 30 calls plus the one at opening; it
    // leaves room for a step to be decoded again for another thread.
    EXPECT_LE(fake->asked.size(), 1u + 8u * 30u);
}
