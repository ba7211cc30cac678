// The lyric list's vertical fade: its opacity along the height, and what it
// leaves of content it masks.
#include "music/LyricsFade.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace pierlane;

namespace {

TEST(LyricsFade, OpacityAlongTheHeight)
{
    const struct {
        double fraction;
        double opacity;
    } cases[] = {
        {0, 0},      {0.05, 0.5}, {0.1, 1},   {0.5, 1},  {0.88, 1}, {0.94, 0.5},
        {1, 0},      {-0.1, 0},   {1.2, 0},   {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LyricsFade::opacity(c.fraction), c.opacity, 1e-9) << c.fraction;
}

TEST(LyricsFade, ContentAt5And94PercentShowsAtHalfOpacity)
{
    // White content 200 pixels tall, masked.
    const int height = 200;
    QImage image(40, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    LyricsFade::apply(image);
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
    // The mask keeps the content's colour where it shows.
    EXPECT_EQ(QColor(image.pixel(20, height / 2)), QColor(Qt::white));
}

TEST(LyricsFade, MasksOnlyTheGivenRectangleOfAPainter)
{
    QImage image(10, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        LyricsFade::apply(painter, QRectF(0, 50, 10, 50));
    }
    EXPECT_EQ(qAlpha(image.pixel(5, 2)), 255); // outside: untouched
    EXPECT_LT(qAlpha(image.pixel(5, 50)), 30); // the top edge of the masked part
    EXPECT_EQ(qAlpha(image.pixel(5, 75)), 255);
}

} // namespace
