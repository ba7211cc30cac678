/*
 * Checks the painted backdrop behind the notch, both through the values it reports and through the
 * pixels it draws. Inputs reach it through update, resize and two setters; progress, reveal and
 * the surface rectangle are then read back, or the widget is rendered into an image and single
 * pixels are probed. No window is shown, so the results do not depend on a compositor.
 */
#include "notch/NotchGlassBackdrop.h"

#include "notch/NotchOutline.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// Paints the widget into an image of its own size, so a pixel's coordinates are the widget's
// coordinates. The backdrop must have been resized to a size that is not empty first, or there is
// no image to probe.
QImage backdropRender(NotchGlassBackdrop& backdrop)
{
    QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the checks for alpha 0 would read
    // leftovers.
    image.fill(Qt::transparent);
    // The empty flags leave out the window background and child widgets that render would
    // otherwise add, so the alpha read back comes from the backdrop's own painting.
    backdrop.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

} // namespace

// The value returned by update tells the caller whether any input changed, and with it whether
// there is a reason to repaint.
TEST(NotchGlassBackdrop, ProgressIsClampedAndEqualInputsChangeNothing)
{
    struct Case {
        double given;
        double stored;
    };
    // Infinity is stored as 0, like NaN, and not as 1 like other values that are too large: the
    // check for a finite number comes before the clamp.
    const Case cases[] = {{0.4, 0.4}, {1.7, 1}, {-2, 0}, {std::nan(""), 0},
                          {std::numeric_limits<double>::infinity(), 0}};
    for (const Case& c : cases) {
        NotchGlassBackdrop backdrop;
        backdrop.update(c.given, false, false, std::nullopt);
        EXPECT_DOUBLE_EQ(backdrop.progress(), c.stored) << c.given;
    }
    NotchGlassBackdrop backdrop;
    EXPECT_TRUE(backdrop.update(0.5, false, false, QSizeF(100, 40)));
    EXPECT_FALSE(backdrop.update(0.5, false, false, QSizeF(100, 40)));
    EXPECT_TRUE(backdrop.update(0.5, false, true, QSizeF(100, 40))); // animating alone counts
    // Taking the size away is a change too, even with the other three inputs equal.
    EXPECT_TRUE(backdrop.update(0.5, false, true, std::nullopt));
    EXPECT_TRUE(backdrop.update(0.5, true, true, std::nullopt));
    EXPECT_FALSE(backdrop.update(0.5, true, true, std::nullopt));
}

// The body fades towards its lower edge in six steps as the notch opens. Reveal is the progress
// that remains once both conditions are met, and 0 otherwise.
TEST(NotchGlassBackdrop, BodyThinsOnlyWithTranslucencyAndWithoutReduceTransparency)
{
    const auto rest = NotchGlassBackdrop::bodyAlphas(0);
    for (double alpha : rest)
        EXPECT_DOUBLE_EQ(alpha, 1);
    const auto open = NotchGlassBackdrop::bodyAlphas(1);
    // Must have as many entries as bodyAlphas returns, since the loop below indexes it by that
    // array's size.
    const double expected[] = {1, 1, 0.97, 0.91, 0.8, 0.55};
    for (size_t i = 0; i < open.size(); ++i)
        EXPECT_NEAR(open[i], expected[i], 1e-12);

    struct Case {
        bool translucency;
        bool reduceTransparency;
        double reveal;
    };
    // Of the four combinations one lets the progress of 0.8 through; in the others the body stays
    // as solid as at rest.
    const Case cases[] = {{true, false, 0.8}, {true, true, 0}, {false, false, 0}, {false, true, 0}};
    for (const Case& c : cases) {
        NotchGlassBackdrop backdrop;
        backdrop.setTranslucencyAvailable(c.translucency);
        backdrop.update(0.8, c.reduceTransparency, false, std::nullopt);
        EXPECT_DOUBLE_EQ(backdrop.reveal(), c.reveal) << c.translucency << c.reduceTransparency;
    }
}

// The surface is centred in the widget and starts at its top: (200 - 50) / 2 = 75.
TEST(NotchGlassBackdrop, SurfaceHangsFromTheTopCentre)
{
    NotchGlassBackdrop backdrop;
    backdrop.resize(0, 100);
    backdrop.update(1, false, false, QSizeF(50, 20));
    EXPECT_TRUE(backdrop.surfaceRect().isEmpty()); // zero-wide bounds draw nothing

    backdrop.resize(200, 100);
    EXPECT_EQ(backdrop.surfaceRect(), QRectF(75, 0, 50, 20));
    backdrop.update(1, false, false, QSizeF(300, 150));
    EXPECT_EQ(backdrop.surfaceRect(), QRectF(-50, 0, 200, 100));
    // Without a size of its own the surface fills the widget.
    backdrop.update(1, false, false, std::nullopt);
    EXPECT_EQ(backdrop.surfaceRect(), QRectF(0, 0, 200, 100));
}

// The surface is 240 wide in a widget of 300, so it covers x from 30 to 270 and the pixel at x 10
// lies beside it.
TEST(NotchGlassBackdrop, DrawsOnlyInsideTheOutline)
{
    struct Case {
        bool translucency;
        bool reduceTransparency;
        bool thinsAtBottom;
    };
    const Case cases[] = {{false, false, false}, {true, true, false}, {true, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.translucency << c.reduceTransparency);
        NotchGlassBackdrop backdrop;
        backdrop.resize(300, 200);
        backdrop.setTranslucencyAvailable(c.translucency);
        backdrop.update(1, c.reduceTransparency, false, QSizeF(240, 200));
        const QImage image = backdropRender(backdrop);
        const QRectF surface = backdrop.surfaceRect();
        EXPECT_EQ(qAlpha(image.pixel(150, 5)), 255);
        // Two rows above the lower edge, where the last alpha of 0.55 gives about 140 of 255. The
        // bound of 200 leaves room for the gradient and for anything drawn on top.
        const int bottomAlpha = qAlpha(image.pixel(150, 198));
        if (c.thinsAtBottom)
            EXPECT_LT(bottomAlpha, 200);
        else
            EXPECT_EQ(bottomAlpha, 255);
        // Beside the surface and in its rounded lower corners: nothing.
        EXPECT_EQ(qAlpha(image.pixel(10, 100)), 0);
        const QPoint corner(int(surface.left()) + 1, int(surface.bottom()) - 1);
        // Makes sure the probed pixel, (31, 199), really lies outside the rounded corner. If the
        // radius shrank, the alpha check below would otherwise fail for the wrong reason. The half
        // point moves the test to the pixel's centre.
        ASSERT_FALSE(NotchOutline{1}.contains(surface, corner + QPointF(0.5, 0.5)));
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0);
    }
}

TEST(NotchGlassBackdrop, OpacityAndClicks)
{
    NotchGlassBackdrop backdrop;
    EXPECT_TRUE(backdrop.testAttribute(Qt::WA_TransparentForMouseEvents));
    backdrop.resize(100, 40);
    // At progress 0 the body is opaque throughout, so any alpha below 255 can come from the
    // backdrop's opacity alone.
    backdrop.update(0, false, false, std::nullopt);
    backdrop.setBackdropOpacity(0);
    EXPECT_EQ(qAlpha(backdropRender(backdrop).pixel(50, 5)), 0);
    backdrop.setBackdropOpacity(std::nan(""));
    EXPECT_DOUBLE_EQ(backdrop.backdropOpacity(), 0);
    backdrop.setBackdropOpacity(1);
    EXPECT_EQ(qAlpha(backdropRender(backdrop).pixel(50, 5)), 255);
}
