#include "platform/DockWindowRole.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

// The strut a dock asks for, measured from the root window's bottom edge
// as the window manager reads it, for single and several monitors.
TEST(DockEdgeStrutTest, TheBottomStrutIsMeasuredFromTheRootWindowsEdgeOverTheDocksColumns)
{
    const QRect single(0, 0, 1024, 768);
    // Side by side, the right one shorter: its bottom is not the root's.
    const QRect wide(0, 0, 1920, 1080);
    const QRect shortRight(1920, 0, 1280, 1024);
    // One above the other, and one below to the right of the first.
    const QRect upper(0, 0, 1024, 768);
    const QRect lower(0, 768, 1024, 768);
    const QRect lowerRight(1024, 768, 1024, 768);
    struct Case {
        const char* name;
        QRect frame;
        QRect root;
        QList<QRect> screens;
        std::optional<DockEdgeStrut> strut;
    };
    const std::vector<Case> cases{
        {"resting on the only monitor", QRect(262, 704, 500, 64), single, {single}, DockEdgeStrut{64, 262, 761}},
        {"a little above the bottom edge", QRect(262, 690, 500, 64), single, {single}, DockEdgeStrut{78, 262, 761}},
        {"on the shorter monitor of two side by side", QRect(2110, 960, 900, 64), QRect(0, 0, 3200, 1080),
         {wide, shortRight}, DockEdgeStrut{120, 2110, 3009}},
        {"on the taller monitor of two side by side", QRect(510, 1016, 900, 64), QRect(0, 0, 3200, 1080),
         {wide, shortRight}, DockEdgeStrut{64, 510, 1409}},
        {"on the upper of two stacked monitors", QRect(262, 704, 500, 64), QRect(0, 0, 1024, 1536),
         {upper, lower}, std::nullopt},
        {"on the lower of two stacked monitors", QRect(262, 1472, 500, 64), QRect(0, 0, 1024, 1536),
         {upper, lower}, DockEdgeStrut{64, 262, 761}},
        {"above a monitor that lies beside its columns", QRect(262, 704, 500, 64), QRect(0, 0, 2048, 1536),
         {upper, lowerRight}, DockEdgeStrut{832, 262, 761}},
        {"below the screen (hidden)", QRect(262, 772, 500, 64), single, {single}, std::nullopt},
        {"empty", QRect(262, 704, 0, 64), single, {single}, std::nullopt},
        {"on no monitor", QRect(262, 704, 500, 64), single, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bottomEdgeStrut(c.frame, c.root, c.screens), c.strut);
    }
}

} // namespace
