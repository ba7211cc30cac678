// The lyric list's vertical fade: the mask it makes, filled into an image and
// read back along the height.
#include "music/LyricsFade.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pierlane;

namespace {

// The fade over a 40 x `height` image placed at `top`.
QImage fadeImage(int height, double top = 0)
{
    QImage image(40, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF rect(0, top, 40, height - top);
    painter.fillRect(rect, LyricsFade::gradient(rect));
    return image;
}

TEST(LyricsFade, ShowsAt5And94PercentAtHalfOpacity)
{
    const int height = 200;
    const QImage image = fadeImage(height);
    const auto alphaAt = [&](double fraction) {
        // The row whose centre lies at the fraction.
        const int row = std::min(int(std::floor(fraction * height)), height - 1);
        return qAlpha(image.pixel(20, row)) / 255.0;
    };
    const struct {
        double fraction;
        double alpha;
    } cases[] = {{0.05, 0.5}, {0.94, 0.5}, {0.5, 1}, {0.2, 1}, {0.8, 1}, {0.0, 0}, {0.999, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(alphaAt(c.fraction), c.alpha, 0.04) << c.fraction;
    EXPECT_EQ(image.pixel(0, 100), image.pixel(39, 100)) << "the fade is vertical";
}

TEST(LyricsFade, FollowsTheRectangleItIsMadeFor)
{
    // The fade of the lower half starts clear at that half's top edge.
    const QImage image = fadeImage(100, 50);
    EXPECT_EQ(qAlpha(image.pixel(5, 2)), 0); // outside: nothing filled
    EXPECT_LT(qAlpha(image.pixel(5, 50)), 30);
    EXPECT_EQ(qAlpha(image.pixel(5, 75)), 255);
    EXPECT_LT(qAlpha(image.pixel(5, 99)), 30);
}

} // namespace
