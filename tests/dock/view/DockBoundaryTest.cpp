#include "dock/view/DockBoundary.h"

#include <QImage>
#include <cmath>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The edge of a 200 x 60 strip drawn four times enlarged, so that the
// 0.75-point line covers whole pixels.
QImage edgeImage(const DockBoundary& boundary)
{
    QImage image(800, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(4, 4);
    boundary.paintEdge(painter, QRectF(0, 0, 200, 60));
    return image;
}

TEST(DockBoundary, EdgeLiesInsideTheOutlineWithAFadingGradient)
{
    const QImage image = edgeImage({20, 1});
    const int top = image.pixelColor(400, 1).alpha();
    const int bottom = image.pixelColor(400, 238).alpha();
    // White at 3.5 % at the top, 2 % at the bottom.
    EXPECT_NEAR(top, 0.035 * 255, 2);
    EXPECT_NEAR(bottom, 0.02 * 255, 2);
    EXPECT_GT(top, bottom);
    EXPECT_EQ(image.pixelColor(400, 1).red(), 255); // white
    EXPECT_EQ(image.pixelColor(400, 1).blue(), 255);
    // Wholly inside: nothing beyond 0.75 points in, nothing in the corner outside the curve.
    EXPECT_EQ(image.pixelColor(400, 5).alpha(), 0);
    EXPECT_EQ(image.pixelColor(400, 120).alpha(), 0);
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    // The left edge runs down the side.
    EXPECT_GT(image.pixelColor(1, 120).alpha(), 0);

    struct Case {
        double edgeOpacity;
        double expectedTop;
    };
    for (const Case& c : std::vector<Case>{{0, 0}, {0.5, 0.5 * 0.035 * 255}, {-1, 0}, {3, 0.035 * 255}}) {
        SCOPED_TRACE(c.edgeOpacity);
        const DockBoundary boundary{20, c.edgeOpacity};
        EXPECT_NEAR(edgeImage(boundary).pixelColor(400, 1).alpha(), c.expectedTop, 1.5);
    }
}

TEST(DockBoundary, ClipsTheViewToTheRoundedOutline)
{
    struct Case {
        double radius;
        bool cornerCut;
    };
    for (const Case& c : std::vector<Case>{{20, true}, {100, true}, {0, false}}) {
        SCOPED_TRACE(c.radius);
        QWidget host; // a child view: its mask is Qt's, not the window system's
        host.resize(400, 100);
        QWidget& strip = *new QWidget(&host);
        strip.resize(200, 60);
        auto* child = new QWidget(&strip);
        child->setGeometry(strip.rect());
        const DockBoundary boundary{c.radius, 0};
        boundary.apply(strip);

        const QRegion mask = strip.mask();
        EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 200, 60));
        EXPECT_EQ(mask.contains(QPoint(1, 1)), !c.cornerCut);
        EXPECT_EQ(mask.contains(QPoint(198, 58)), !c.cornerCut);
        EXPECT_TRUE(mask.contains(QPoint(100, 30)));
        EXPECT_TRUE(mask.contains(QPoint(100, 0)));

        // The edge sits above the children, transparent to the mouse, and
        // follows the view's size together with the mask.
        auto* edge = strip.findChild<QWidget*>(QStringLiteral("dock-boundary-edge"));
        ASSERT_NE(edge, nullptr);
        EXPECT_TRUE(edge->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(strip.children().last(), edge);
        auto* later = new QWidget(&strip);
        EXPECT_EQ(strip.children().last(), edge);
        EXPECT_NE(later, nullptr);
        host.show();
        strip.resize(300, 80);
        EXPECT_EQ(edge->geometry(), QRect(0, 0, 300, 80));
        EXPECT_EQ(strip.mask().boundingRect(), QRect(0, 0, 300, 80));
        EXPECT_TRUE(strip.mask().contains(QPoint(250, 40)));

        // Applying again keeps one edge.
        const DockBoundary faint{c.radius, 0.5};
        faint.apply(strip);
        EXPECT_EQ(strip.findChildren<QWidget*>(QStringLiteral("dock-boundary-edge")).size(), 1);
    }
}

TEST(DockBoundary, OutlineRadiusStaysWithinHalfTheSmallerSide)
{
    const QRectF bounds(0, 0, 200, 40);
    // With radius 20 (capped from 100) the point (4, 4) is outside; with 0 it is inside.
    const DockBoundary capped{100, 1};
    const DockBoundary square{0, 1};
    const DockBoundary notFinite{std::nan(""), 1};
    EXPECT_FALSE(capped.outline(bounds).contains(QPointF(4, 4)));
    EXPECT_TRUE(capped.outline(bounds).contains(QPointF(20, 4)));
    EXPECT_TRUE(square.outline(bounds).contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(notFinite.outline(bounds).contains(QPointF(0.5, 0.5)));
}

} // namespace
