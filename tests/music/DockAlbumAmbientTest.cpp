// The glow behind the dock strip: its eased phase, where it sits, how strong
// and how opaque it is, and what an offscreen render of it shows.
#include "music/DockAlbumAmbient.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace pierlane;

namespace {

// Used as a phase: easedPhase() must turn it into 0 so that it can't spread into position,
// strength and opacity.
constexpr double dockGlowNaN = std::numeric_limits<double>::quiet_NaN();
const AlbumPalette dockGlowPalette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};

QImage renderDockGlow(const DockAlbumAmbient& glow, QSize size)
{
    // A new QImage holds undefined pixels, so it is cleared to transparent before drawing.
    // Otherwise the blank checks and the alpha comparisons would read leftover memory.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    glow.draw(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // Painting ends before the image is handed back, so no active painter still refers to it.
    painter.end();
    return image;
}

bool dockGlowBlank(const QImage& image)
{
    // Looks at alpha alone and stops at the first pixel that isn't fully transparent.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
    return true;
}

// A resting value of nullopt means that the glow has no place of its own and fades in at
// musicSource. The other values are fixed, so the expected numbers in the tests below derive from
// 0.7 and 0.22.
DockAlbumAmbient dockGlow(std::optional<double> resting, double phase, double spread = 1)
{
    DockAlbumAmbient glow;
    glow.paint = AlbumAmbientPaint::make(dockGlowPalette);
    glow.restingSource = resting;
    glow.musicSource = 0.7;
    glow.strength = 0.22;
    glow.phase = phase;
    glow.spread = spread;
    return glow;
}

} // namespace

TEST(DockAlbumAmbientTest, EasedPhaseStartsLateAndEndsEarly)
{
    struct Case {
        double phase;
        double eased;
    };
    // The expected values fit a smoothstep between 0.08 and 0.92. For 0.29, t = (0.29 - 0.08) /
    // 0.84 = 0.25, and 3t² - 2t³ = 0.1875 - 0.03125 = 0.15625. Phases outside 0 to 1 give the
    // nearer end.
    const std::vector<Case> cases{
        {0, 0}, {0.08, 0}, {0.29, 0.15625}, {0.5, 0.5}, {0.92, 1}, {1, 1}, {3, 1}, {-2, 0}, {dockGlowNaN, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DockAlbumAmbient::easedPhase(c.phase), c.eased, 1e-12) << c.phase;
}

TEST(DockAlbumAmbientTest, SlidesFromRestToThePlayerAndGrowsStronger)
{
    struct Case {
        std::optional<double> resting;
        double phase;
        double sourceX;
        double strength;
        double opacity;
    };
    // Halfway, the source is at 0.2 + 0.5 * (0.7 - 0.2) = 0.45, and the strength factor is 1 + 1.1
    // * 0.5 = 1.55, rising to 2.1 at the end.
    const std::vector<Case> cases{
        {0.2, 0, 0.2, 0.22, 1},
        {0.2, 0.5, 0.45, 0.22 * 1.55, 1},
        {0.2, 1, 0.7, 0.22 * 2.1, 1},
        // Without a resting place the glow waits at the player and fades in.
        {std::nullopt, 0, 0.7, 0.22, 0},
        {std::nullopt, 0.5, 0.7, 0.22 * 1.55, 0.5},
        {std::nullopt, 1, 0.7, 0.22 * 2.1, 1},
    };
    for (const Case& c : cases) {
        // In the trace, -1 stands for a case without a resting place.
        SCOPED_TRACE(::testing::Message() << c.resting.value_or(-1) << " at " << c.phase);
        const DockAlbumAmbient glow = dockGlow(c.resting, c.phase, 0.6);
        const AlbumAmbientCanvas canvas = glow.canvas();
        ASSERT_TRUE(canvas.source);
        EXPECT_NEAR(canvas.source->x(), c.sourceX, 1e-12);
        EXPECT_EQ(canvas.source->y(), 0.5);
        EXPECT_NEAR(canvas.strength, c.strength, 1e-12);
        EXPECT_EQ(canvas.reachScale, 0.6);
        EXPECT_EQ(canvas.paint, glow.paint);
        EXPECT_NEAR(glow.opacity(), c.opacity, 1e-12);
    }
}

TEST(DockAlbumAmbientTest, DrawsNothingWithoutPaintOrBeforeItFadesIn)
{
    const QSize size(300, 60);
    DockAlbumAmbient noPaint = dockGlow(0.2, 1);
    noPaint.paint.reset();
    EXPECT_TRUE(dockGlowBlank(renderDockGlow(noPaint, size)));
    EXPECT_TRUE(dockGlowBlank(renderDockGlow(dockGlow(std::nullopt, 0), size)));
    EXPECT_TRUE(dockGlowBlank(renderDockGlow(dockGlow(0.2, 1, 0), size))) << "no reach, no glow";
    // The counterpart that must show something: with a resting place the glow is visible at phase
    // 0 already, so the blank results above don't come from a helper that draws nothing at all.
    EXPECT_FALSE(dockGlowBlank(renderDockGlow(dockGlow(0.2, 0), size)));
}

TEST(DockAlbumAmbientTest, RenderCentresOnTheSourceAtTheRaisedStrength)
{
    // 301 x 61: the source's unit point lands on a pixel centre.
    const QSize size(301, 61);
    struct Case {
        std::optional<double> resting;
        double phase;
        int centreX;
    };
    const std::vector<Case> cases{{0.2, 0, 60}, {0.2, 1, 210}, {std::nullopt, 1, 210}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.centreX);
        DockAlbumAmbient glow = dockGlow(c.resting, c.phase);
        // Pixel 210 has its centre at 210.5, while the helper's 0.7 would give 0.7 * 301 = 210.7.
        // Likewise 0.2 would give 60.2 and not 60.5, so both places are set again here.
        glow.musicSource = 210.5 / 301;
        if (glow.restingSource)
            glow.restingSource = 60.5 / 301;
        const QImage image = renderDockGlow(glow, size);
        const double a = glow.canvas().baseOpacity() * glow.opacity();
        const QColor centre = image.pixelColor(c.centreX, 30);
        EXPECT_NEAR(centre.alphaF(), a, 0.01);
        // pixelColor() divides the premultiplied 8-bit channels by alpha, which enlarges their
        // rounding error. The colours therefore get a wider tolerance than alpha does.
        EXPECT_NEAR(centre.redF(), glow.paint->primary.redF(), 0.03);
        EXPECT_NEAR(centre.greenF(), glow.paint->primary.greenF(), 0.03);
        EXPECT_NEAR(centre.blueF(), glow.paint->primary.blueF(), 0.03);
        // The far edge is fainter than the centre.
        const int far = c.centreX < 150 ? 300 : 0;
        EXPECT_LT(qAlpha(image.pixel(far, 30)), qAlpha(image.pixel(c.centreX, 30)));
    }
}
