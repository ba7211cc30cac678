/*
 * Checks how DockLayout divides a bar's width among its widgets, with sums that can be redone by
 * hand. Chrome comes off the budget first, then widgets are admitted in order at their minimum
 * plus a spacing step, and the shown ones shrink or grow from their preferred widths. Helpers
 * build the input, and resulting widths are looked up by widget id. Nearly every sum rests on the
 * default chrome of 86 and on the width bounds of the widget kinds.
 */
#include "dock/model/DockLayout.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

// Used only as an input; as an expected value it would fail, since not-a-number never equals
// itself.
constexpr double layoutNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double layoutInf = std::numeric_limits<double>::infinity();

DockWidget layoutWidget(WidgetKind kind, double width, std::optional<bool> preserveWidth = std::nullopt)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    w.preserveWidth = preserveWidth;
    return w;
}

// Height 64, padding 6, spacing 4, icon 34: inset 6, trash 44, chrome 86,
// spacing step 4.
DockConfiguration bar(QList<DockWidget> widgets, double widthLimit = 1100)
{
    // The other fields keep their defaults, which the sums below depend on.
    DockConfiguration c;
    c.widgets = std::move(widgets);
    c.widthLimit = widthLimit;
    return c;
}

QList<WidgetKind> kinds(const QList<DockWidget>& widgets)
{
    QList<WidgetKind> result;
    for (const DockWidget& w : widgets)
        result.append(w.kind);
    return result;
}

double widthOf(const DockLayout& layout, const DockWidget& w)
{
    // A missing id is reported here, and the -1 then fails the caller's comparison as well, since
    // no expected width is negative.
    EXPECT_TRUE(layout.widths.contains(w.id)) << rawValue(w.kind).toStdString();
    return layout.widths.value(w.id, -1);
}

} // namespace

// The rows agree with an icon size held to 24..256, plus 10, then capped at the height or at 44,
// whichever is larger. So 20 gives 24 + 10 = 34, 300 at height 400 gives 256 + 10 = 266, and 300
// at height 60 gives 60. A height that is not a number leaves the cap at 44.
TEST(DockLayoutTest, TrashWidth)
{
    struct Case {
        double iconSize, height, expected;
    };
    const std::vector<Case> cases{
        {300, 60, 60}, {20, 40, 34}, {34, 64, 44}, {layoutNaN, 64, 34}, {100, layoutNaN, 44},
        {300, 400, 266}, {290, 400, 266}, {100, 30, 44}, {-layoutInf, 64, 34},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.iconSize = test.iconSize;
        c.height = test.height;
        EXPECT_EQ(DockLayout::trashWidth(c), test.expected) << test.iconSize << " " << test.height;
    }
}

// Each sum is twice the padding, a constant 26, the trash width and the trash gap. The gap stays
// within 4 to 10: spacing 0 gives 4 and spacing 20 gives 10.
TEST(DockLayoutTest, ChromeWidth)
{
    struct Case {
        double height, padding, spacing, expected;
    };
    const std::vector<Case> cases{
        {64, 6, 4, 12 + 26 + 44 + 4},
        {64, 6, 0, 12 + 26 + 44 + 4},
        {64, 6, 20, 12 + 26 + 44 + 10},
        {64, 6, layoutNaN, 12 + 26 + 44 + 4},
        {64, layoutNaN, 4, 8 + 26 + 44 + 4},
        {64, 30, 4, 28 + 26 + 44 + 4},  // padding 16, limited by half height 14
        {100, 30, 4, 32 + 26 + 44 + 4}, // padding limited to 16
        {layoutNaN, 6, 4, 8 + 26 + 44 + 4},   // half height not a number: 4; trash capped at 44
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.height = test.height;
        c.padding = test.padding;
        c.spacing = test.spacing;
        EXPECT_EQ(DockLayout::chromeWidth(c), test.expected) << test.height << " " << test.padding << " " << test.spacing;
    }
}

TEST(DockLayoutTest, NoWidgets)
{
    const DockLayout layout = DockLayout::resolve(bar({}), 700, {});
    EXPECT_TRUE(layout.visible.isEmpty());
    EXPECT_TRUE(layout.overflow.isEmpty());
    EXPECT_TRUE(layout.widths.isEmpty());
    EXPECT_EQ(layout.width, 700);
}

// The rows expecting 86 have a budget below the chrome, so no widget is admitted and both must
// turn up in overflow in their original order. An available width that is not a number is ignored
// and the limit stands.
TEST(DockLayoutTest, BudgetIsTheSmallerOfLimitAndAvailableButNeverBelowChrome)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 90), layoutWidget(WidgetKind::activity, 60)};
    struct Case {
        double widthLimit, available, expected;
    };
    const std::vector<Case> cases{{1100, 700, 700}, {500, 700, 500}, {50, 700, 86}, {1100, 10, 86}, {1100, layoutNaN, 1100}};
    for (const Case& test : cases) {
        const DockLayout layout = DockLayout::resolve(bar(widgets, test.widthLimit), test.available, {});
        EXPECT_EQ(layout.width, test.expected) << test.widthLimit << " " << test.available;
        if (test.expected == 86) {
            EXPECT_TRUE(layout.visible.isEmpty());
            EXPECT_EQ(kinds(layout.overflow), (QList<WidgetKind>{WidgetKind::clock, WidgetKind::activity}));
        }
    }
}

// The pinned music widget would bring the sum to 86 + 84 + 504 = 674. The activity widget after it
// would have fitted, at 170 + 64 = 234, but overflow is the tail of the list, so widget order
// holds across both lists.
TEST(DockLayoutTest, FirstWidgetThatDoesNotFitSendsAllLaterOnesToOverflow)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 90), layoutWidget(WidgetKind::music, 500, true),
                                    layoutWidget(WidgetKind::activity, 60), layoutWidget(WidgetKind::battery, 64)};
    const DockLayout layout = DockLayout::resolve(bar(widgets), 400, {});
    EXPECT_EQ(kinds(layout.visible), (QList<WidgetKind>{WidgetKind::clock}));
    EXPECT_EQ(kinds(layout.overflow), (QList<WidgetKind>{WidgetKind::music, WidgetKind::activity, WidgetKind::battery}));
    EXPECT_EQ(layout.widths.size(), 1);
    EXPECT_EQ(widthOf(layout, widgets[0]), 180); // the slack goes to the one shown widget, up to its bound
}

// Admission allows for rounding: a budget short by 0.0000005 still shows the clock, one short by
// 0.01 does not. The clock then gives up its whole room of 120 - 80 = 40.
TEST(DockLayoutTest, AWidgetLandingExactlyOnTheBudgetIsShown)
{
    // chrome 86 + clock minimum 80 + step 4 = 170.
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 120)};
    const std::vector<std::pair<double, bool>> cases{{170, true}, {170 - 0.0000005, true}, {169.99, false}};
    for (const auto& [budget, shown] : cases) {
        const DockLayout layout = DockLayout::resolve(bar(widgets), budget, {});
        EXPECT_EQ(layout.visible.size(), shown ? 1 : 0) << budget;
        if (shown) {
            EXPECT_NEAR(widthOf(layout, widgets[0]), 80, 1e-6);
        }
    }
}

// An excess of 20 over a total room of 40 gives a fraction of one half: the clock loses 15 and the
// weather widget 5, so both land on 95.
TEST(DockLayoutTest, ShrinkTakesTheSameFractionOfEveryWidgetsRoom)
{
    // clock 110 has 30 of room, weather 100 has 10; 304 - 284 = 20 too wide.
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 110), layoutWidget(WidgetKind::weather, 100)};
    const DockLayout layout = DockLayout::resolve(bar(widgets), 284, {});
    ASSERT_EQ(layout.visible.size(), 2);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[0]), 95);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[1]), 95);
}

// Preferred widths come to 86 + 110 + 100 + 400 + 12 = 708 against a budget of 438. The excess of
// 270 equals the room of 30 + 10 + 230, so the fraction is exactly 1.
TEST(DockLayoutTest, ExcessEqualToTheRoomLeavesEveryWidgetAtItsMinimum)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 110), layoutWidget(WidgetKind::weather, 100),
                                    layoutWidget(WidgetKind::music, 400)};
    const DockLayout layout = DockLayout::resolve(bar(widgets), 86 + 84 + 94 + 174, {});
    ASSERT_EQ(layout.visible.size(), 3);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[0]), 80);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[1]), 90);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[2]), 170);
}

// Each widget is offered 10. The 6 the clock cannot take are not handed on, so the parts add up to
// 458 and 6 of the 464 stay unused.
TEST(DockLayoutTest, GrowSharesSlackEvenlyAndDropsWhatACapCutsOff)
{
    // Total 86 + 336 + 12 = 434; 30 of slack over three widgets, the clock can take only 4.
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 176), layoutWidget(WidgetKind::weather, 100),
                                    layoutWidget(WidgetKind::activity, 60)};
    const DockLayout layout = DockLayout::resolve(bar(widgets), 464, {});
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[0]), 180);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[1]), 110);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[2]), 70);
}

// Unlike a clock at 176, one already at 180 is left out before the slack is divided, so the
// divisor is 1 and not 2.
TEST(DockLayoutTest, WidgetsAtTheirUpperBoundDoNotTakeAShare)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 180), layoutWidget(WidgetKind::weather, 100)};
    // 86 + 280 + 8 = 374; 20 of slack all go to the weather widget.
    const DockLayout layout = DockLayout::resolve(bar(widgets), 394, {});
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[0]), 180);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[1]), 120);
}

// A pinned width acts as minimum and maximum at once. The last check has a budget of 293, one
// short of 86 + 114 + 94; with the clock's usual minimum of 80 both widgets would have fitted.
TEST(DockLayoutTest, PreservedWidthNeitherShrinksNorGrows)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::clock, 110, true), layoutWidget(WidgetKind::weather, 100, false)};
    // Crowded: 86 + 110 + 100 + 8 = 304 against 294; only the weather widget gives way.
    const DockLayout crowded = DockLayout::resolve(bar(widgets), 294, {});
    EXPECT_DOUBLE_EQ(widthOf(crowded, widgets[0]), 110);
    EXPECT_DOUBLE_EQ(widthOf(crowded, widgets[1]), 90);
    // Roomy: all 96 of slack go to the weather widget.
    const DockLayout roomy = DockLayout::resolve(bar(widgets), 400, {});
    EXPECT_DOUBLE_EQ(widthOf(roomy, widgets[0]), 110);
    EXPECT_DOUBLE_EQ(widthOf(roomy, widgets[1]), 196);
    // Its preferred width is also its minimum when deciding what fits.
    EXPECT_EQ(DockLayout::resolve(bar(widgets), 86 + 114 + 94 - 1, {}).visible.size(), 1);
}

// A width is held to the bounds of its kind, 80..180 for a clock, and one that is not a number
// becomes the lower bound. The date-only rows ignore the set width and go by height less two
// paddings, times the height fraction: 96 x 0.65 = 62.4 gives 44, while 96 x 0.75 = 72 gives 58.
TEST(DockLayoutTest, PreferredWidth)
{
    struct Case {
        const char* name;
        WidgetKind kind;
        double width, height, padding, fraction;
        bool dateOnly;
        double expected;
    };
    const std::vector<Case> cases{
        {"clamped up", WidgetKind::clock, 10, 64, 6, 1, false, 80},
        {"clamped down", WidgetKind::clock, 1000, 64, 6, 1, false, 180},
        {"not finite", WidgetKind::music, layoutNaN, 64, 6, 1, false, 170},
        {"in range", WidgetKind::music, 321, 64, 6, 1, false, 321},
        {"calendar, full", WidgetKind::calendar, 200, 64, 6, 1, false, 200},
        {"date only, inner 52", WidgetKind::calendar, 200, 64, 6, 1, true, 44},
        {"date only, inner 68", WidgetKind::calendar, 280, 100, 16, 1, true, 44},
        {"date only, inner 96", WidgetKind::calendar, 120, 128, 16, 1, true, 58},
        {"date only, inner 96 at 0.65", WidgetKind::calendar, 120, 128, 16, 0.65, true, 44},
        {"date only, inner 96 at 0.75", WidgetKind::calendar, 120, 128, 16, 0.75, true, 58},
        {"date only, fraction NaN", WidgetKind::calendar, 120, 128, 16, layoutNaN, true, 44},
        {"date only, other kinds unchanged", WidgetKind::clock, 100, 64, 6, 1, true, 100},
    };
    for (const Case& test : cases) {
        DockConfiguration c;
        c.height = test.height;
        c.padding = test.padding;
        DockWidget w = layoutWidget(test.kind, test.width);
        w.heightFraction = test.fraction;
        EXPECT_EQ(DockLayout::preferredWidth(w, c, {test.dateOnly}), test.expected) << test.name;
    }
}

// The date-only width of 44 is below the calendar's usual minimum, so it has to count as the
// minimum too when deciding what fits.
TEST(DockLayoutTest, DateOnlyCalendarKeepsItsFixedWidthWhenCrowded)
{
    const QList<DockWidget> widgets{layoutWidget(WidgetKind::calendar, 250), layoutWidget(WidgetKind::clock, 120)};
    // 86 + 44 + 4 + 80 + 4: only the clock can give way.
    const DockLayout layout = DockLayout::resolve(bar(widgets), 218, {true});
    ASSERT_EQ(layout.visible.size(), 2);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[0]), 44);
    EXPECT_DOUBLE_EQ(widthOf(layout, widgets[1]), 80);
    // Without the date-only flag the calendar needs its lower bound and the clock no longer fits.
    const DockLayout full = DockLayout::resolve(bar(widgets), 218, {false});
    EXPECT_EQ(kinds(full.overflow), (QList<WidgetKind>{WidgetKind::clock}));
}

// Two widgets of 60 + 3 need 126, and a hundredth less drops the second. The step's floor of 3 is
// separate from the trash gap's floor of 4.
TEST(DockLayoutTest, SpacingStepIsAtLeastThree)
{
    // chrome with spacing below 4 uses a trash gap of 4: 86; every widget adds at least 3.
    for (double spacing : {0.0, -5.0, 2.0, layoutNaN}) {
        DockConfiguration c = bar({layoutWidget(WidgetKind::activity, 60), layoutWidget(WidgetKind::activity, 60)});
        c.spacing = spacing;
        EXPECT_EQ(DockLayout::resolve(c, 86 + 126, {}).visible.size(), 2) << spacing;
        EXPECT_EQ(DockLayout::resolve(c, 86 + 126 - 0.01, {}).visible.size(), 1) << spacing;
    }
}
