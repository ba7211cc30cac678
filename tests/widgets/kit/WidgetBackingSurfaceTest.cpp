/*
 * Checks the translucent plate drawn behind a widget, both through its computed numbers and
 * through pixels painted into an offscreen image. surface() turns a few arguments into a plate,
 * renderPlate() paints it over a transparent image, and centre() and blank() read the result back.
 * The first two tests fix the amount, strength, base and edge as plain values; the later ones rely
 * on those numbers to work out expected colours. Nothing is shared between tests, since each
 * builds its own plates.
 */
#include "widgets/kit/WidgetBackingSurface.h"

#include "widgets/kit/WidgetStyle.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// Leaving `customized` empty stands for a setting whose flag was never stored, which is a
// different input from an explicit false. The table below covers both.
WidgetBackingSurface surface(double backing, bool isDark, std::optional<bool> customized = std::nullopt,
                             bool lightGlass = false, bool solidBase = false, double radius = 12)
{
    WidgetBackingSurface plate;
    plate.settings.widgetBacking = backing;
    plate.settings.widgetBackingCustomized = customized;
    plate.cornerRadius = radius;
    plate.isDark = isDark;
    plate.lightGlass = lightGlass;
    plate.solidBase = solidBase;
    return plate;
}

constexpr int imageWidth = 60;
constexpr int imageHeight = 40;

// The frame fills the whole image, so the plate's edge lies on the outermost pixel rows and
// columns. The opacity is set before paint(), which has to respect what the painter already
// carries.
QImage renderPlate(const WidgetBackingSurface& plate, double painterOpacity = 1)
{
    QImage image(imageWidth, imageHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(painterOpacity);
    plate.paint(painter, QRectF(0, 0, imageWidth, imageHeight));
    return image;
}

// Pixel (30, 20) is far from the corners and the edge line, so it shows the veil and the base
// alone.
QColor centre(const QImage& image)
{
    return image.pixelColor(imageWidth / 2, imageHeight / 2);
}

bool blank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != 0)
                return false;
        }
    }
    return true;
}

} // namespace

TEST(WidgetBackingSurface, AmountAndStrengthFollowTheSettingAndTheDock)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        WidgetBackingSurface plate;
        double amount;
        double strength;
    };
    // Only 0.15 on a light dock without a true flag drops to 0.04; 0.1 on the same dock stays as
    // it is. Strength is the amount over 0.15, limited to 1: 0.075 gives 0.5, while 0.5 is first
    // cut to 0.3 and then gives 1 rather than 2. Values that are not finite count as 0 instead of
    // being cut to 0.3.
    const std::vector<Case> cases{
        {"light dock, default never customised", surface(0.15, false), 0.04, 0.04 / 0.15},
        {"light dock, customised flag false", surface(0.15, false, false), 0.04, 0.04 / 0.15},
        {"dark dock, default", surface(0.15, true), 0.15, 1},
        {"light dock, explicitly set to 0.15", surface(0.15, false, true), 0.15, 1},
        {"light dock, another value", surface(0.1, false), 0.1, 0.1 / 0.15},
        {"dark dock, half strength", surface(0.075, true), 0.075, 0.5},
        {"backing 0 on a light dock", surface(0, false), 0, 0},
        {"backing 0 on a dark dock", surface(0, true, true, true, true), 0, 0},
        {"0.5 is drawn as 0.3", surface(0.5, false), 0.3, 1},
        {"negative is 0", surface(-0.2, true), 0, 0},
        {"infinity draws nothing", surface(infinity, true), 0, 0},
        {"not a number draws nothing, also on a light dock", surface(nan, false), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.plate.backingAmount(), c.amount, 1e-12);
        EXPECT_NEAR(c.plate.strength(), c.strength, 1e-12);
        EXPECT_EQ(c.plate.drawsAnything(), c.amount > 0);
    }
}

TEST(WidgetBackingSurface, BaseAndEdgeFollowTheGlass)
{
    struct Case {
        bool lightGlass, solidBase, base;
        double edgeTop;
    };
    // All four combinations: the base needs solidBase and no light glass, while the opacity of the
    // top edge depends on lightGlass alone.
    for (const Case& c : {Case{false, false, false, 0.035}, Case{false, true, true, 0.035},
                          Case{true, false, false, 0.04}, Case{true, true, false, 0.04}}) {
        SCOPED_TRACE(::testing::Message() << "lightGlass " << c.lightGlass << " solidBase " << c.solidBase);
        const WidgetBackingSurface plate = surface(0.15, true, std::nullopt, c.lightGlass, c.solidBase);
        EXPECT_EQ(plate.drawsBase(), c.base);
        EXPECT_DOUBLE_EQ(plate.edgeTopOpacity(), c.edgeTop);
    }
}

TEST(WidgetBackingSurface, NothingIsDrawnWithoutABacking)
{
    // These plates ask for a base or light glass, so a base or edge painted without regard to the
    // amount would leave pixels behind.
    EXPECT_TRUE(blank(renderPlate(surface(0, true, true, false, true))));
    EXPECT_TRUE(blank(renderPlate(surface(0, false, std::nullopt, true, true, 0))));
    EXPECT_TRUE(blank(renderPlate(surface(std::numeric_limits<double>::infinity(), true, std::nullopt, false, true))));
    // A frame faded out entirely draws nothing either.
    EXPECT_TRUE(blank(renderPlate(surface(0.15, true, std::nullopt, false, true), 0)));
    // The control: the same inputs with a backing do draw.
    EXPECT_FALSE(blank(renderPlate(surface(0.15, true, std::nullopt, false, true))));
}

TEST(WidgetBackingSurface, VeilBaseAndPainterOpacityInTheMiddleOfThePlate)
{
    // One channel is enough for the expected values because the base is taken to be a neutral
    // grey; the comparison of red and blue at the end holds the plate to that.
    const int surfaceGrey = WidgetStyle::surfaceTop().red();
    struct Case {
        const char* name;
        WidgetBackingSurface plate;
        double painterOpacity;
        double alpha; // 0...1
        int red;      // the colour without premultiplication
    };
    // White at the amount over the base at the strength (source-over).
    const double lightAlpha = 0.04 + (0.04 / 0.15) * 0.96;
    // The premultiplied sum is divided by the alpha to get the plain colour back. The alpha here
    // is 0.04 + 0.267 * 0.96, about 0.296.
    const double lightRed = (0.04 * 255 + (0.04 / 0.15) * surfaceGrey * 0.96) / lightAlpha;
    // The last case needs the plate to fade as one piece. Fading base and veil separately at 0.5
    // would give 0.075 + 0.5 * 0.925, about 0.54, instead of 0.5, which is outside the alpha
    // tolerance.
    const std::vector<Case> cases{
        {"dark veil alone: white at 15 %", surface(0.15, true), 1, 0.15, 255},
        {"veil at the 30 % limit", surface(0.5, true), 1, 0.3, 255},
        {"dark base is opaque under the veil", surface(0.15, true, std::nullopt, false, true), 1, 1,
         static_cast<int>(std::lround(0.85 * surfaceGrey + 0.15 * 255))},
        {"light glass draws no base", surface(0.3, true, std::nullopt, true, true), 1, 0.3, 255},
        {"light default: base and veil at their reduced strength", surface(0.15, false, std::nullopt, false, true),
         1, lightAlpha, static_cast<int>(std::lround(lightRed))},
        {"the painter's opacity fades the whole plate", surface(0.15, true, std::nullopt, false, true), 0.5, 0.5,
         static_cast<int>(std::lround(0.85 * surfaceGrey + 0.15 * 255))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor colour = centre(renderPlate(c.plate, c.painterOpacity));
        EXPECT_NEAR(colour.alpha(), c.alpha * 255, 1.5);
        // Red gets more room than alpha because dividing a rounded premultiplied value by a low
        // alpha magnifies the rounding: at alpha 75 one step is worth 255 / 75, about 3.4.
        EXPECT_NEAR(colour.red(), c.red, 4);
        EXPECT_EQ(colour.red(), colour.blue());
    }
}

TEST(WidgetBackingSurface, CornersAreRoundedUnlessTheRadiusIsZero)
{
    // A backing of 0.3 has strength 1, so the base is opaque and every covered pixel can be
    // expected at exactly 255.
    const QImage rounded = renderPlate(surface(0.3, true, std::nullopt, false, true, 12));
    // With radius 12 the middle of pixel (1, 1) is about 14.8 from the curve's centre at (12, 12),
    // so it is outside. Pixel (6, 6) is about 7.8 away and inside.
    for (const QPoint corner : {QPoint(0, 0), QPoint(imageWidth - 1, 0), QPoint(0, imageHeight - 1),
                                QPoint(imageWidth - 1, imageHeight - 1), QPoint(1, 1)})
        EXPECT_EQ(rounded.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
    // Well inside the curve and along the straight edges the plate is solid.
    for (const QPoint inside : {QPoint(6, 6), QPoint(imageWidth - 7, imageHeight - 7), QPoint(imageWidth / 2, 0),
                                QPoint(0, imageHeight / 2)})
        EXPECT_EQ(rounded.pixelColor(inside).alpha(), 255) << inside.x() << "," << inside.y();

    const QImage square = renderPlate(surface(0.3, true, std::nullopt, false, true, 0));
    for (const QPoint corner : {QPoint(0, 0), QPoint(imageWidth - 1, imageHeight - 1)})
        EXPECT_EQ(square.pixelColor(corner).alpha(), 255) << corner.x() << "," << corner.y();
}

TEST(WidgetBackingSurface, TheEdgeIsBrighterAtTheTopThanAtTheBottom)
{
    const QImage image = renderPlate(surface(0.15, true, std::nullopt, false, true));
    const int inside = centre(image).red();
    const int top = image.pixelColor(imageWidth / 2, 0).red();
    const int bottom = image.pixelColor(imageWidth / 2, imageHeight - 1).red();
    // Both ends must be brighter than the middle: the edge line weakens downwards but does not
    // vanish at the bottom.
    EXPECT_GT(top, bottom);
    EXPECT_GT(bottom, inside);
    // The hairline stays inside the plate: one pixel row, not two.
    EXPECT_EQ(image.pixelColor(imageWidth / 2, 1).red(), inside);
}

TEST(WidgetBackingSurface, ShapeIsARectangleAtRadiusZeroAndStaysInsideItsFrame)
{
    const QRectF frame(10, 5, 80, 30);
    EXPECT_EQ(WidgetBackingSurface::shape(frame, 0).boundingRect(), frame);
    // The frame is 30 high, so 15 is exactly half the height and 40 is beyond it; neither may push
    // the outline past the frame.
    for (double radius : {0.0, 4.0, 15.0, 40.0}) {
        SCOPED_TRACE(radius);
        const QPainterPath path = WidgetBackingSurface::shape(frame, radius);
        EXPECT_EQ(path.boundingRect(), frame);
        EXPECT_TRUE(path.contains(frame.center()));
        // The probe is (10.5, 5.5). Even the smallest rounding, radius 4, cuts it off, being about
        // 4.9 from the curve's centre at (14, 9).
        EXPECT_EQ(path.contains(frame.topLeft() + QPointF(0.5, 0.5)), radius == 0);
    }
    // A capsule: the radius is limited to half the height and the ends are round.
    const QPainterPath capsule = WidgetBackingSurface::shape(frame, 100);
    // The radius of 100 becomes 15, with the left end centred on (25, 20). The point (11, 20) is
    // 14 away and inside; (13, 8) is about 17 away and outside.
    EXPECT_TRUE(capsule.contains(QPointF(frame.left() + 1, frame.center().y())));
    EXPECT_FALSE(capsule.contains(QPointF(frame.left() + 3, frame.top() + 3)));
}
