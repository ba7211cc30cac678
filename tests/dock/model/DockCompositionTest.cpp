/*
 * Checks how DockComposition::resolve divides a bar between pinned applications, running
 * applications and widgets. Two builders supply an application-only bar and a standard bar with
 * widgets. The tests adjust one of them, pass it to resolve with a running count, an available
 * width, a widget context and a flag that keeps the icon size, and compare the result with figures
 * worked out by hand. Counts gathers the application figures so that one assertion covers visible
 * icons, overflow and group widths together. Configurations reach resolve without a call to
 * normalize, so out-of-range input arrives as written.
 */
#include "dock/model/DockComposition.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;

namespace {

QList<AppShortcut> compositionShortcuts(int count)
{
    QList<AppShortcut> list;
    for (int i = 0; i < count; ++i)
        list.append(AppShortcut::create(QStringLiteral("/usr/share/applications/app%1.desktop").arg(i)));
    return list;
}

DockWidget compositionWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

// The app-only bar of the worked example: slot 54, chrome 102.
DockConfiguration appBar(int shortcutCount)
{
    DockConfiguration c;
    c.height = 64;
    c.padding = 8;
    c.spacing = 6;
    c.iconSize = 44;
    c.widthLimit = 1200;
    c.appLayout = DockAppLayout::apps;
    c.autoWidth = false;
    c.shortcuts = compositionShortcuts(shortcutCount);
    // The apps layout lays out no widgets, so these two are present only to be ignored.
    c.widgets = {compositionWidget(WidgetKind::clock, 90), compositionWidget(WidgetKind::apps, 152)};
    return c;
}

// The standard geometry with widgets: slot 44, chrome 86.
DockConfiguration widgetBar(int shortcutCount)
{
    DockConfiguration c = DockConfiguration::standard();
    c.shortcuts = compositionShortcuts(shortcutCount);
    return c;
}

// The defaulted comparison needs the widths to match exactly, which works because the expected
// ones are whole multiples of a whole-number slot. An overflow button takes a slot of its own, so
// seven icons and a button make a width of eight slots.
struct Counts {
    int pinnedVisible, pinnedOverflow, runningVisible, runningOverflow;
    double pinnedWidth, runningWidth;
    friend bool operator==(const Counts&, const Counts&) = default;
};

Counts countsOf(const DockComposition& c)
{
    return {c.pinnedVisible, c.pinnedOverflow, c.runningVisible, c.runningOverflow, c.pinnedWidth, c.runningWidth};
}

// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as Counts.
void PrintTo(const Counts& c, std::ostream* os)
{
    *os << "pinned " << c.pinnedVisible << "+" << c.pinnedOverflow << " (" << c.pinnedWidth << "), running "
        << c.runningVisible << "+" << c.runningOverflow << " (" << c.runningWidth << ")";
}

} // namespace

TEST(DockCompositionTest, WorkedExampleOfAnAppOnlyBar)
{
    // 800 less the chrome of 102 and two gaps of 14 leaves 670, room for 12 slots of 54. Running
    // applications keep four of them (three icons and the button, 216) and pinned ones take the
    // other eight (seven icons and the button, 432).
    const DockComposition c = DockComposition::resolve(appBar(10), 6, 800, {}, false);
    EXPECT_EQ(c.width, 800);
    EXPECT_EQ(c.trashGap, 6);
    EXPECT_EQ(c.gap, 14);
    EXPECT_EQ(c.iconSize, 44);
    EXPECT_EQ(c.slotWidth, 54);
    EXPECT_EQ(countsOf(c), (Counts{7, 3, 3, 3, 432, 216}));
    // No widgets in the apps layout; they get max(chrome, 800 - 676).
    EXPECT_TRUE(c.widgets.visible.isEmpty());
    EXPECT_TRUE(c.widgets.overflow.isEmpty());
    EXPECT_EQ(c.widgets.width, 124);
}

TEST(DockCompositionTest, AutoWidthAppBarHugsItsApplications)
{
    DockConfiguration config = appBar(10);
    config.autoWidth = true;
    const DockComposition c = DockComposition::resolve(config, 6, 800, {}, false);
    // 676 is both groups and their gaps, 432 + 216 + 28. Auto width gives up the 22 points that
    // were spare at 800, which leaves the widgets' share at the bare chrome.
    EXPECT_EQ(c.width, 102 + 676);
    EXPECT_EQ(c.widgets.width, 102);

    DockConfiguration empty = appBar(0);
    empty.autoWidth = true;
    const DockComposition small = DockComposition::resolve(empty, 0, 800, {}, false);
    EXPECT_EQ(small.width, 102);
    // Height 44 cuts the padding from 8 to 4 a side, and a 16-point icon still takes the smallest
    // slot, 34. These are the first and third terms of the sum below.
    empty.height = 44;
    empty.iconSize = 16;
    empty.spacing = 0;
    // chrome = 8 + 26 + 34 + 4 = 72: the bar never gets under 100.
    EXPECT_EQ(DockComposition::resolve(empty, 0, 800, {}, false).width, 100);

    // Hugging applies to the apps layout; a bar with widgets takes the full 900 even with auto
    // width on.
    DockConfiguration widgets = widgetBar(4);
    widgets.autoWidth = true;
    EXPECT_EQ(DockComposition::resolve(widgets, 2, 900, {}, false).width, 900);
}

TEST(DockCompositionTest, BarWidthIsTheSmallerOfAvailableAndLimitButAtLeast100)
{
    const std::vector<std::pair<double, double>> cases{
        {50, 100}, {800, 800}, {5000, 1200}, {std::numeric_limits<double>::quiet_NaN(), 100}, {-20, 100}};
    for (const auto& [available, expected] : cases)
        EXPECT_EQ(DockComposition::resolve(appBar(10), 6, available, {}, false).width, expected) << available;
    // At the floor of 100 the chrome of 102 is already wider than the bar. No slot is left, not
    // even for an overflow button, so all applications overflow and both widths are 0.
    EXPECT_EQ(countsOf(DockComposition::resolve(appBar(10), 6, 50, {}, false)), (Counts{0, 10, 0, 6, 0, 0}));
}

TEST(DockCompositionTest, NoApplicationsLeaveTheWholeBarToWidgets)
{
    const DockComposition c = DockComposition::resolve(widgetBar(0), 0, 1000, {}, false);
    EXPECT_EQ(countsOf(c), (Counts{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.width, 1000);
    // With both groups empty no gap is taken off either, so the widgets' share equals the bar
    // width. It includes the chrome.
    EXPECT_EQ(c.widgets.width, 1000);
    EXPECT_EQ(c.widgets.visible.size(), 4);
}

TEST(DockCompositionTest, WidgetsShareWhatTheApplicationsLeave)
{
    const DockConfiguration config = widgetBar(4);
    const DockComposition c = DockComposition::resolve(config, 2, 1000, {}, false);
    EXPECT_EQ(countsOf(c), (Counts{4, 0, 2, 0, 176, 88}));
    // appsWidth = 176 + 88 + 28; the widgets' slack of 156 is shared evenly.
    EXPECT_EQ(c.widgets.width, 708);
    ASSERT_EQ(c.widgets.visible.size(), 4);
    // Of the 708, the chrome takes 86 and four spacing steps take 16, leaving 606. The configured
    // widths 90, 100, 60 and 200 add up to 450, so each widget grows by 156 / 4 = 39.
    const std::vector<double> expected{129, 139, 99, 239};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(c.widgets.widths.value(config.widgets[i].id), expected[static_cast<size_t>(i)]);
}

TEST(DockCompositionTest, RunningLimits)
{
    struct Case {
        const char* name;
        std::optional<int> limit;
        int running;
        Counts expected;
    };
    const std::vector<Case> cases{
        // 33 slots fit: 32 icons and the overflow button.
        {"no limit, 40 running", std::nullopt, 40, {0, 0, 32, 8, 0, 33 * 44}},
        {"limit 0", 0, 3, {0, 0, 0, 3, 0, 44}},
        {"negative limit counts as 0", -3, 3, {0, 0, 0, 3, 0, 44}},
        {"limit above 32 counts as 32", 50, 40, {0, 0, 32, 8, 0, 33 * 44}},
        {"within the limit", 5, 5, {0, 0, 5, 0, 0, 5 * 44}},
        {"beyond the limit", 5, 6, {0, 0, 5, 1, 0, 6 * 44}},
        {"limit 0 and nothing running", 0, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& test : cases) {
        DockConfiguration config = widgetBar(0);
        // 33 slots need 1452 points, more than the standard limit of 1100 allows. Raising it makes
        // the running limit, not the width, decide these results.
        config.widthLimit = 2400;
        config.runningAppLimit = test.limit;
        EXPECT_EQ(countsOf(DockComposition::resolve(config, test.running, 2000, {}, false)), test.expected) << test.name;
    }
}

TEST(DockCompositionTest, PinnedKeepOneSlotWhenTheRoomIsSmallerThanTheRunningReserve)
{
    DockConfiguration config = widgetBar(3);
    config.widthLimit = 2400;
    // room = 212 - 86 - 28 = 98: two slots, fewer than the four kept for running apps.
    const DockComposition c = DockComposition::resolve(config, 5, 212, {}, false);
    // Each group gets one of the two slots. Neither group fits in a single slot, so both slots
    // hold the overflow button and no icon shows.
    EXPECT_EQ(countsOf(c), (Counts{0, 3, 0, 5, 44, 44}));
}

TEST(DockCompositionTest, PinnedBeyondTheMaximumAreNotCounted)
{
    // Five pinned at most outside the apps layout: 8 shortcuts show 5, none overflow.
    const DockComposition c = DockComposition::resolve(widgetBar(8), 0, 1000, {}, false);
    EXPECT_EQ(countsOf(c), (Counts{5, 0, 0, 0, 5 * 44, 0}));

    DockConfiguration limited = appBar(10);
    limited.pinnedAppLimit = 3;
    EXPECT_EQ(countsOf(DockComposition::resolve(limited, 0, 800, {}, false)), (Counts{3, 0, 0, 0, 3 * 54, 0}));
}

TEST(DockCompositionTest, PreserveIconSizeKeepsTheConfiguredIcon)
{
    DockConfiguration config = widgetBar(2);
    config.iconSize = 300;
    // The flag also bypasses the height cap, so a 310-point slot comes out of a bar 64 high.
    const DockComposition preserved = DockComposition::resolve(config, 1, 1000, {}, true);
    EXPECT_EQ(preserved.iconSize, 300);
    EXPECT_EQ(preserved.slotWidth, 310);
    const DockComposition railed = DockComposition::resolve(config, 1, 1000, {}, false);
    EXPECT_EQ(railed.iconSize, 54); // height 64 caps the rail icon
    EXPECT_EQ(railed.slotWidth, 64);
}

TEST(DockCompositionTest, MirroringAppBarFitsItsIconsToShowEveryApplication)
{
    DockConfiguration config = appBar(20);
    config.mirrorNativeDock = true;
    // 754 points for 21 slots (20 apps and the trash): icons of 738/21 - 10.
    const DockComposition fitted = DockComposition::resolve(config, 0, 800, {}, false);
    // 738 is 754 less the padding of 8 on both sides. Each of the 21 slots gets about 35.14, and
    // the icon is the slot less 10, about 25.14.
    EXPECT_DOUBLE_EQ(fitted.iconSize, 738.0 / 21 - 10);
    EXPECT_DOUBLE_EQ(fitted.slotWidth, 738.0 / 21);
    EXPECT_EQ(fitted.pinnedVisible, 20);
    EXPECT_EQ(fitted.pinnedOverflow, 0);

    // The system Dock preview fixes the icon itself.
    const DockComposition preserved = DockComposition::resolve(config, 0, 800, {}, true);
    EXPECT_EQ(preserved.iconSize, 44);

    // Without mirroring the icons keep their size and the pinned group overflows.
    config.mirrorNativeDock = false;
    const DockComposition plain = DockComposition::resolve(config, 0, 800, {}, false);
    EXPECT_EQ(plain.iconSize, 44);
    // Nothing is running, so no slots are held back: the pinned group takes all 12 that fit,
    // eleven icons and the button.
    EXPECT_EQ(countsOf(plain), (Counts{11, 9, 0, 0, 12 * 54, 0}));

    // Mirroring in the widgets layout does not fit the icons.
    config.mirrorNativeDock = true;
    config.appLayout = DockAppLayout::widgets;
    EXPECT_EQ(DockComposition::resolve(config, 0, 800, {}, false).iconSize, 44);
}

TEST(DockCompositionTest, NoAppsWidgetIsEverLaidOut)
{
    for (std::optional<DockAppLayout> layout : {std::optional<DockAppLayout>(), std::optional(DockAppLayout::widgets),
                                                std::optional(DockAppLayout::apps)}) {
        DockConfiguration config = widgetBar(2);
        config.appLayout = layout;
        // One apps widget goes in the middle and one at the end, so the filter is tested at both
        // positions. An unset layout behaves like the widgets layout and keeps the four standard
        // widgets.
        config.widgets.insert(1, compositionWidget(WidgetKind::apps, 100));
        config.widgets.append(compositionWidget(WidgetKind::apps, 100));
        const DockComposition c = DockComposition::resolve(config, 1, 1000, {}, false);
        qsizetype laidOut = 0;
        for (const QList<DockWidget>* list : {&c.widgets.visible, &c.widgets.overflow}) {
            for (const DockWidget& w : *list)
                EXPECT_NE(w.kind, WidgetKind::apps);
            laidOut += list->size();
        }
        EXPECT_EQ(laidOut, layout == DockAppLayout::apps ? 0 : 4);
    }
}

TEST(DockCompositionTest, ContextReachesTheWidgetLayout)
{
    DockConfiguration config = widgetBar(0);
    config.widgets = {compositionWidget(WidgetKind::calendar, 200), compositionWidget(WidgetKind::clock, 80)};
    // Holding the clock at 80 leaves the calendar to absorb the whole shortage, from 200 down to
    // its minimum.
    config.widgets[1].preserveWidth = true;
    // Budget exactly chrome + calendar minimum + clock + two spacing steps.
    const double available = 86 + 120 + 80 + 8;
    const DockComposition full = DockComposition::resolve(config, 0, available, {false}, false);
    EXPECT_EQ(full.widgets.widths.value(config.widgets[0].id), 120);
    // The context flag lowers the calendar's minimum from 120 to 44. This budget of 218 leaves
    // exactly 44 for it once chrome, clock and spacing are taken.
    const DockComposition dateOnly = DockComposition::resolve(config, 0, 86 + 44 + 80 + 8, {true}, false);
    EXPECT_EQ(dateOnly.widgets.visible.size(), 2);
    EXPECT_EQ(dateOnly.widgets.widths.value(config.widgets[0].id), 44);
}
