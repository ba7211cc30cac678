// The row of the dock strip: the plan of its items for worked compositions,
// the real row placing a real store's rails, widgets, profiles button and
// trash by that plan, and the profiles button's texts, menu and
// move-to-front.

#include "dock/model/ProfileTestSupport.h"
#include "dock/apps/AppRailView.h"
#include "dock/model/RunningAppsService.h"
#include "dock/view/DockProfilesButton.h"
#include "dock/view/DockStripRow.h"
#include "dock/apps/DockTrashButton.h"
#include "foundation/Json.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "support/TestEnvironment.h"
#include "widgets/WidgetView.h"
#include "support/UtilityServicesSupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;
using Kind = DockStripRow::Item::Kind;

namespace {

// The width replaces the one that create() gave the widget, so the expected positions below can be
// worked out from known numbers.
DockWidget rowWidget(WidgetKind kind, double width)
{
    DockWidget w = DockWidget::create(kind);
    w.width = width;
    return w;
}

// A composition by hand: rails of 132 and 88 points, gaps 14 and 4, icon 34
// (trash slot 44), the widgets at their own widths.
DockComposition composition(const QList<DockWidget>& widgets, double pinned = 132, double running = 88)
{
    // The composition is filled in directly, not resolved, so that a plan depends on these numbers
    // alone. Passing 0 for a rail's width stands for a dock without that rail.
    DockComposition c;
    c.pinnedWidth = pinned;
    c.runningWidth = running;
    c.gap = 14;
    c.trashGap = 4;
    c.iconSize = 34;
    c.width = 800;
    for (const DockWidget& w : widgets) {
        // A widget's width is kept apart from the widget, under its id.
        // MissingWidthFallsBackToTheWidgetsOwn empties that map to see what happens without an
        // entry.
        c.widgets.visible.append(w);
        c.widgets.widths.insert(w.id, w.width);
    }
    return c;
}

// One planned item as a case spells it out: its kind, its leading edge and its width, in points
// from the start of the row.
struct Expected {
    Kind kind;
    double x, width;
};

// Compares a plan item by item with the expected one. The case's name and the item's index go into
// the message, because one test runs many cases through here.
void expectPlan(const QList<DockStripRow::Item>& plan, const std::vector<Expected>& expected, const char* name)
{
    // The loop below indexes the plan by the expected list, so the sizes must agree first. A
    // failure here returns from this helper only, and the caller goes on with its next case.
    ASSERT_EQ(plan.size(), qsizetype(expected.size())) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(plan[qsizetype(i)].kind, expected[i].kind) << name << " item " << i;
        EXPECT_DOUBLE_EQ(plan[qsizetype(i)].x, expected[i].x) << name << " item " << i;
        EXPECT_DOUBLE_EQ(plan[qsizetype(i)].width, expected[i].width) << name << " item " << i;
    }
}

// Flattens a menu to a list of strings, with "---" for a separator, so that one comparison covers
// the texts, their order and the dividers between sections.
QStringList texts(QMenu& menu)
{
    QStringList result;
    for (QAction* action : menu.actions())
        result.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    return result;
}

// Returns the first action whose text matches exactly, or null if there is none.
// ContextMenuSectionsAndOrder uses the null to tell that a menu has no overflow heading.
QAction* find(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// The row is 788 wide. Leading items run from 0: rail 132, gap 14, clock at 146, then 146 + 120 +
// 3 = 269 for the music slot. Trailing items are counted from the end: trash at 788 - 44 = 744,
// profiles button at 744 - 4 - 26 = 714, running rail at 714 - 14 - 88 = 612. The flexible space
// fills what is left, 612 - 505 = 107.
TEST(DockStripRowTest, PlanOrderAndPositions)
{
    const DockWidget clock = rowWidget(WidgetKind::clock, 120);
    const DockWidget music = rowWidget(WidgetKind::music, 170);
    const DockWidget activity = rowWidget(WidgetKind::activity, 60);
    DockConfiguration fixed;
    fixed.spacing = 0; // below 3: the widgets are 3 apart
    fixed.autoWidth = false;
    // The same widgets with automatic width: nothing is pushed to the end, so the running rail
    // starts at 505, straight after the last widget's spacing, and the trash ends at 637 + 44 =
    // 681 instead of 788.
    DockConfiguration autoWidth = fixed;
    autoWidth.autoWidth = true;
    DockConfiguration wide = fixed;
    // 8 is above the minimum of 3, so it is used as it stands: the second widget begins at 120 + 8
    // = 128.
    wide.spacing = 8;

    struct Case {
        const char* name;
        DockComposition composition;
        DockConfiguration configuration;
        std::vector<Expected> expected;
    };
    // In the last case the leading items reach 773, past the 612 where the running rail would
    // otherwise start. The space shrinks to 0 and the remaining items follow on from 773, so the
    // trash ends at 905 + 44 = 949, beyond the row's 788.
    const std::vector<Case> cases{
        {"fixed width: the rails and controls at the trailing end",
         composition({clock, music, activity}),
         fixed,
         {{Kind::pinnedRail, 0, 132}, {Kind::widget, 146, 120}, {Kind::musicSlot, 269, 170},
          {Kind::widget, 442, 60}, {Kind::flexibleSpace, 505, 107}, {Kind::runningRail, 612, 88},
          {Kind::profilesButton, 714, 26}, {Kind::trash, 744, 44}}},
        {"auto width: no flexible space",
         composition({clock, music, activity}),
         autoWidth,
         {{Kind::pinnedRail, 0, 132}, {Kind::widget, 146, 120}, {Kind::musicSlot, 269, 170},
          {Kind::widget, 442, 60}, {Kind::runningRail, 505, 88}, {Kind::profilesButton, 607, 26},
          {Kind::trash, 637, 44}}},
        {"no rails: neither they nor their gaps",
         composition({clock}, 0, 0),
         fixed,
         {{Kind::widget, 0, 120}, {Kind::flexibleSpace, 123, 591}, {Kind::profilesButton, 714, 26},
          {Kind::trash, 744, 44}}},
        {"no widgets: no trailing spacing",
         composition({}),
         fixed,
         {{Kind::pinnedRail, 0, 132}, {Kind::flexibleSpace, 146, 466}, {Kind::runningRail, 612, 88},
          {Kind::profilesButton, 714, 26}, {Kind::trash, 744, 44}}},
        {"spacing 8 between and after the widgets",
         composition({clock, activity}, 0, 0),
         wide,
         {{Kind::widget, 0, 120}, {Kind::widget, 128, 60}, {Kind::flexibleSpace, 196, 518},
          {Kind::profilesButton, 714, 26}, {Kind::trash, 744, 44}}},
        {"too little room: the space is empty, not negative",
         composition({clock, music, activity}, 400, 88),
         fixed,
         {{Kind::pinnedRail, 0, 400}, {Kind::widget, 414, 120}, {Kind::musicSlot, 537, 170},
          {Kind::widget, 710, 60}, {Kind::flexibleSpace, 773, 0}, {Kind::runningRail, 773, 88},
          {Kind::profilesButton, 875, 26}, {Kind::trash, 905, 44}}},
    };
    // 788 is the composition's width of 800 less 12, the same inset that RowHarness::inputs()
    // takes off.
    for (const Case& test : cases)
        expectPlan(DockStripRow::plan(test.composition, test.configuration, 788), test.expected, test.name);
}

// With no entry in the widths map the plan takes the width stored in the widget itself, so the
// clock still gets 150 points instead of none.
TEST(DockStripRowTest, MissingWidthFallsBackToTheWidgetsOwn)
{
    const DockWidget clock = rowWidget(WidgetKind::clock, 150);
    DockComposition c = composition({clock}, 0, 0);
    c.widgets.widths.clear();
    DockConfiguration configuration;
    configuration.spacing = 4;
    configuration.autoWidth = true;
    const QList<DockStripRow::Item> plan = DockStripRow::plan(c, configuration, 788);
    // The clock, the profiles button and the trash. Both rails are empty and the width is
    // automatic, so there is no rail and no flexible space.
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].width, 150);
    // 150 + 4: the spacing lies above the minimum of 3 and also follows the last widget.
    EXPECT_EQ(plan[1].x, 154);
}

namespace {

// A real row on a real store with three known widgets: a clock, a music widget and an activity
// widget, in that order. The tests below rely on this order when they speak of the first, second
// or last widget.
struct RowHarness {
    RowHarness()
    {
        DockConfiguration configuration;
        configuration.widgets = {rowWidget(WidgetKind::clock, 120), rowWidget(WidgetKind::music, 170),
                                 rowWidget(WidgetKind::activity, 60)};
        configuration.shortcuts = {};
        configuration.autoWidth = false;
        store = &harness.make(true);
        // The configuration is in the store before the services and the row are built on it.
        store->setConfiguration(configuration);
        utility = std::make_unique<UtilityServicesOver>(*store);
        row = std::make_unique<DockStripRow>(*store, *store->runningApps(), nullptr, nullptr, nullptr,
                                             utility->services());
    }

    // Resolves the row's inputs from the store's configuration as it is at the moment of the call.
    // A test that changes the configuration has to call this again and hand the result to
    // setInputs(). The environment and the tint keep their defaults, so a test that needs other
    // values must set them on each new result.
    DockStripRow::Inputs inputs(double width = 900) const
    {
        DockStripRow::Inputs in;
        in.configuration = store->panelConfiguration();
        in.composition = DockComposition::resolve(in.configuration, 0, width, {}, false);
        // The row is 12 points narrower than the composition that was resolved for it.
        in.width = in.composition.width - 12;
        in.height = in.configuration.height;
        return in;
    }

    // Members are destroyed in reverse order, so the row goes first, then the services it was
    // given, then the harness that made the store. Keep the row last.
    StoreHarness harness;
    DockStore* store = nullptr;
    std::unique_ptr<UtilityServicesOver> utility;
    std::unique_ptr<DockStripRow> row;
};

} // namespace

// Walks the row's own plan and looks up the child for each item, so the check holds for whatever
// positions the plan gives. PlanOrderAndPositions covers the numbers themselves.
TEST(DockStripRowTest, ChildrenSitWhereThePlanSays)
{
    RowHarness h;
    DockStripRow::Inputs inputs = h.inputs();
    // The row gets the very size its inputs were worked out for, so that the trash can be expected
    // at its trailing edge.
    h.row->resize(int(inputs.width), int(inputs.height));
    h.row->setInputs(inputs);
    h.row->show();

    const QList<DockStripRow::Item>& items = h.row->items();
    // Without items the loop would check nothing and the test would pass.
    ASSERT_FALSE(items.isEmpty());
    for (const DockStripRow::Item& item : items) {
        QWidget* child = nullptr;
        switch (item.kind) {
        case Kind::widget:
        case Kind::musicSlot:
            child = h.row->cell(item.widget);
            break;
        case Kind::profilesButton:
            child = h.row->profilesButton();
            break;
        case Kind::trash:
            child = h.row->trashButton();
            break;
        case Kind::pinnedRail:
            child = h.row->pinnedRail();
            break;
        case Kind::runningRail:
            child = h.row->runningRail();
            break;
        case Kind::flexibleSpace:
            // The flexible space is room without a child, so this goes on to the next item and
            // skips the null check below.
            continue;
        }
        ASSERT_NE(child, nullptr) << int(item.kind);
        // Plan positions may be fractions of a point while a child sits on whole pixels, hence the
        // rounding.
        EXPECT_EQ(child->x(), int(std::lround(item.x))) << int(item.kind);
        // The children are centred vertically. One pixel of tolerance allows for a child or row of
        // odd height.
        EXPECT_NEAR(child->y() + child->height() / 2.0, inputs.height / 2, 1) << int(item.kind);
    }
    // The trash ends the row, the profiles button stands before it.
    EXPECT_EQ(h.row->trashButton()->x() + h.row->trashButton()->width(), int(inputs.width));
    // Compares the edges of the real children, independently of the items list.
    EXPECT_LT(h.row->profilesButton()->x(), h.row->trashButton()->x());

    // The widgets, in order, named by their identity; the music widget leaves
    // an empty slot that takes no clicks and says nothing.
    const QList<DockWidget>& widgets = h.store->configuration().widgets;
    QList<WidgetView*> views = h.row->widgetViews();
    // Three widgets are configured but only the clock and the activity widget have a WidgetView.
    // This is why the second view is matched with widgets[2].
    ASSERT_EQ(views.size(), 2);
    EXPECT_EQ(views[0]->objectName(), QStringLiteral("widget-") + json::uuidText(widgets[0].id));
    EXPECT_EQ(views[1]->objectName(), QStringLiteral("widget-") + json::uuidText(widgets[2].id));
    QWidget* slot = h.row->cell(widgets[1].id);
    ASSERT_NE(slot, nullptr);
    // The cast fails because the slot is a plain placeholder, though cell() finds it by the music
    // widget's id like the other cells.
    EXPECT_EQ(qobject_cast<WidgetView*>(slot), nullptr);
    EXPECT_TRUE(slot->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(isHiddenFromAccessibility(slot));
    // The slot still takes the width resolved for the music widget, which keeps the room in the
    // row free for it.
    EXPECT_EQ(slot->width(), int(std::lround(inputs.composition.widgets.widths.value(widgets[1].id))));

    // The trash is "dock-trash", made with the composition's icon size.
    EXPECT_EQ(h.row->trashButton()->objectName(), QStringLiteral("dock-trash"));
    EXPECT_EQ(h.row->trashButton()->iconSize(), inputs.composition.iconSize);
    // The trash works with the same utilities object that the harness handed to the row.
    EXPECT_EQ(h.row->trashButton()->utilities(), h.utility->utilities());
}

TEST(DockStripRowTest, EnvironmentTintAndLivenessReachTheChildren)
{
    RowHarness h;
    DockStripRow::Inputs inputs = h.inputs();
    // Both flags are given values that can be read back from the children below. widgetLive is
    // switched to true later, to see the change arrive as well.
    inputs.environment.widgetLive = false;
    inputs.environment.darkDockSurface = false;
    int asked = 0;
    WidgetAmbientTint tint;
    tint.strength = 0.1;
    // The callback decides per widget: the clock gets a tint, any other widget gets none. The
    // counter shows how often the row asks.
    inputs.tint = [&](const DockWidget& w, double) -> std::optional<WidgetAmbientTint> {
        ++asked;
        if (w.kind == WidgetKind::clock)
            return tint;
        return std::nullopt;
    };
    h.row->setInputs(inputs);
    EXPECT_FALSE(h.row->trashButton()->live());
    const QList<WidgetView*> views = h.row->widgetViews();
    ASSERT_EQ(views.size(), 2);
    // One question for the clock and one for the activity widget.
    EXPECT_EQ(asked, 2) << "the music slot takes no tint";
    EXPECT_EQ(views[0]->ambientTint(), std::optional<WidgetAmbientTint>(tint));
    // An empty answer from the callback leaves the view without a tint, not with a default one.
    EXPECT_FALSE(views[1]->ambientTint().has_value());
    EXPECT_FALSE(views[0]->environment().widgetLive);
    EXPECT_FALSE(views[0]->environment().darkDockSurface);

    // Shown again live: the same views are kept, the trash turns live.
    inputs.environment.widgetLive = true;
    h.row->setInputs(inputs);
    EXPECT_TRUE(h.row->trashButton()->live());
    // Comparing the lists compares the pointers, so this fails if a view is destroyed and made
    // anew for a change of environment.
    EXPECT_EQ(h.row->widgetViews(), views);
    EXPECT_TRUE(views[0]->environment().widgetLive);
}

// The expected texts are put together from the name the store reports, so the test does not depend
// on what the first profile is called.
TEST(DockStripRowTest, ProfilesButtonTexts)
{
    RowHarness h;
    DockProfilesButton& button = *h.row->profilesButton();
    const QString name = h.store->currentProfileName();
    // An empty name would leave just the fixed parts of the texts to compare.
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(button.toolTip(), name + QStringLiteral(", profiles and Notch"));
    EXPECT_EQ(button.accessibleName(), QStringLiteral("Dock profiles: ") + name);
    EXPECT_EQ(button.accessibleDescription(),
              QStringLiteral("Switch docks, customize widgets, or open Companion in the notch"));
    EXPECT_EQ(button.size(), QSize(26, 34));
}

// The menu has a fixed head and a fixed last item, with up to two optional sections between them:
// overflow widgets first, then shortcuts. A section that is present brings its own separator, so
// an absent one leaves no doubled divider behind.
TEST(DockStripRowTest, ContextMenuSectionsAndOrder)
{
    RowHarness h;
    DockProfilesButton& button = *h.row->profilesButton();
    const DockWidget weather = rowWidget(WidgetKind::weather, 100);
    const DockWidget battery = rowWidget(WidgetKind::battery, 64);

    struct Case {
        const char* name;
        QList<DockWidget> overflow;
        QList<AppShortcut> shortcuts;
        QStringList expected;
    };
    // A shortcut is listed by its file name with just the last extension removed:
    // "org.gnome.Nautilus.desktop" gives "org.gnome.Nautilus", inner dots included.
    const std::vector<Case> cases{
        {"neither section",
         {},
         {},
         {"Customize PierLane…", "Customize widgets…", "---", "Quit PierLane"}},
        {"overflow only",
         {weather, battery},
         {},
         {"Customize PierLane…", "Customize widgets…", "---", "Widgets in overflow",
          title(WidgetKind::weather) + QStringLiteral(" — move to front"),
          title(WidgetKind::battery) + QStringLiteral(" — move to front"), "---", "Quit PierLane"}},
        {"shortcuts only, every one",
         {},
         {AppShortcut::create("/usr/share/applications/firefox-esr.desktop"),
          AppShortcut::create("/usr/share/applications/org.gnome.Nautilus.desktop")},
         {"Customize PierLane…", "Customize widgets…", "---", "firefox-esr", "org.gnome.Nautilus", "---",
          "Quit PierLane"}},
        {"both",
         {battery},
         {AppShortcut::create("/opt/apps/editor.desktop")},
         {"Customize PierLane…", "Customize widgets…", "---", "Widgets in overflow",
          title(WidgetKind::battery) + QStringLiteral(" — move to front"), "---", "editor", "---",
          "Quit PierLane"}},
    };
    // One row and one button serve all the cases, so each case sets both the shortcuts and the
    // overflow. A section left over from the case before would show up as a difference.
    for (const Case& test : cases) {
        DockConfiguration configuration = h.store->configuration();
        configuration.shortcuts = test.shortcuts;
        h.store->setConfiguration(configuration);
        // The overflow is handed to the button itself, whereas the shortcuts reach it through the
        // store.
        button.setOverflow(test.overflow);
        // The menu is built at the time of the call from the present shortcuts and overflow, and
        // the caller owns it.
        const std::unique_ptr<QMenu> menu = button.makeContextMenu();
        EXPECT_EQ(texts(*menu), test.expected) << test.name;
        if (QAction* label = find(*menu, QStringLiteral("Widgets in overflow"))) {
            // The line is a heading for the widgets below it, so it cannot be chosen.
            EXPECT_FALSE(label->isEnabled()) << test.name;
        }
    }
}

TEST(DockStripRowTest, MenuActions)
{
    RowHarness h;
    DockProfilesButton& button = *h.row->profilesButton();
    int editors = 0, customizers = 0, quits = 0;
    // The quit item runs this callback, so choosing it here adds to a counter and the test goes
    // on.
    button.setTerminate([&] { ++quits; });

    // Without callbacks the customize items do nothing.
    find(*button.makeContextMenu(), QStringLiteral("Customize PierLane…"))->trigger();
    // The temporary menu lives until the end of the whole statement, so the action is still there
    // while trigger() runs. The later calls rely on this too.
    find(*button.makeContextMenu(), QStringLiteral("Customize widgets…"))->trigger();
    h.store->showEditor = [&] { ++editors; };
    h.store->showCustomizer = [&] { ++customizers; };
    find(*button.makeContextMenu(), QStringLiteral("Customize PierLane…"))->trigger();
    EXPECT_EQ(editors, 1);
    // The two customize items must not share a callback: the first one leaves this counter alone.
    EXPECT_EQ(customizers, 0);
    find(*button.makeContextMenu(), QStringLiteral("Customize widgets…"))->trigger();
    EXPECT_EQ(customizers, 1);
    find(*button.makeContextMenu(), QStringLiteral("Quit PierLane"))->trigger();
    EXPECT_EQ(quits, 1);

    // Moving an overflow widget to the front makes it the first widget, once.
    const DockWidget last = h.store->configuration().widgets.last();
    // The widget is already the last of the three configured ones, so the move has to take it from
    // its old place as well as put it in front.
    button.setOverflow({last});
    find(*button.makeContextMenu(), title(last.kind) + QStringLiteral(" — move to front"))->trigger();
    const QList<DockWidget>& widgets = h.store->configuration().widgets;
    ASSERT_EQ(widgets.size(), 3);
    EXPECT_EQ(widgets.first().id, last.id);
    // Counts by id. Together with the size of 3 it shows a move, not a copy.
    EXPECT_EQ(std::count_if(widgets.begin(), widgets.end(), [&](const DockWidget& w) { return w.id == last.id; }), 1);
}

// The static function works on a store directly, without a button or a menu. For a widget the
// store does not hold there is no old place to clear, so the list grows from three to four with
// the new widget in front.
TEST(DockStripRowTest, MoveToFrontOfAWidgetNotInTheConfigurationInsertsIt)
{
    RowHarness h;
    const DockWidget extra = rowWidget(WidgetKind::cpu, 100);
    const qsizetype before = h.store->configuration().widgets.size();
    DockProfilesButton::moveToFront(*h.store, extra);
    EXPECT_EQ(h.store->configuration().widgets.size(), before + 1);
    EXPECT_EQ(h.store->configuration().widgets.first().id, extra.id);
}

// Works out the motion for a change of widgets from the list and context before and after. An
// empty Motion means that nothing is animated. A changed list, in its members or just their order,
// gives one motion, a changed context alone gives another, and the reduce motion setting overrides
// both.
TEST(DockStripRowTest, WidgetMotion)
{
    // Random ids will do, as the function is asked only about which ids are listed and in what
    // order.
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid();
    using Motion = DockStripRow::Motion;
    struct Case {
        const char* name;
        QList<QUuid> before, after;
        bool contextBefore, contextAfter, reduceMotion;
        Motion expected;
    };
    const std::vector<Case> cases{
        {"nothing changed", {a, b}, {a, b}, false, false, false, {}},
        {"a widget left", {a, b}, {a}, false, false, false, {0.16, true}},
        {"reordered", {a, b}, {b, a}, false, false, false, {0.16, true}},
        {"context changed", {a, b}, {a, b}, false, true, false, {0.22, false}},
        {"both: the list wins", {a}, {a, b}, false, true, false, {0.16, true}},
        {"reduce motion", {a}, {a, b}, false, true, true, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(DockStripRow::widgetMotion(test.before, test.after, {test.contextBefore}, {test.contextAfter},
                                             test.reduceMotion),
                  test.expected)
            << test.name;
}

TEST(DockStripRowTest, CellsMoveToTheirNewPlaces)
{
    // Both ways must end at the same place. They differ in when the cell gets there.
    for (bool reduceMotion : {true, false}) {
        RowHarness h;
        DockStripRow::Inputs inputs = h.inputs();
        inputs.environment.reduceMotion = reduceMotion;
        h.row->setInputs(inputs);
        h.row->show();
        const DockWidget activity = h.store->configuration().widgets.last();
        QWidget* cell = h.row->cell(activity.id);
        // The starting place is read before the configuration changes, to prove further down that
        // the cell had somewhere to go.
        const int before = cell->x();

        // The first widget goes: the activity widget moves towards the leading end.
        DockConfiguration configuration = h.store->configuration();
        configuration.widgets.removeFirst();
        h.store->setConfiguration(configuration);
        inputs = h.inputs();
        // inputs() starts from a default environment, so the flag set for the first layout has to
        // be set again.
        inputs.environment.reduceMotion = reduceMotion;
        h.row->setInputs(inputs);
        int target = -1;
        // The plan already holds the new place, even while the cell itself may still be on its way
        // there.
        for (const DockStripRow::Item& item : h.row->items()) {
            if (item.widget == activity.id)
                target = int(std::lround(item.x));
        }
        ASSERT_LT(target, before);
        // The animation moves the existing cell, so setInputs() must not replace it with a new
        // one.
        EXPECT_EQ(h.row->cell(activity.id), cell) << "the cell is kept";
        // With reduced motion the cell has arrived when setInputs() returns. With motion no such
        // claim is made, and the wait below gives the animation time to finish.
        if (reduceMotion) {
            EXPECT_EQ(cell->x(), target);
        }
        EXPECT_TRUE(pierlane::testsupport::waitUntil([&] { return cell->x() == target; })) << reduceMotion;
    }
}

TEST(DockStripRowTest, AWidgetRemovedFromItsOwnMenuGoesOnceTheMenuIsBack)
{
    // The clock's menu is open (its exec() runs under the cell's context
    // menu event) when the clock leaves the dock, as one of its items would
    // make it: the cell leaves the row and the screen at once, and is
    // deleted only after the menu has returned into the cell.
    RowHarness h;
    h.row->setInputs(h.inputs());
    h.row->show();
    const DockWidget clock = h.store->configuration().widgets.first();
    // A QPointer turns null when its widget is deleted, which lets the end of the test tell a
    // hidden cell from a deleted one.
    const QPointer<QWidget> cell = h.row->cell(clock.id);
    ASSERT_TRUE(qobject_cast<WidgetView*>(cell.data()));

    bool removed = false;
    QTimer poll;
    // sendEvent() below does not return while the menu is open, so the removal has to come from a
    // timer that fires inside the menu's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* menu = QApplication::activePopupWidget();
        // A tick may come before the menu is up, or again after the work is done. Both are
        // ignored.
        if (!menu || removed)
            return;
        removed = true;
        DockConfiguration configuration = h.store->configuration();
        configuration.widgets.removeFirst();
        h.store->setConfiguration(configuration);
        h.row->setInputs(h.inputs());
        // Closing the menu ends its exec(), which lets the sendEvent() below return.
        menu->close();
    });
    poll.start(10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), cell->mapToGlobal(QPoint(4, 4)));
    // Delivered directly, so the cell's handler and the menu run to their end inside this call.
    QApplication::sendEvent(cell, &event);
    poll.stop();

    // The flag was set from inside the open menu. Without it the checks below would say nothing
    // about this case.
    ASSERT_TRUE(removed) << "the menu did not open";
    EXPECT_EQ(h.row->cell(clock.id), nullptr);
    ASSERT_TRUE(cell) << "deleted under its own menu";
    EXPECT_TRUE(cell->isHidden());
    // No event loop runs at this point, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(cell);
}
