// The common frame's rules: height padding, compact rule, which faces take
// clicks, backing, padding, scale, shadow and the album wash.
#include "widgets/WidgetFrame.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

// Feeds hand-picked values to static rules of WidgetFrame and compares the results with literals,
// so no window, store or event loop takes part. Inputs sit on or beside the limits: a threshold
// and one point less, 69.9 against 70, NaN in place of a number. The tests share no state and can
// run in any order.
TEST(WidgetFrame, HeightPaddingAndCompactRule)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double dockHeight, padding, expected;
    };
    // Height caps the padding: 20 shrinks to 6 at height 48 and to 4 at height 40, while 6 passes
    // unchanged at 64. The result stays within 4 and 16 here: 2 is raised to 4, 30 is cut to 16,
    // and NaN falls to 4.
    for (const Case& c : std::vector<Case>{{48, 20, 6}, {40, 20, 4}, {64, 6, 6}, {64, 2, 4}, {100, nan, 4},
                                           {200, 30, 16}}) {
        EXPECT_DOUBLE_EQ(WidgetFrame::heightPadding(c.dockHeight, c.padding), c.expected)
            << c.dockHeight << " " << c.padding;
    }
    DockWidget widget = DockWidget::create(WidgetKind::clock);
    const double threshold = 0.72 * defaultWidth(WidgetKind::clock);
    EXPECT_FALSE(WidgetFrame::isCompact(widget, threshold)) << "exactly 0.72 x is not compact";
    EXPECT_TRUE(WidgetFrame::isCompact(widget, threshold - 1));
    // The stored flag wins over the measured width, so even 1000 points count as compact.
    widget.compact = true;
    EXPECT_TRUE(WidgetFrame::isCompact(widget, 1000));
}

TEST(WidgetFrame, OnlyTheNineDisplayFacesGetTheWholeWidgetTap)
{
    int display = 0;
    for (WidgetKind kind : allCases<WidgetKind>()) {
        if (!WidgetFrame::interactiveContent(kind)) {
            ++display;
            // A desk tool has to handle its own clicks, so it may not be among the faces whose tap
            // the frame takes.
            EXPECT_FALSE(isDeskTool(kind));
        }
    }
    EXPECT_EQ(display, 9);
    EXPECT_FALSE(WidgetFrame::interactiveContent(WidgetKind::clock));
    EXPECT_TRUE(WidgetFrame::interactiveContent(WidgetKind::search));
    EXPECT_TRUE(WidgetFrame::interactiveContent(WidgetKind::screenRecorder));
}

TEST(WidgetFrame, BackingSurfaceAndPadding)
{
    DockConfiguration configuration = DockConfiguration::standard();
    // With no glass settings the opacity comes from the fallback, 0.15.
    configuration.glassSettings.reset();
    EXPECT_DOUBLE_EQ(WidgetFrame::backingOpacity(configuration), 0.15);
    EXPECT_FALSE(WidgetFrame::hasBacking(0));
    EXPECT_FALSE(WidgetFrame::hasBacking(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(WidgetFrame::hasBacking(0.15));

    struct Case {
        WidgetKind kind;
        bool preview, segmented, dark, backing, expected;
    };
    // Photo draws no surface even with preview, segmented and backing set. Clock goes without one
    // just when dark is set and the other three are not; each later row flips one input of that
    // case and gets the surface back.
    for (const Case& c : std::vector<Case>{{WidgetKind::photo, true, true, false, true, false},
                                           {WidgetKind::clock, false, false, true, false, false},
                                           {WidgetKind::clock, false, false, true, true, true},
                                           {WidgetKind::clock, false, false, false, false, true},
                                           {WidgetKind::clock, true, false, true, false, true},
                                           {WidgetKind::clock, false, true, true, false, true}}) {
        EXPECT_EQ(WidgetFrame::drawsSurface(c.kind, c.preview, c.segmented, c.dark, c.backing), c.expected);
    }
    EXPECT_DOUBLE_EQ(WidgetFrame::horizontalPadding(WidgetKind::clock, 69.9), 8);
    EXPECT_DOUBLE_EQ(WidgetFrame::horizontalPadding(WidgetKind::clock, 70), 12);
    EXPECT_DOUBLE_EQ(WidgetFrame::horizontalPadding(WidgetKind::photo, 100), 0);
}

TEST(WidgetFrame, ScaleShadowBorderAndWash)
{
    EXPECT_DOUBLE_EQ(WidgetFrame::scale(false, true, true), 0.985) << "press wins over hover";
    EXPECT_DOUBLE_EQ(WidgetFrame::scale(false, false, true), 1.008);
    EXPECT_DOUBLE_EQ(WidgetFrame::scale(false, false, false), 1);
    // The first argument switches both effects off: pressed and hovered together still give 1.
    EXPECT_DOUBLE_EQ(WidgetFrame::scale(true, true, true), 1);

    const auto hovered = WidgetFrame::shadow(WidgetKind::clock, true, false, true, false, false);
    // QColor keeps channels as integers, so 0.28 does not read back exactly; the expected value
    // takes the same rounding.
    EXPECT_EQ(hovered.color.alphaF(), QColor::fromRgbF(0, 0, 0, 0.28f).alphaF()) << "hover shows even without backing";
    EXPECT_DOUBLE_EQ(hovered.radius, 10);
    EXPECT_DOUBLE_EQ(hovered.y, 3);
    EXPECT_EQ(WidgetFrame::shadow(WidgetKind::clock, false, false, true, false, false).color.alpha(), 0)
        << "no resting shadow without a backing";
    EXPECT_GT(WidgetFrame::shadow(WidgetKind::clock, false, false, true, false, true).color.alpha(), 0);
    EXPECT_EQ(WidgetFrame::shadow(WidgetKind::github, true, true, true, true, true).color.alpha(), 0);
    EXPECT_DOUBLE_EQ(WidgetFrame::borderOpacity(true), 0.14);
    EXPECT_DOUBLE_EQ(WidgetFrame::borderOpacity(false), 0);

    EXPECT_TRUE(WidgetFrame::showsAmbientWash(WidgetKind::clock, true, true));
    EXPECT_FALSE(WidgetFrame::showsAmbientWash(WidgetKind::clock, false, true));
    EXPECT_FALSE(WidgetFrame::showsAmbientWash(WidgetKind::clock, true, false));
    for (WidgetKind kind : {WidgetKind::music, WidgetKind::github, WidgetKind::weather, WidgetKind::search})
        EXPECT_FALSE(WidgetFrame::showsAmbientWash(kind, true, true));
}
