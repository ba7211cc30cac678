#include "dock/model/NativeDockPreviewLayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace pierlane;

namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// The default look (height 64, spacing 4, padding 6, icons 34) with `count`
// shortcuts and no widgets.
DockConfiguration configuration(int count, DockAppLayout layout)
{
    DockConfiguration c;
    c.shortcuts.clear();
    for (int i = 0; i < count; ++i)
        c.shortcuts.append(AppShortcut::create(QStringLiteral("/apps/app%1.desktop").arg(i)));
    c.appLayout = layout;
    c.autoWidth = false;
    return c;
}

DockWidget widget(WidgetKind kind, double width, std::optional<bool> preserveWidth = std::nullopt,
                  double heightFraction = 1)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    w.preserveWidth = preserveWidth;
    w.heightFraction = heightFraction;
    return w;
}

// Clock 150 wide (counts 80, its lower bound), an apps widget (never
// counts), weather keeping a width above its bounds (counts 240), CPU keeping
// a width that is not finite (counts 110), and a calendar (120, or 44 while it
// shows the date only at this height).
QList<DockWidget> mixedWidgets()
{
    return {widget(WidgetKind::clock, 150), widget(WidgetKind::apps, 300), widget(WidgetKind::weather, 9999, true),
            widget(WidgetKind::cpu, infinity, true), widget(WidgetKind::calendar, 200, false)};
}

struct PreviewLayoutCase {
    const char* name;
    std::function<void(DockConfiguration&)> setup;
    int runningCount;
    double availableWidth;
    std::optional<double> availableHeight;
    bool calendarDateOnly;
    double widthLimit; // of the layout's configuration
    double iconSize;
    double height;
};

void checkCase(const PreviewLayoutCase& c)
{
    SCOPED_TRACE(c.name);
    DockConfiguration source = configuration(0, DockAppLayout::apps);
    c.setup(source);
    const DockLayoutContext context{c.calendarDateOnly};
    const NativeDockPreviewLayout layout(source, c.runningCount, c.availableWidth, c.availableHeight, context);
    EXPECT_NEAR(layout.configuration.widthLimit, c.widthLimit, 1e-9);
    EXPECT_DOUBLE_EQ(layout.configuration.iconSize, c.iconSize);
    EXPECT_DOUBLE_EQ(layout.configuration.height, c.height);

    // Nothing else of the configuration changes.
    DockConfiguration expected = source;
    expected.widthLimit = layout.configuration.widthLimit;
    expected.iconSize = layout.configuration.iconSize;
    expected.height = layout.configuration.height;
    EXPECT_EQ(layout.configuration, expected);
    // The strip is the composition of that configuration at its width limit,
    // with the chosen icon size kept.
    EXPECT_EQ(layout.composition, DockComposition::resolve(layout.configuration, c.runningCount,
                                                           layout.configuration.widthLimit, context, true));
    EXPECT_DOUBLE_EQ(layout.composition.iconSize, c.iconSize);
}

} // namespace

TEST(NativeDockPreviewLayout, PaddingSpacingAndGapOfAConfiguration)
{
    struct Metric {
        double padding;
        double spacing;
        double height;
        double dockPadding;
        double dockSpacing;
        double widgetGap;
    };
    const std::vector<Metric> cases{
        {6, 4, 64, 6, 4, 4},          // the default look
        {20, 2, 100, 16, 4, 3},       // padding at most 16, spacing at least 4, gap at least 3
        {2, 12, 64, 4, 10, 12},       // padding at least 4, spacing at most 10
        {notANumber, notANumber, 64, 4, 4, 3}, // not numbers
        {infinity, infinity, 64, 4, 10, infinity},
        {10, 7.5, 50, 7, 7.5, 7.5},   // half of what 50 leaves above 36
        {10, -infinity, 40, 4, 4, 3}, // ... but at least 4
        {6, 4, notANumber, 6, 4, 4}, // a height that is no number leaves the padding
    };
    for (const Metric& m : cases) {
        SCOPED_TRACE(::testing::Message() << "padding " << m.padding << " spacing " << m.spacing << " height "
                                        << m.height);
        DockConfiguration c;
        c.padding = m.padding;
        c.spacing = m.spacing;
        c.height = m.height;
        EXPECT_DOUBLE_EQ(NativeDockPreviewLayout::dockPadding(c), m.dockPadding);
        EXPECT_DOUBLE_EQ(NativeDockPreviewLayout::dockSpacing(c), m.dockSpacing);
        EXPECT_DOUBLE_EQ(NativeDockPreviewLayout::widgetGap(c), m.widgetGap);
    }
}

// In the apps layout the width limit is the first width: the room (at least
// 100, the configuration's limit when not finite), at least the minimum width
// 34 x groups + chrome + 0.001, where chrome = spacing x groups + 2 x padding
// + 26. The icon size is the per-group width less 10, at least 16, at most
// what the live strip draws.
TEST(NativeDockPreviewLayout, FitsTheRoomAndTheGroups)
{
    const auto apps = [](int count, std::function<void(DockConfiguration&)> more = {}) {
        return [count, more](DockConfiguration& c) {
            c.shortcuts = configuration(count, DockAppLayout::apps).shortcuts;
            if (more)
                more(c);
        };
    };
    const std::vector<PreviewLayoutCase> cases{
        // Three groups, chrome 3 x 4 + 12 + 26 = 50: minimum 152.001, per group 34.
        {"pinned and running in a narrow room", apps(3), 2, 50, std::nullopt, false, 152.001, 24, 64},
        // One group, chrome 4 + 12 + 26 = 42: minimum 76.001, below the room of 100.
        {"nothing but the trash", apps(0), 0, 50, std::nullopt, false, 100, 34, 64},
        {"one group, wide chrome",
         apps(0, [](DockConfiguration& c) { c.spacing = 10; c.padding = 16; c.height = 100; }), 0, 0,
         std::nullopt, false, 102.001, 24, 100},
        {"room not finite: the width limit", apps(3, [](DockConfiguration& c) { c.widthLimit = 900; }), 2,
         infinity, std::nullopt, false, 900, 34, 64},
        {"room not a number: the width limit", apps(3, [](DockConfiguration& c) { c.widthLimit = 900; }), 2,
         notANumber, std::nullopt, false, 900, 34, 64},
        {"a wide room", apps(3), 2, 700, std::nullopt, false, 700, 34, 64},
        // Height 44 lowers the padding to 4: chrome 46, minimum 148.001.
        {"the available height", apps(3), 2, 50, 44.0, false, 148.001, 24, 44},
        {"spacing below 4 counts as 4", apps(3, [](DockConfiguration& c) { c.spacing = 2; }), 2, 50, std::nullopt,
         false, 152.001, 24, 64},
        // Chrome 3 x 10 + 12 + 26 = 68: minimum 170.001.
        {"spacing above 10 counts as 10", apps(3, [](DockConfiguration& c) { c.spacing = 30; }), 2, 50,
         std::nullopt, false, 170.001, 24, 64},
        // No pinned group: chrome 2 x 4 + 12 + 26 = 46, minimum 114.001.
        {"shortcuts beyond the pinned limit do not count",
         apps(3, [](DockConfiguration& c) { c.pinnedAppLimit = 0; }), 2, 50, std::nullopt, false, 114.001, 24,
         64},
        {"no running group", apps(3), 0, 50, std::nullopt, false, 114.001, 24, 64},
        {"a negative running count is none", apps(3), -4, 50, std::nullopt, false, 114.001, 24, 64},
        {"large icons in a wide room keep their size",
         apps(3, [](DockConfiguration& c) { c.iconSize = 60; c.height = 100; }), 2, 1000, std::nullopt, false,
         1000, 60, 100},
        {"large icons in a narrow room shrink to the group",
         apps(3, [](DockConfiguration& c) { c.iconSize = 60; c.height = 100; }), 2, 100, std::nullopt, false,
         152.001, 24, 100},
        {"icons never below 16", apps(3, [](DockConfiguration& c) { c.iconSize = 10; c.height = 100; }), 2, 1000,
         std::nullopt, false, 1000, 16, 100},
        {"widgets do not count in the apps layout",
         apps(3, [](DockConfiguration& c) { c.widgets = mixedWidgets(); }), 2, 300, std::nullopt, false, 300, 34,
         64},
    };
    for (const PreviewLayoutCase& c : cases)
        checkCase(c);
}

// In the widgets layout the width limit is at least what the strip needs:
// the widgets (each with the widget gap) plus one app slot per pinned and
// running app and one for the trash, plus the chrome and 0.001.
TEST(NativeDockPreviewLayout, MakesRoomForEveryWidgetAndApp)
{
    const auto widgets = [](int count, QList<DockWidget> list, std::function<void(DockConfiguration&)> more = {}) {
        return [count, list, more](DockConfiguration& c) {
            c.shortcuts = configuration(count, DockAppLayout::widgets).shortcuts;
            c.appLayout = DockAppLayout::widgets;
            c.widgets = list;
            if (more)
                more(c);
        };
    };
    // Default look, two pinned and three running apps: chrome 50, icons 34,
    // slots 44 x (2 + 3 + 1) = 264; widgets 80 + 240 + 110 + 120 + 4 x 4 = 566.
    const std::vector<PreviewLayoutCase> cases{
        {"every widget and app slot", widgets(2, mixedWidgets()), 3, 300, std::nullopt, false, 880.001, 34, 64},
        {"a date-only calendar counts 44 at this height", widgets(2, mixedWidgets()), 3, 300, std::nullopt, true,
         804.001, 34, 64},
        {"a room wider than the need", widgets(2, mixedWidgets()), 3, 1000, std::nullopt, false, 1000, 34, 64},
        {"no app layout set counts as widgets",
         widgets(2, mixedWidgets(), [](DockConfiguration& c) { c.appLayout.reset(); }), 3, 300, std::nullopt,
         false, 880.001, 34, 64},
        // One group: chrome 42; one slot of 44 for the trash.
        {"a kept width below the bounds counts the lower bound",
         widgets(0, {widget(WidgetKind::weather, 10, true)}), 0, 100, std::nullopt, false, 90 + 4 + 44 + 42.001,
         34, 64},
        {"a kept width inside the bounds counts as kept", widgets(0, {widget(WidgetKind::weather, 150, true)}), 0,
         100, std::nullopt, false, 150 + 4 + 44 + 42.001, 34, 64},
        {"a date-only calendar at height 100 counts 58", widgets(0, {widget(WidgetKind::calendar, 200)}), 0, 100,
         100.0, true, 58 + 4 + 44 + 42.001, 34, 100},
        {"... and 44 when its fraction leaves it below 70",
         widgets(0, {widget(WidgetKind::calendar, 200, std::nullopt, 0.7)}), 0, 100, 100.0, true,
         44 + 4 + 44 + 42.001, 34, 100},
        {"the widget gap follows a wide spacing",
         widgets(0, {widget(WidgetKind::clock, 80), widget(WidgetKind::clock, 80)},
                 [](DockConfiguration& c) { c.spacing = 12; }),
         0, 100, std::nullopt, false, 2 * (80 + 12) + 44 + (10 + 12 + 26) + 0.001, 34, 64},
    };
    for (const PreviewLayoutCase& c : cases)
        checkCase(c);
}

// Forty running apps and one clock, nothing pinned: two groups, chrome 46,
// first width 114.001, per group 34, icons 24 in slots of 34.
TEST(NativeDockPreviewLayout, CountsRunningSlotsUpToTheLimit)
{
    struct Limit {
        const char* name;
        std::optional<int> limit;
        int running;
        int runningSlots;
    };
    const std::vector<Limit> cases{
        {"no limit: 32 and the overflow", std::nullopt, 40, 33},
        {"a limit of 0: the overflow alone", 0, 40, 1},
        {"a negative limit counts as 0", -5, 40, 1},
        {"a limit of 3 and the overflow", 3, 40, 4},
        {"a limit above 32 counts as 32", 40, 40, 33},
        {"fewer apps than the limit", std::nullopt, 3, 3},
        {"exactly the limit: no overflow", 3, 3, 3},
    };
    for (const Limit& l : cases) {
        SCOPED_TRACE(l.name);
        DockConfiguration c = configuration(0, DockAppLayout::widgets);
        c.widgets = {widget(WidgetKind::clock, 80)};
        c.runningAppLimit = l.limit;
        const NativeDockPreviewLayout layout(c, l.running, 100, std::nullopt, {});
        EXPECT_DOUBLE_EQ(layout.configuration.iconSize, 24);
        const double needed = 84 + 34.0 * (l.runningSlots + 1) + 46.001;
        EXPECT_NEAR(layout.configuration.widthLimit, std::max(114.001, needed), 1e-9);
    }
}

TEST(NativeDockPreviewLayout, ShowsTheRoomAndScrollsWhenTheStripIsWider)
{
    DockConfiguration c = configuration(2, DockAppLayout::widgets);
    c.widgets = mixedWidgets();

    // Needs 880.001 in a room of 300: shows 300 - 2 x 6 and scrolls.
    const NativeDockPreviewLayout narrow(c, 3, 300, std::nullopt, {});
    EXPECT_NEAR(narrow.composition.width, 880.001, 1e-9);
    EXPECT_DOUBLE_EQ(narrow.width, 288);
    EXPECT_TRUE(narrow.scrolls());

    // Fits in 1000: shows the strip less the padding and does not scroll.
    const NativeDockPreviewLayout wide(c, 3, 1000, std::nullopt, {});
    EXPECT_DOUBLE_EQ(wide.composition.width, 1000);
    EXPECT_DOUBLE_EQ(wide.width, 988);
    EXPECT_FALSE(wide.scrolls());

    // An app-only strip that sizes itself is narrower than the room.
    DockConfiguration hugging = configuration(3, DockAppLayout::apps);
    hugging.autoWidth = true;
    const NativeDockPreviewLayout hugged(hugging, 2, 1000, std::nullopt, {});
    ASSERT_LT(hugged.composition.width, 1000);
    EXPECT_DOUBLE_EQ(hugged.width, hugged.composition.width - 12);
    EXPECT_FALSE(hugged.scrolls());

    // The available height changes the padding the shown width leaves out.
    const NativeDockPreviewLayout low(c, 3, 300, 44.0, {});
    EXPECT_DOUBLE_EQ(low.width, 300 - 2 * 4);
    EXPECT_TRUE(low.scrolls());
}

TEST(NativeDockPreviewLayout, AMirroringAppStripTakesTheFittedIconSize)
{
    // The live strip of a mirroring app-only profile shrinks its icons until
    // all of its apps fit; the preview takes no larger icons than that.
    DockConfiguration c = configuration(12, DockAppLayout::apps);
    c.mirrorNativeDock = true;
    c.iconSize = 60;
    c.height = 100;
    DockConfiguration fittedSource = c;
    fittedSource.widthLimit = 700;
    const double fitted = DockComposition::resolve(fittedSource, 2, 700, {}, false).iconSize;
    ASSERT_LT(fitted, 60);
    ASSERT_GT(fitted, 16);

    const NativeDockPreviewLayout layout(c, 2, 700, std::nullopt, {});
    EXPECT_DOUBLE_EQ(layout.configuration.iconSize, fitted);
    EXPECT_DOUBLE_EQ(layout.configuration.widthLimit, 700);
}
