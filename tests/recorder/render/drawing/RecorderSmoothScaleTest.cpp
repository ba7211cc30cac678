/*
 * Holds the smooth scaler to QPainter's raster output pixel for pixel, with no tolerance. The
 * first test makes the same area by portable loops, by widest loops, in bands and straight onto a
 * canvas, and compares each result with one picture drawn by QPainter. The other two cover
 * refusals: an unsuitable canvas stays as it was, and an unsupported picture or mapping yields
 * false, a null image and no band. The expected pixels come from the linked Qt at run time, so a
 * change in Qt's smoothing can fail the first test while the scaler stays the same.
 */
#include "recorder/render/RecorderSmoothScale.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <random>

using namespace pierlane;

namespace {

// Every pixel a different colour, so that any weight or rounding that
// parts from the engine's shows.
QImage noise(int width, int height, unsigned seed = 7)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The seed is fixed and the standard defines this generator's sequence, so a failing pixel
    // turns up at the same place on each run.
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = 0xff000000u | (random() & 0xffffffu);
    }
    return image;
}

// What the raster engine draws there: the picture drawn smooth through the
// mapping, clipped to the area.
QImage engineDrawn(const QImage& picture, const QTransform& mapping, const QRect& area)
{
    // The canvas starts at (0, 0) so that the mapping is used unshifted. QRect::right() is the
    // last column inside, hence the + 1: QRect(70, 50, 1780, 980) needs 1850 by 1030 pixels.
    QImage canvas(area.right() + 1, area.bottom() + 1, QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The clip is set before the transform, so it is taken in canvas pixels. Set afterwards, it
    // would be scaled and moved along with the picture.
    painter.setClipRect(area);
    painter.setTransform(mapping);
    painter.drawImage(QPointF(0, 0), picture);
    painter.end();
    return canvas.copy(area);
}

// Counts the pixels whose colour differs, with the alpha byte forced to 255 on both sides so that
// it plays no part. The loops follow a's size, so b must be at least as large. The first
// difference in row order goes into *first, which stays untouched when there is none.
int differing(const QImage& a, const QImage& b, QPoint* first)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) | 0xff000000u) != (b.pixel(x, y) | 0xff000000u) && count++ == 0)
                *first = QPoint(x, y);
    return count;
}

} // namespace

// Each pixel equals the raster engine's own, enlarged or shrunk down to half
// size, with either set of loops.
TEST(RecorderSmoothScale, SmoothsEveryPixelAsTheRasterEngineDoes)
{
    struct Case {
        const char* name;
        QSize picture;
        QTransform mapping;
        QRect area;
    };
    // QTransform applies the left factor first: the crop corner moves to the origin, the picture
    // is scaled, then moved to its place. In the first case x = 1056 becomes 864, then 1014, then
    // 1073.3.
    const auto placed = [](QPointF crop, double sx, double sy, QPointF at) {
        return QTransform::fromTranslate(-crop.x(), -crop.y()) * QTransform::fromScale(sx, sy)
             * QTransform::fromTranslate(at.x(), at.y());
    };
    // Each area lies inside its mapped picture, so no background is expected in it. At two thirds,
    // 640 columns span 10.25 to about 436.9 and the area takes columns 12 to 411.
    const std::vector<Case> cases{
        {"a 1080p take zoomed 1.25x into a padded 1080p frame", QSize(1920, 1080),
         placed({192, 108}, 1014.0 / 864, 1014.0 / 864, {59.3, 33.1}), QRect(70, 50, 1780, 980)},
        {"shrunk to two thirds", QSize(640, 360), placed({0, 0}, 2.0 / 3, 2.0 / 3, {10.25, 7.5}),
         QRect(12, 9, 400, 220)},
        {"shrunk a little, as a 1080p take in a padded frame", QSize(1920, 1080),
         placed({0, 0}, 1802.0 / 1920, 1802.0 / 1920, {59, 33}), QRect(61, 36, 1795, 1006)},
        {"shrunk to just over half", QSize(500, 300), placed({0, 0}, 0.5001, 0.5001, {3.7, 2.2}),
         QRect(5, 4, 240, 140)},
        {"enlarged eight times", QSize(64, 48), placed({8, 6}, 8, 8, {0.4, 0.9}), QRect(4, 4, 380, 280)},
        {"wider than one pass of the engine", QSize(3000, 120), placed({10, 10}, 1.137, 1.137, {1.3, 0.6}),
         QRect(3, 2, 3300, 90)},
        {"stretched unevenly", QSize(300, 200), placed({5, 5}, 1.31, 0.77, {2.5, 1.5}), QRect(4, 3, 370, 140)},
        {"a single row", QSize(200, 100), placed({0, 0}, 1.5, 1.5, {0.5, 0.5}), QRect(2, 40, 290, 1)},
        {"narrower than one block of columns", QSize(200, 100), placed({0, 0}, 1.2, 1.2, {0.5, 0.5}),
         QRect(20, 20, 5, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = noise(c.picture.width(), c.picture.height());
        ASSERT_TRUE(RecorderSmoothScale::reproduces(picture, c.mapping, c.area));
        const QImage expected = engineDrawn(picture, c.mapping, c.area);
        for (const auto kernel : {RecorderSmoothScale::Kernel::portable, RecorderSmoothScale::Kernel::widest}) {
            SCOPED_TRACE(kernel == RecorderSmoothScale::Kernel::portable ? "portable loops" : "widest loops");
            const QImage made = RecorderSmoothScale::smoothed(picture, c.mapping, c.area, kernel);
            // A null image has no pixels to compare, so differing() would return 0 for it and the
            // check below would pass.
            ASSERT_EQ(made.size(), c.area.size());
            QPoint first(-1, -1);
            const int count = differing(made, expected, &first);
            // The message is evaluated only on a failure, when first holds a real position, so
            // pixel() is never asked for (-1, -1).
            EXPECT_EQ(count, 0) << "first at " << first.x() << "," << first.y() << ": " << std::hex
                                << made.pixel(first) << " instead of " << expected.pixel(first);
        }
        // Handed out in bands of five rows, the same pixels, each band once
        // and in order.
        QImage assembled(c.area.size(), QImage::Format_RGB32);
        // A row that no band delivers stays red and shows up as a difference from the noise.
        assembled.fill(Qt::red);
        int next = c.area.top();
        const bool banded = RecorderSmoothScale::smoothInBands(
            picture, c.mapping, c.area, 5, [&](const QImage& band, int top) {
                // The band's top counts in the mapping's coordinates, not from the area's first
                // row, so drawing subtracts area.top(). For the single row at y = 40, the band
                // comes with top 40, is drawn at 0 and moves next to 41.
                EXPECT_EQ(top, next);
                EXPECT_EQ(band.width(), c.area.width());
                EXPECT_LE(band.height(), 5);
                next = top + band.height();
                QPainter painter(&assembled);
                painter.drawImage(QPoint(0, top - c.area.top()), band);
            });
        ASSERT_TRUE(banded);
        EXPECT_EQ(next, c.area.bottom() + 1);
        QPoint first(-1, -1);
        EXPECT_EQ(differing(assembled, expected, &first), 0) << "in bands, first at " << first.x() << "," << first.y();
        // Written straight onto a canvas: the same pixels there, and not one
        // pixel beside them touched.
        for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            // Two spare columns to the right and two spare rows below, besides the margin left of
            // and above the area, give a stray write somewhere to show.
            QImage canvas(c.area.right() + 3, c.area.bottom() + 3, format);
            canvas.fill(Qt::red);
            ASSERT_TRUE(RecorderSmoothScale::smoothOnto(picture, c.mapping, c.area, canvas));
            EXPECT_EQ(differing(canvas.copy(c.area), expected, &first), 0)
                << "onto the canvas, first at " << first.x() << "," << first.y();
            // Once the area itself is painted red again, whatever still differs from red was
            // written beside it. The conversion lets both canvas formats be compared with the same
            // red image.
            QImage around = canvas.convertToFormat(QImage::Format_RGB32);
            {
                QPainter painter(&around);
                painter.fillRect(c.area, Qt::red);
            }
            QImage red(around.size(), QImage::Format_RGB32);
            red.fill(Qt::red);
            EXPECT_EQ(differing(around, red, &first), 0) << "written beside the area at " << first.x() << ","
                                                         << first.y();
        }
    }
}

// Onto a canvas it cannot take the area in, or whose pixels are not 32-bit
// colour, nothing is written.
TEST(RecorderSmoothScale, WritesOntoOnlyACanvasThatHoldsTheArea)
{
    const QImage picture = noise(200, 100);
    const QTransform mapping = QTransform::fromScale(1.2, 1.2);
    struct Case {
        const char* name;
        QImage::Format format;
        QSize size;
        QRect area;
    };
    // The first area needs 110 columns of a canvas with 100, and the second starts at row -1. In
    // the last two cases the area fits the canvas, which leaves the pixel format as the obstacle.
    const std::vector<Case> cases{
        {"an area past the canvas's edge", QImage::Format_RGB32, QSize(100, 60), QRect(10, 10, 100, 40)},
        {"an area above the canvas", QImage::Format_RGB32, QSize(100, 60), QRect(10, -1, 50, 20)},
        {"24-bit pixels", QImage::Format_RGB888, QSize(240, 120), QRect(10, 10, 100, 40)},
        {"unpremultiplied alpha", QImage::Format_ARGB32, QSize(240, 120), QRect(10, 10, 100, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage canvas(c.size, c.format);
        canvas.fill(Qt::red);
        // A deep copy, because a plain assignment would share the pixels, and a write that went
        // around Qt's detaching would then change both images.
        const QImage before = canvas.copy();
        EXPECT_FALSE(RecorderSmoothScale::smoothOnto(picture, mapping, c.area, canvas));
        EXPECT_EQ(canvas, before);
    }
}

// Where the engine would smooth another way, or the picture has see-through
// pixels to blend, nothing is made and the caller draws through the engine.
TEST(RecorderSmoothScale, LeavesToTheEngineWhatItSmoothsOtherwise)
{
    const QImage opaque = noise(100, 80);
    const QRect area(0, 0, 50, 40);
    QImage seeThrough(100, 80, QImage::Format_ARGB32_Premultiplied);
    seeThrough.fill(QColor(10, 20, 30, 128));
    QTransform rotated;
    rotated.rotate(10);
    struct Case {
        const char* name;
        QImage picture;
        QTransform mapping;
    };
    const std::vector<Case> cases{
        {"a picture with alpha", seeThrough, QTransform::fromScale(1.2, 1.2)},
        {"shrunk below half", opaque, QTransform::fromScale(0.45, 0.45)},
        {"shrunk to a speck", opaque, QTransform::fromScale(1e-5, 1e-5)},
        {"shrunk to nothing, with no inverse", opaque, QTransform::fromScale(1e-12, 1e-12)},
        {"enlarged more than 256 times", opaque, QTransform::fromScale(1e3, 1e3)},
        {"rotated", opaque, rotated},
        {"moved only, not scaled", opaque, QTransform::fromTranslate(0.5, 0.5)},
        {"mirrored", opaque, QTransform::fromScale(-1.2, 1.2)},
        {"no picture", QImage(), QTransform::fromScale(1.2, 1.2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(RecorderSmoothScale::reproduces(c.picture, c.mapping, area));
        EXPECT_TRUE(RecorderSmoothScale::smoothed(c.picture, c.mapping, area).isNull());
        // Returning false is not enough: the callback must not have run either, or a caller would
        // hold some bands and then draw the whole again.
        bool taken = false;
        EXPECT_FALSE(RecorderSmoothScale::smoothInBands(c.picture, c.mapping, area, 8,
                                                        [&](const QImage&, int) { taken = true; }));
        EXPECT_FALSE(taken);
    }
    // The scale of 1.2 is one the first test sees accepted, so here it is the empty area that is
    // refused.
    EXPECT_FALSE(RecorderSmoothScale::reproduces(opaque, QTransform::fromScale(1.2, 1.2), QRect()));
}
