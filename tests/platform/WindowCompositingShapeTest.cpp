// The shape a window that cuts itself to its outline takes under a
// compositor: the outline and the pixels along its edge.

#include "platform/WindowCompositing.h"

#include <QRegion>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(WindowCompositingShape, TheEdgePixelsAreThoseNextToTheShapeAcrossEdgesAndCorners)
{
    struct Case {
        const char* name;
        QRegion shape;
        QRegion expected;
    };
    const std::vector<Case> cases{
        {"one pixel", QRegion(5, 5, 1, 1), QRegion(4, 4, 3, 3)},
        {"a block", QRegion(10, 20, 4, 2), QRegion(9, 19, 6, 4)},
        {"two apart", QRegion(0, 0, 1, 1) + QRegion(4, 0, 1, 1), QRegion(-1, -1, 3, 3) + QRegion(3, -1, 3, 3)},
        {"nothing", QRegion(), QRegion()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(WindowCompositing::withEdgePixels(c.shape).xored(c.expected).isEmpty());
    }
    // A rounded outline keeps its corner cut: only the pixels touching it
    // join, not the window's square corner.
    const QRegion rounded = WindowCompositing::roundedShape(QSize(100, 40), 12);
    const QRegion grown = WindowCompositing::withEdgePixels(rounded);
    EXPECT_TRUE(grown.contains(rounded.boundingRect().center()));
    EXPECT_FALSE(grown.contains(QPoint(0, 0)));
    EXPECT_FALSE(grown.contains(QPoint(99, 39)));
}
