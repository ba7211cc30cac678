// The artwork sleeve and the placeholder record, read back from offscreen
// images: corner radius, the rim kept inside the square, the drawing
// independent of the playing flag, and the record's geometry.
#include "widgets/kit/MusicArtworkFace.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace pierlane;

namespace {

QImage sleeveImage(double side, bool playing, QColor fill)
{
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MusicArtworkFace::paint(painter, QRectF(10, 10, side, side), playing,
                            [fill](QPainter& into, const QRectF& square) { into.fillRect(square, fill); });
    painter.end();
    return image;
}

QImage recordImage(int side, bool dark)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    MissingMusicArtwork::paint(painter, QRectF(0, 0, side, side), dark);
    painter.end();
    return image;
}

} // namespace

TEST(MusicArtworkFaceTest, CornerRadiusSwitchesAbove36Points)
{
    const std::vector<std::pair<double, double>> cases = {{20, 5}, {36, 5}, {36.5, 7}, {44, 7}, {120, 7}};
    for (const auto& [size, radius] : cases)
        EXPECT_DOUBLE_EQ(MusicArtworkFace::cornerRadius(size), radius) << size;
}

TEST(MusicArtworkFaceTest, SleeveStaysInsideItsSquareWithRoundedCorners)
{
    const QImage image = sleeveImage(48, false, Qt::blue);
    // Nothing outside the 48 x 48 square at (10, 10).
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= 10 && x < 58 && y >= 10 && y < 58;
            if (!inside) {
                ASSERT_EQ(qAlpha(image.pixel(x, y)), 0) << x << "," << y;
            }
        }
    }
    // The corner pixel is cut by the 7-point radius; the middle is the content.
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 0);
    EXPECT_EQ(image.pixelColor(34, 34), QColor(Qt::blue));
    // The edge carries the faint white rim over the content: lighter than
    // the content, but far from white.
    const QColor edge = image.pixelColor(34, 10);
    EXPECT_GT(edge.red(), 0);
    EXPECT_LT(edge.red(), 60);
}

TEST(MusicArtworkFaceTest, PlayingDoesNotChangeTheDrawing)
{
    EXPECT_EQ(sleeveImage(40, true, Qt::red), sleeveImage(40, false, Qt::red));
    EXPECT_EQ(sleeveImage(30, true, Qt::red), sleeveImage(30, false, Qt::red));
}

TEST(MusicArtworkFaceTest, PlaceholderRecordGeometry)
{
    const QRectF area(0, 0, 100, 100);
    const std::array<double, 3> insets = MissingMusicArtwork::grooveInsets(100);
    EXPECT_DOUBLE_EQ(insets[0], 3);
    EXPECT_DOUBLE_EQ(insets[1], 12);
    EXPECT_DOUBLE_EQ(insets[2], 21);
    EXPECT_EQ(MissingMusicArtwork::labelRect(area), QRectF(38, 38, 24, 24));
    EXPECT_EQ(MissingMusicArtwork::holeRect(area), QRectF(49, 49, 2, 2));
    EXPECT_EQ(MissingMusicArtwork::recordColour(), QColor(36, 42, 43));

    const QImage image = recordImage(100, true);
    // The dark body fills the corners, the orange label rings the centre and
    // the hole in the middle is the body's colour again.
    EXPECT_EQ(image.pixelColor(1, 1), QColor(36, 42, 43));
    const QColor label = image.pixelColor(50, 42);
    EXPECT_GT(label.red(), 150);
    EXPECT_GT(label.red(), label.blue() + 60);
    // Each of the four pixels around the centre is mostly covered by the
    // 2-point hole: far darker than the label around it.
    const QColor hole = image.pixelColor(50, 50);
    EXPECT_LT(hole.red(), label.red() - 80);
    EXPECT_LT(image.pixelColor(49, 49).red(), label.red() - 80);
    // A groove at an inset of 12 (a circle of diameter 76) brightens the
    // body a little where it crosses the vertical middle.
    const QColor groove = image.pixelColor(50, 12);
    EXPECT_GT(groove.red() + groove.green() + groove.blue(), 36 + 42 + 43);
}
