#include "widgets/kit/WindowPlacement.h"

#include <QRect>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

namespace {

// A tool window placed in a work area that a dock's edge (and a top panel)
// keep short of the screen: centred, and never starting outside it.
TEST(WindowPlacementTest, AToolWindowIsCentredInTheWorkAreaAndNeverStartsOutsideIt)
{
    const QRect aboveDock(0, 0, 1024, 704);
    const QRect betweenPanels(0, 30, 1024, 674);
    struct Case {
        const char* name;
        QRect area;
        QSize size;
        QRect placed;
    };
    const std::vector<Case> cases{
        {"smaller than the area", aboveDock, QSize(400, 300), QRect(312, 202, 400, 300)},
        {"below a top panel", betweenPanels, QSize(400, 300), QRect(312, 217, 400, 300)},
        {"taller than the area", aboveDock, QSize(500, 900), QRect(262, 0, 500, 900)},
        {"wider and taller", aboveDock, QSize(1400, 900), QRect(0, 0, 1400, 900)},
        {"wider, below a top panel", betweenPanels, QSize(1400, 300), QRect(0, 217, 1400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(c.size);
        WindowPlacement::centreIn(&window, c.area);
        EXPECT_EQ(window.geometry(), c.placed);
    }
}

} // namespace
