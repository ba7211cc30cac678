/*
 * Checks the soft edge that hides lyrics left of a start position and fades them in over a feather
 * width. The same edge is looked at in three ways: as stops given in fractions of the width, as an
 * opacity at a position, and as a brush really painted into an image. The last test takes
 * opacity() as its reference, so the numbers pinned in the second test also carry the drawing
 * test.
 */
#include "music/MusicLyricBoundary.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

// The mask's alpha, 0...1, drawn over content `width` x 4 pixels, read in
// the middle of pixel column `x`.
std::vector<double> renderedAlpha(const MusicLyricBoundary& boundary, int width)
{
    QImage image(width, 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read.
        QPainter painter(&image);
        painter.fillRect(image.rect(), boundary.mask(QSizeF(width, 4)));
    }
    std::vector<double> alpha;
    for (int x = 0; x < width; ++x)
        alpha.push_back(qAlpha(image.pixel(x, 2)) / 255.0);
    return alpha;
}

// The stops are start / width and (start + feather) / width, kept within 0…1: for 50 and 4 over
// 200 they are 0.25 and 54 / 200 = 0.27. The odd rows pin what happens to a width below one, a
// negative feather and a start that is not a number.
TEST(MusicLyricBoundary, StopsFollowStartAndFeather)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double width, start, feather;
        double s, e;
    };
    const Case cases[] = {
        {"soft edge a quarter in", 200, 50, 4, 0.25, 0.27},
        {"start at the width hides all", 200, 200, 4, 1, 1},
        {"start past the width hides all", 200, 260, 4, 1, 1},
        {"no feather is a hard edge", 200, 50, 0, 0.25, 0.25},
        {"negative start fades from the left edge", 200, -2, 4, 0, 0.01},
        {"negative start past its feather shows all", 200, -10, 4, 0, 0},
        {"negative feather never ends before it starts", 200, 50, -20, 0.25, 0.25},
        {"the ramp stops at the right edge", 200, 190, 40, 0.95, 1},
        {"width below one counts as one", 0, 0.5, 0.25, 0.5, 0.75},
        {"negative width counts as one", -30, 0.5, 0.25, 0.5, 0.75},
        {"start not a number counts as 0", 200, nan, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicLyricBoundary boundary(c.start, c.feather);
        EXPECT_NEAR(boundary.clearUntil(c.width), c.s, 1e-12);
        EXPECT_NEAR(boundary.opaqueFrom(c.width), c.e, 1e-12);
        // The order of the stops must hold for odd input too: a feather of -20 would put the end
        // at 0.15, before the start at 0.25, so it is raised to 0.25.
        EXPECT_LE(boundary.clearUntil(c.width), boundary.opaqueFrom(c.width));
    }
}

TEST(MusicLyricBoundary, OpacityAcrossTheContent)
{
    const MusicLyricBoundary boundary(50, 4);
    struct Point {
        double x, opacity;
    };
    // The ramp is linear: at 51 it is (51 - 50) / 4 = 0.25.
    for (const Point p : {Point{0, 0}, Point{49, 0}, Point{50, 0}, Point{51, 0.25}, Point{52, 0.5}, Point{54, 1},
                          Point{120, 1}, Point{200, 1}}) {
        SCOPED_TRACE(p.x);
        EXPECT_NEAR(boundary.opacity(p.x, 200), p.opacity, 1e-12);
    }
    EXPECT_EQ(MusicLyricBoundary(200, 4).opacity(199.5, 200), 0);
    EXPECT_EQ(MusicLyricBoundary(50, 0).opacity(50.01, 200), 1);
    // The ramp is cut at the left edge before it is scaled. It runs from 0 to 2, not from -2 to 2,
    // so position 1 gives 0.5 and not 0.75.
    EXPECT_NEAR(MusicLyricBoundary(-2, 4).opacity(1, 200), 0.5, 1e-12);
}

TEST(MusicLyricBoundary, MaskDrawsTheSameEdge)
{
    struct Case {
        const char* name;
        double start, feather;
        int width;
    };
    const Case cases[] = {
        {"soft", 50, 4, 200},     {"hard", 50, 0, 200},     {"all hidden", 200, 4, 200},
        {"negative start", -2, 4, 200}, {"ramp past the edge", 190, 40, 200}, {"at the left edge", 0, 8, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MusicLyricBoundary boundary(c.start, c.feather);
        const std::vector<double> alpha = renderedAlpha(boundary, c.width);
        for (int x = 0; x < c.width; ++x) {
            // The gradient is drawn through a colour table: a pixel may be
            // off by a few levels, and pixels that straddle a hard edge are
            // covered in part.
            const double expected = boundary.opacity(x + 0.5, c.width);
            // With the edge at 50 this skips columns 49 and 50, whose centres 49.5 and 50.5 lie
            // within one pixel of it.
            if (c.feather == 0 && std::abs(x + 0.5 - c.start) < 1)
                continue;
            // 0.03 allows between 7 and 8 of the 255 alpha levels.
            EXPECT_NEAR(alpha[size_t(x)], expected, 0.03) << "column " << x;
        }
    }
}

} // namespace
