// The album glow's colour rule, weight, reach and coverage, and the canvas
// that draws it, read back from offscreen images.
#include "music/AlbumAmbient.h"
#include "music/AlbumPalette.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace pierlane;

namespace {

// NaN fails ordered comparisons and is unequal even to itself, so the rows that use it show which
// result a test for range falls back to.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance)
{
    // The largest gap over the four channels decides, in 8-bit steps from 0 to 255. Alpha counts
    // like a colour, so a right hue at the wrong opacity fails too.
    const int d = std::max({std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
                            std::abs(actual.blue() - expected.blue()), std::abs(actual.alpha() - expected.alpha())});
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << actual.name(QColor::HexArgb).toStdString() << ", expected "
                                         << expected.name(QColor::HexArgb).toStdString();
}

QColor withAlpha(QColor colour, double alpha)
{
    // Replaces the alpha and leaves red, green and blue alone. Expected colours are therefore not
    // premultiplied, which matches what pixelColor() returns even for a premultiplied image.
    colour.setAlphaF(float(alpha));
    return colour;
}

QImage render(const AlbumAmbientCanvas& canvas, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A QImage made from a size starts with undefined pixels. Without this fill, blank() and the
    // check beyond the glow's radius would read leftovers.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    canvas.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
}

bool blank(const QImage& image)
{
    // Alpha alone decides, so one pixel of any visible opacity makes the image count as drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// Both colours have a chroma of 0.8, which gives a chroma weight of 1, so the opacities expected
// below need no factor for it. Red and blue are far enough apart to tell which one was drawn
// where.
const AlbumPalette redAndBlue{{0.9, 0.1, 0.1}, {0.1, 0.1, 0.9}};

} // namespace

TEST(AlbumAmbientTest, VividSaturatesAndLiftsDarkColours)
{
    struct Case {
        AlbumColor input;
        double red, green, blue;
    };
    // The values follow from pushing channels away from the luma (0.299, 0.587, 0.114), then
    // scaling all three so that the largest reaches the minimum. For 0.2, 0.1, 0.05 the luma is
    // 0.1242 and red becomes 0.1242 + 1.45 * 0.0758 = 0.2341. That is below 0.3, so all channels
    // grow by 0.3 / 0.2341, and green goes from 0.0891 to 0.1142. Black has no largest channel to
    // scale.
    const std::vector<Case> cases = {
        {{0.5, 0.25, 0.25}, 0.5789, 0.2164, 0.2164},
        {{0.1, 0.1, 0.1}, 0.3, 0.3, 0.3}, // a dark grey is lifted to the minimum
        {{0, 0, 0}, 0, 0, 0}, // black stays black
        {{0.2, 0.1, 0.05}, 0.3, 0.1142, 0.0213},
        {{0.9, 0.1, 0.1}, 1, 0, 0}, // pushed beyond the range and clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.input.red << ", " << c.input.green << ", " << c.input.blue);
        const QColor vivid = c.input.vivid(1.45, 0.3);
        EXPECT_NEAR(vivid.redF(), c.red, 1e-4);
        EXPECT_NEAR(vivid.greenF(), c.green, 1e-4);
        EXPECT_NEAR(vivid.blueF(), c.blue, 1e-4);
        EXPECT_EQ(vivid.alpha(), 255);
    }
}

TEST(AlbumAmbientTest, ChromaWeightFollowsTheMoreColourfulOfTheTwo)
{
    struct Case {
        AlbumPalette palette;
        double weight;
    };
    // Chroma is the largest channel minus the smallest. The weight climbs from 0.35 at no chroma
    // to 1 at 0.25: a chroma of 0.1 gives 0.35 + 0.65 * 0.1 / 0.25 = 0.61.
    const std::vector<Case> cases = {
        {{{0.4, 0.4, 0.4}, {0.8, 0.8, 0.8}}, 0.35},
        {{{0.5, 0.4, 0.45}, {0.3, 0.3, 0.3}}, 0.61},
        {{{0.3, 0.3, 0.3}, {0.5, 0.4, 0.45}}, 0.61}, // either colour may carry it
        {{{0.9, 0.1, 0.1}, {0.3, 0.3, 0.3}}, 1},
        {{{0.5, 0.25, 0.5}, {0.3, 0.3, 0.3}}, 1}, // a chroma of 0.25 already weighs fully
    };
    for (const Case& c : cases)
        EXPECT_NEAR(AlbumAmbientStyle::chromaWeight(c.palette), c.weight, 1e-12);
}

TEST(AlbumAmbientTest, RadiusReachesBeyondTheFarthestCorner)
{
    struct Case {
        QPointF source;
        double spread;
        double radius;
    };
    // The radius is 1.25 times the distance to the farthest corner, times the spread held to at
    // most 1. From the centre that is 1.25 * sqrt(200² + 50²) = 257.694, from the middle of a side
    // 1.25 * sqrt(400² + 50²) = 503.891. A spread of zero, below zero or NaN leaves a radius of
    // 0.01, which stays positive.
    const std::vector<Case> cases = {
        {{0.5, 0.5}, 1, 257.694},
        {{0.5, 0.5}, 0.5, 128.847},
        {{0.5, 0.5}, 0, 0.01},
        {{0.5, 0.5}, -1, 0.01},
        {{0.5, 0.5}, notANumber, 0.01},
        {{0.5, 0.5}, 2, 257.694}, // a spread beyond 1 reaches no farther
        {{0, 0.5}, 1, 503.891},
        {{1, 0.5}, 1, 503.891},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source.x() << " spread " << c.spread);
        EXPECT_NEAR(AlbumSpreadGeometry::radius(QSizeF(400, 100), c.source, c.spread), c.radius, 1e-3);
    }
}

TEST(AlbumAmbientTest, CoverageEasesOutAtTheReach)
{
    struct Case {
        double distance;
        double spread;
        double coverage;
    };
    // The reach is 1.25 times the spread and the fade fills its last 0.3. With t = (reach -
    // distance) / 0.3, held to 0..1, the coverage is t² * (3 - 2t): at 1.175, 0.0625 * 2.5 =
    // 0.15625.
    const std::vector<Case> cases = {
        {0, 1, 1},
        {0.95, 1, 1}, // 0.3 inside the reach
        {1.1, 1, 0.5},
        {1.25, 1, 0},
        {2, 1, 0},
        {1.175, 1, 0.15625}, // t = 0.25
        {-0.4, 1, 1},        // a negative distance counts as 0
        {-0.4, 0.1, AlbumSpreadGeometry::coverage(0, 0.1)},
        {0.475, 0.5, 0.5}, // reach 0.625
        {0.95, 2, 1},      // beyond 1 the reach stays 1.25
        {1.1, 2, 0.5},
        {1.25, 2, 0},
        {0, 0, 0},
        {0, -1, 0},
        {0, notANumber, 0},
        {notANumber, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "distance " << c.distance << " spread " << c.spread);
        EXPECT_NEAR(AlbumSpreadGeometry::coverage(c.distance, c.spread), c.coverage, 1e-12);
    }
    // A spread of 0.1 reaches 0.125, less than the width of the fade, so even the source is only
    // partly covered. The row above with this spread compares the function with itself; these
    // bounds limit the value.
    EXPECT_GT(AlbumSpreadGeometry::coverage(0, 0.1), 0);
    EXPECT_LT(AlbumSpreadGeometry::coverage(0, 0.1), 1);
}

TEST(AlbumAmbientTest, PaintIsMadeFromThePaletteByOneRule)
{
    const AlbumAmbientPaint paint = AlbumAmbientPaint::make(redAndBlue);
    EXPECT_EQ(paint.palette, redAndBlue);
    EXPECT_EQ(paint.primary, redAndBlue.primary.vivid(1.45, 0.3));
    EXPECT_EQ(paint.secondary, redAndBlue.secondary.vivid(1.45, 0.3));
    // Guards the two checks above against vivid() turning both colours into the same one.
    EXPECT_NE(paint.primary, paint.secondary);
    EXPECT_DOUBLE_EQ(paint.chromaWeight, AlbumAmbientStyle::chromaWeight(redAndBlue));

    AlbumPalette undefined{{notANumber, 0, 0}, {0, 0, 0}};
    // Written with == because EXPECT_NE would exercise != instead.
    EXPECT_FALSE(undefined == undefined) << "a NaN channel is never equal";
}

TEST(AlbumAmbientTest, CanvasOpacities)
{
    const AlbumAmbientPaint grey = AlbumAmbientPaint::make({{0.4, 0.4, 0.4}, {0.4, 0.4, 0.4}});
    struct Case {
        std::optional<AlbumAmbientPaint> paint;
        std::optional<QPointF> source;
        double strength;
        double reachScale;
        double base;
        double layer;
    };
    // Uncapped, the base is the strength times 1.7 * 0.75: 0.22 gives 0.374 * 0.75. The cap of 0.6
    // comes before the chroma weight, so grey at full strength ends at 0.6 * 0.35. Without a
    // source the layer opacity is the reach scale held to 0..1. With one, the radius carries the
    // reach, and the layer is already full at 0.2.
    const std::vector<Case> cases = {
        {AlbumAmbientPaint::make(redAndBlue), std::nullopt, 0.22, 0.5, 0.374 * 0.75, 0.5},
        {AlbumAmbientPaint::make(redAndBlue), std::nullopt, 1, 2, 0.6, 1}, // both capped
        {grey, std::nullopt, 1, -1, 0.6 * 0.35, 0},
        {grey, QPointF(0.5, 0.5), -0.1, 0.05, 0, 0.4}, // negative strength: nothing shows
        {grey, QPointF(0.5, 0.5), 0.3, 0.2, 0.51 * 0.75 * 0.35, 1},
        {grey, QPointF(0.5, 0.5), 0.3, notANumber, 0.51 * 0.75 * 0.35, 0},
        {std::nullopt, QPointF(0.5, 0.5), 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "strength " << c.strength << " reach " << c.reachScale);
        const AlbumAmbientCanvas canvas{c.paint, c.source, c.strength, c.reachScale};
        EXPECT_NEAR(canvas.baseOpacity(), c.base, 1e-12);
        EXPECT_NEAR(canvas.layerOpacity(), c.layer, 1e-12);
    }
}

TEST(AlbumAmbientTest, CanvasDrawsNothingWithoutPaintOrStrength)
{
    const QSize size(120, 40);
    EXPECT_TRUE(blank(render({std::nullopt, QPointF(0.5, 0.5), 1, 1}, size)));
    EXPECT_TRUE(blank(render({AlbumAmbientPaint::make(redAndBlue), QPointF(0.5, 0.5), -1, 1}, size)));
    EXPECT_TRUE(blank(render({AlbumAmbientPaint::make(redAndBlue), std::nullopt, 1, 0}, size)));
    // Differs from the line above only in its reach scale, which shows that the blank result there
    // comes from the zero and not from a canvas that never paints.
    EXPECT_FALSE(blank(render({AlbumAmbientPaint::make(redAndBlue), std::nullopt, 1, 1}, size)));
}

TEST(AlbumAmbientTest, FlatWashRunsFromPrimaryThroughSecondary)
{
    const AlbumAmbientCanvas canvas{AlbumAmbientPaint::make(redAndBlue), std::nullopt, 1, 0.5};
    // With an odd width, the centre of pixel 200 lies at 200.5, exactly the middle of the wash.
    const QImage image = render(canvas, QSize(401, 20));
    // The 0.5 is the layer opacity for this reach without a source. The base is capped at 0.6, so
    // a is 0.3.
    const double a = canvas.baseOpacity() * 0.5;
    EXPECT_TRUE(near(image.pixelColor(0, 10), withAlpha(canvas.paint->primary, a), 3));
    EXPECT_TRUE(near(image.pixelColor(200, 10), withAlpha(canvas.paint->secondary, 0.9 * a), 3));
    EXPECT_TRUE(near(image.pixelColor(400, 10), withAlpha(canvas.paint->primary, 0.85 * a), 3));
    EXPECT_EQ(image.pixelColor(200, 0), image.pixelColor(200, 19)) << "the wash is horizontal";
}

TEST(AlbumAmbientTest, RadialGlowCentresOnTheSourceAndEndsAtTheRadius)
{
    // The source sits on the centre of pixel (100, 50) of a 400 x 100 canvas.
    // Reach 0.5 gives a radius of about 190 points; reach 0.05 one of about
    // 19, drawn at 0.4 of the full opacity.
    const QPointF source(100.5 / 400, 50.5 / 100);
    for (double reach : {0.5, 0.05}) {
        SCOPED_TRACE(reach);
        const AlbumAmbientCanvas canvas{AlbumAmbientPaint::make(redAndBlue), source, 1, reach};
        const QImage image = render(canvas, QSize(400, 100));
        const double a = canvas.baseOpacity() * canvas.layerOpacity();
        const double radius = AlbumSpreadGeometry::radius(QSizeF(400, 100), source, reach);
        EXPECT_TRUE(near(image.pixelColor(100, 50), withAlpha(canvas.paint->primary, a), 5));
        // At the small reach one pixel spans about 5% of the radius, too coarse to find the
        // secondary colour's place within the tolerance.
        if (reach == 0.5) {
            const int secondaryX = int(std::lround(100 + 0.35 * radius));
            EXPECT_TRUE(near(image.pixelColor(secondaryX, 50), withAlpha(canvas.paint->secondary, 0.82 * a), 6));
        }
        // For reach 0.5 the edge lies near 290.3, so this is pixel 292. Three pixels back, the
        // centre of 289 is 189 from the source, just inside the radius of 189.8.
        const int beyond = int(std::ceil(100.5 + radius)) + 1;
        // Stops the test before a pixel outside the image is read.
        ASSERT_LT(beyond, 400);
        EXPECT_EQ(qAlpha(image.pixel(beyond, 50)), 0) << "nothing beyond the radius";
        EXPECT_GT(qAlpha(image.pixel(beyond - 3, 50)), 0) << "the glow reaches its radius";
    }
}
