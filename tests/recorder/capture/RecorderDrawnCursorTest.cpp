/*
 * Checks the drawn arrow by probing single pixels, first in the arrow image alone and then
 * composited onto a gray frame. The arrow is laid out in drawing units, 20 to its height, measured
 * right and down from the tip, and the image keeps the tip at its centre so that scale and angle
 * act about that point. Composite derives height, dip and turn from the frame width, the samples
 * around the time and the settings, so each expected pixel is a unit position multiplied out.
 * Where there is no pointer to draw, the frame must come back as it was.
 */
#include "recorder/capture/RecorderDrawnCursor.h"

#include <gtest/gtest.h>

#include <QColor>

#include <functional>
#include <limits>
#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The threshold leaves room for slight rounding in the drawing but not for pixels blended with the
// outline, the shadow or the gray frame.
bool isWhite(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) > 240 && qGreen(pixel) > 240 && qBlue(pixel) > 240;
}

// Gray at 128 fails isWhite, so a white pixel after compositing can only come from the arrow.
QImage grayFrame(int width, int height)
{
    QImage frame(width, height, QImage::Format_RGB32);
    frame.fill(QColor(128, 128, 128));
    return frame;
}

RecorderCursorSample drawnSample(double time, double x, double y, bool visible = true, bool clicked = false)
{
    return RecorderCursorSample{time, x, y, visible, false, clicked};
}

} // namespace

TEST(RecorderDrawnCursor, ArrowImageSideFollowsTheHeight)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double height, scale, angle;
        std::optional<int> side;
    };
    // The sides follow from ceil(2.4 × height), accepted from 5 to 1024. A height of 1.6 gives
    // 3.84, so 4, and is refused; 426.6 gives 1023.84, so 1024, and still fits; 427 gives 1024.8,
    // so 1025, and is refused.
    const std::vector<Case> cases{
        {26, 1, 0, 63},     // ceil(62.4)
        {156, 1, 0, 375},   // size 3 on a 3840-wide take
        {10, 1, 0, 24},
        {100, 0.5, 0.3, 240}, // scale and angle leave the side alone
        {2, 1, 0, 5},       // the smallest
        {1.6, 1, 0, std::nullopt},
        {426.6, 1, 0, 1024}, // the largest
        {427, 1, 0, std::nullopt},
        {0, 1, 0, std::nullopt},
        {-5, 1, 0, std::nullopt},
        {nan, 1, 0, std::nullopt},
        {infinity, 1, 0, std::nullopt},
        {26, nan, 0, std::nullopt},
        {26, infinity, 0, std::nullopt},
        {26, 1, nan, std::nullopt},
        {26, 1, -infinity, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.scale << " " << c.angle);
        const std::optional<QImage> image = RecorderDrawnCursor::arrow(c.height, c.scale, c.angle);
        // Once this has passed, an expected side means there is an image, so the dereferences
        // below hold.
        ASSERT_EQ(image.has_value(), c.side.has_value());
        if (c.side) {
            EXPECT_EQ(image->width(), *c.side);
            EXPECT_EQ(image->height(), *c.side);
            EXPECT_TRUE(image->hasAlphaChannel());
        }
    }
}

TEST(RecorderDrawnCursor, ArrowHangsFromItsTipAtTheCentre)
{
    // 100 pixels high: 5 pixels a drawing unit, tip at (120, 120).
    const std::optional<QImage> image = RecorderDrawnCursor::arrow(100, 1, 0);
    ASSERT_TRUE(image);
    struct Case {
        const char* name;
        QPoint pixel;
        std::function<bool(QRgb)> expected;
    };
    // A unit (u, v) lies at pixel (120 + 5u, 120 + 5v), so unit (2, 8) is (130, 160). The outline
    // probe at x 119 is a fifth of a unit left of the straight edge. The shadow probe is unit (7,
    // 21), which is below the arrow itself, and its alpha limit of 97 is 0.38 × 255 rounded up.
    const std::vector<Case> cases{
        {"body, unit (2, 8)", QPoint(130, 160), isWhite},
        {"body, unit (8, 10)", QPoint(160, 170), isWhite},
        {"tail, unit (7.5, 18)", QPoint(157, 210), isWhite},
        {"above and left of the tip is clear", QPoint(105, 105), [](QRgb p) { return qAlpha(p) == 0; }},
        {"right of the tip is clear", QPoint(200, 110), [](QRgb p) { return qAlpha(p) == 0; }},
        {"the left edge is outlined dark",
         QPoint(119, 160), [](QRgb p) { return qAlpha(p) > 200 && qRed(p) < 60; }},
        // Below the tail, moved down by 1.2 units: black at most 0.38.
        {"the shadow falls below the tail", QPoint(155, 225),
         [](QRgb p) { return qAlpha(p) > 5 && qAlpha(p) <= 97 && qRed(p) == 0 && qGreen(p) == 0; }},
        {"no shadow above the tip", QPoint(120, 100), [](QRgb p) { return qAlpha(p) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRgb pixel = image->pixel(c.pixel);
        EXPECT_TRUE(c.expected(pixel)) << std::hex << pixel;
    }
}

TEST(RecorderDrawnCursor, ScaleShrinksTheArrowAboutItsTip)
{
    // The image stays 240 pixels a side with the tip at (120, 120), but a unit is now 2.5 pixels,
    // so unit (2, 8) moves to (125, 140).
    const std::optional<QImage> half = RecorderDrawnCursor::arrow(100, 0.5, 0);
    ASSERT_TRUE(half);
    EXPECT_TRUE(isWhite(half->pixel(125, 140)));   // unit (2, 8) at half size
    EXPECT_FALSE(isWhite(half->pixel(160, 170)));  // unit (8, 10) at full size is outside now
}

TEST(RecorderDrawnCursor, NegativeAngleTurnsTheArrowClockwise)
{
    // Unit (1, 10) turned clockwise on screen by 0.35 radians lies at
    // about (−2.49, 9.74): left of the upright arrow's left edge.
    const std::optional<QImage> turned = RecorderDrawnCursor::arrow(100, 1, -0.35);
    const std::optional<QImage> upright = RecorderDrawnCursor::arrow(100, 1, 0);
    const std::optional<QImage> otherWay = RecorderDrawnCursor::arrow(100, 1, 0.35);
    ASSERT_TRUE(turned && upright && otherWay);
    // The turned point times 5 pixels a unit is about (−12.4, 48.7) from the tip, which falls in
    // pixel (107, 168). Probing the upright arrow and the opposite angle as well catches a swapped
    // sign.
    const QPoint pixel(107, 168);
    EXPECT_TRUE(isWhite(turned->pixel(pixel)));
    EXPECT_FALSE(isWhite(upright->pixel(pixel)));
    EXPECT_FALSE(isWhite(otherWay->pixel(pixel)));
}

TEST(RecorderDrawnCursor, CompositeDrawsTheArrowWhereThePointerWas)
{
    // Both enabled and drawnCursor are off by default, and the rows below still expect an arrow,
    // so composite draws whatever these switches say and the choice to call it lies with the
    // caller.
    const RecorderCursorSettings defaults;
    auto look = [&](const std::function<void(RecorderCursorSettings&)>& change) {
        RecorderCursorSettings s = defaults;
        change(s);
        return s;
    };
    const auto size3 = look([](auto& s) { s.size = 3; });
    // Rightwards at 1.6 frame widths a second around t = 0.25, centred then.
    const std::vector<RecorderCursorSample> movingRight{drawnSample(0, 0.1, 0.5), drawnSample(0.5, 0.9, 0.5)};
    const std::vector<RecorderCursorSample> movingLeft{drawnSample(0, 0.9, 0.5), drawnSample(0.5, 0.1, 0.5)};
    // The pointer stands still, so only the click at 1 s can change the arrow between 0.9 and 1.09
    // s.
    const std::vector<RecorderCursorSample> clickAtOne{drawnSample(0, 0.5, 0.5), drawnSample(1.0, 0.5, 0.5, true, true)};
    // One sample at 0 is enough for a draw at 1 s: after the last sample the pointer stays where
    // it was.
    const std::vector<RecorderCursorSample> still{drawnSample(0, 0.5, 0.5)};

    struct Case {
        const char* name;
        QSize frame;
        std::vector<RecorderCursorSample> samples;
        double t;
        RecorderCursorSettings settings;
        QPoint pixel;
        bool white;
    };
    // The height is 26 × size × frame width / 1920, but at least 10: 26 × 3 × 2 = 156 on the
    // widest frame, while 26 × 0.5 × 0.25 = 3.25 is raised to 10 on the narrowest. For the first
    // row the tip is at (960, 1080 × 0.75 = 810), and the probe 3 right and 11 down is near unit
    // (2.3, 8.5). Rows come in pairs where one setting or time differs, so that a white pixel
    // proves the effect and not just an arrow.
    const std::vector<Case> cases{
        // 26 high at size 1 on 1920: 1.3 pixels a unit; y counts up from the bottom.
        {"tip on the spot, y from the bottom", {1920, 1080}, {drawnSample(0, 0.5, 0.25)}, 1, defaults, {963, 821}, true},
        {"nothing at the unflipped spot", {1920, 1080}, {drawnSample(0, 0.5, 0.25)}, 1, defaults, {963, 281}, false},
        // Size 3 on 3840: 156 high, 7.8 pixels a unit; unit (7.5, 18).
        {"size 3 on a 3840-wide take", {3840, 2160}, still, 1, size3, {1920 + 58, 1080 + 140}, true},
        {"size 1 on a 3840-wide take is smaller", {3840, 2160}, still, 1, defaults, {1920 + 58, 1080 + 140}, false},
        // Held at 10 high on 480 at size 0.5: unit (2..4, 10..12).
        {"held at ten pixels", {480, 270}, still, 1, look([](auto& s) { s.size = 0.5; }), {241, 140}, true},
        // Size 3 on 1920: 78 high, 3.9 pixels a unit; unit (8, 10).
        {"unit (8, 10) without a click", {1920, 1080}, clickAtOne, 0.9, size3, {991, 579}, true},
        {"the click's dip shrinks it", {1920, 1080}, clickAtOne, 1.09, size3, {991, 579}, false},
        {"no dip without the bounce", {1920, 1080}, clickAtOne, 1.09, look([](auto& s) {
             s.size = 3;
             s.clickBounce = false;
         }), {991, 579}, true},
        // Turned by 0.35 radians: unit (1, 10) at about (−2.49, 9.74).
        {"sways clockwise moving right", {1920, 1080}, movingRight, 0.25, look([](auto& s) {
             s.size = 3;
             s.sway = true;
             s.swayStrength = 1;
         }), {950, 578}, true},
        {"no sway when off", {1920, 1080}, movingRight, 0.25, size3, {950, 578}, false},
        {"sways the other way moving left", {1920, 1080}, movingLeft, 0.25, look([](auto& s) {
             s.size = 3;
             s.sway = true;
             s.swayStrength = 1;
         }), {950, 578}, false},
        {"opacity leaves the arrow opaque", {1920, 1080}, still, 1, look([](auto& s) {
             s.size = 3;
             s.opacity = 0;
         }), {991, 579}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage frame = grayFrame(c.frame.width(), c.frame.height());
        const QImage drawn = RecorderDrawnCursor::composite(frame, c.samples, c.t, c.settings);
        EXPECT_EQ(drawn.size(), c.frame);
        EXPECT_EQ(isWhite(drawn.pixel(c.pixel)), c.white) << std::hex << drawn.pixel(c.pixel);
    }
}

TEST(RecorderDrawnCursor, FrameStaysUnchangedWithoutAPointer)
{
    const QImage frame = grayFrame(640, 360);
    const RecorderCursorSettings settings;
    struct Case {
        const char* name;
        std::vector<RecorderCursorSample> samples;
        double t;
    };
    // Before the first sample there is no pointer at all; its position isn't carried backwards in
    // time as it is forwards.
    const std::vector<Case> cases{
        {"no samples", {}, 1},
        {"outside the captured area", {drawnSample(0, 0.5, 0.5, false)}, 1},
        {"before the first sample", {drawnSample(2, 0.5, 0.5)}, 1},
        {"time not finite", {drawnSample(0, 0.5, 0.5)}, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RecorderDrawnCursor::composite(frame, c.samples, c.t, settings), frame);
    }
    // An empty image comes back empty, even with a sample that would otherwise be drawn.
    EXPECT_TRUE(RecorderDrawnCursor::composite(QImage(), {drawnSample(0, 0.5, 0.5)}, 1, settings).isNull());
}
