// The tool backdrop: black from opaque at the top to 0.84 at the bottom, fully
// opaque under Reduce Transparency, which it follows from the system.
#include "widgets/kit/DeskToolBackdrop.h"

#include "platform/SystemAppearance.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Alpha at the top and bottom rows of a painted backdrop.
std::pair<int, int> edgeAlphas(bool reduceTransparency)
{
    QImage image(40, 200, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DeskToolBackdrop::paint(painter, QRectF(image.rect()), reduceTransparency);
    painter.end();
    return {qAlpha(image.pixel(20, 0)), qAlpha(image.pixel(20, 199))};
}

} // namespace

TEST(DeskToolBackdrop, GradientRunsFromOpaqueToTheLastStop)
{
    const auto [top, bottom] = edgeAlphas(false);
    EXPECT_EQ(top, 255);
    EXPECT_NEAR(bottom, 0.84 * 255, 2);
    const auto [solidTop, solidBottom] = edgeAlphas(true);
    EXPECT_EQ(solidTop, 255);
    EXPECT_EQ(solidBottom, 255);
}

TEST(DeskToolBackdrop, FollowsTheSystemsReduceTransparency)
{
    MemorySystemAppearance system;
    system.set({false, false, true, false});
    {
        DeskToolBackdrop backdrop(system);
        EXPECT_TRUE(backdrop.reduceTransparency());
        system.set({false, false, false, false});
        EXPECT_FALSE(backdrop.reduceTransparency());
        backdrop.resize(20, 100);
        QImage image(backdrop.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        backdrop.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_LT(qAlpha(image.pixel(10, 99)), 240);
    }
}
