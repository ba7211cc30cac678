/*
 * Checks on which desktops the dock panel appears, using a scripted window role that logs each
 * placement change together with the window's visibility at that moment. The first tests call the
 * DockPanelPresence helpers directly. The later ones run a DockVisibilityController over the same
 * role and watch what a layout, a desktop switch or a preference reload does to the panel. The
 * role and the scripted world each hold a current desktop, and a test has to keep the two in step.
 * Controller work is finished by advancing the scripted clock before the checks.
 */
#include "dock/visibility/DockPanelPresence.h"

#include "dock/model/DockStoreTestFixture.h"
#include "dock/visibility/DockVisibilityController.h"
#include "dock/visibility/DockVisibilityScript.h"
#include "platform/memory/MemoryDockWindowRole.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

constexpr quint32 presenceEveryDesktop = DockWindowRole::everyDesktopNumber;

// Calling winId() makes Qt create the native window without showing the panel. Without it
// windowHandle() is null, which is the state the tests of an uncreated panel need.
std::unique_ptr<QWidget> makePresencePanel(bool created)
{
    auto panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    if (created)
        panel->winId();
    return panel;
}

// ---- Membership ----

TEST(DockPanelPresence, APanelWithoutANativeWindowIsNotAskedAbout)
{
    MemoryDockWindowRole role;
    auto panel = makePresencePanel(false);
    // The answer has three states: yes, no, and nullopt for "cannot tell". A null panel and one
    // without a native window both give the last, without a question to the window role.
    EXPECT_EQ(DockPanelPresence::belongsToSpace(panel.get(), 1, role), std::nullopt);
    EXPECT_EQ(DockPanelPresence::belongsToSpace(nullptr, 1, role), std::nullopt);
    EXPECT_EQ(role.desktopReads(), 0);
    // Asking did not create the native window either.
    EXPECT_FALSE(panel->testAttribute(Qt::WA_WState_Created));
}

TEST(DockPanelPresence, MembershipFollowsTheDesktopTheWindowManagerReports)
{
    struct Case {
        const char* name;
        std::optional<quint32> desktop;
        quint64 asked;
        std::optional<bool> expected;
    };
    // The every-desktop number works only on the window's side. A window that carries it belongs
    // to desktop 7 as well as to desktop 0, but a window on desktop 1 does not belong when that
    // number is the one asked about. A desktop that cannot be read stays unknown instead of
    // counting as "no".
    const Case cases[] = {
        {"every desktop, asked 0", presenceEveryDesktop, 0, true},
        {"every desktop, asked 1", presenceEveryDesktop, 1, true},
        {"every desktop, asked 7", presenceEveryDesktop, 7, true},
        {"desktop 2, asked 1", 2u, 1, false},
        {"desktop 2, asked 2", 2u, 2, true},
        {"desktop 0, asked 0", 0u, 0, true},
        {"desktop 1, asked the all-desktops number", 1u, presenceEveryDesktop, false},
        {"unreadable", std::nullopt, 1, std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryDockWindowRole role;
        auto panel = makePresencePanel(true);
        ASSERT_NE(panel->windowHandle(), nullptr);
        role.setDesktop(*panel->windowHandle(), c.desktop);
        EXPECT_EQ(DockPanelPresence::belongsToSpace(panel.get(), c.asked, role), c.expected) << c.name;
        // One question costs exactly one read of the window's desktop; the role is new in each
        // case, so the count starts at zero.
        EXPECT_EQ(role.desktopReads(), 1) << c.name;
    }
}

TEST(DockPanelPresence, TheSpacePolicyNamesTheDesktopsThePanelJoins)
{
    EXPECT_EQ(DockPanelPresence::behavior(DockSpacePolicy::all), DockDesktopPlacement::everyDesktop);
    EXPECT_EQ(DockPanelPresence::behavior(DockSpacePolicy::active), DockDesktopPlacement::activeDesktop);
}

// ---- Presenting ----

TEST(DockPanelPresence, PresentLandsOnTheCurrentDesktopAndEndsWithTheGivenBehaviour)
{
    struct Case {
        const char* name;
        DockDesktopPlacement behavior;
        bool shownBefore;
        quint32 expectedDesktop;
    };
    const Case cases[] = {
        {"every desktop, from hidden", DockDesktopPlacement::everyDesktop, false, presenceEveryDesktop},
        {"every desktop, while shown", DockDesktopPlacement::everyDesktop, true, presenceEveryDesktop},
        {"active desktop, from hidden", DockDesktopPlacement::activeDesktop, false, 3},
        {"active desktop, while shown", DockDesktopPlacement::activeDesktop, true, 3},
    };
    for (const Case& c : cases) {
        MemoryDockWindowRole role;
        auto panel = makePresencePanel(true);
        QWindow& window = *panel->windowHandle();
        role.setDesktop(window, 1);
        // A faint panel that lets clicks through is the state present() has to undo: afterwards
        // the opacity is 1.0 and the panel takes the mouse again.
        panel->setWindowOpacity(0.2);
        panel->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (c.shownBefore)
            panel->show();
        // The user went to desktop 3; the panel was left on desktop 1.
        role.setCurrentDesktop(3);
        const QRectF frame(40, 500, 300, 60);

        DockPanelPresence::present(panel.get(), c.behavior, frame, role);

        // First the active desktop on the ordered-out panel, then the given
        // behaviour on the shown one.
        const QList<MemoryDockWindowRole::PlacementChange>& changes = role.placementChanges();
        // Asserted, because the entries are indexed right after.
        ASSERT_EQ(changes.size(), 2) << c.name;
        EXPECT_EQ(changes[0].placement, DockDesktopPlacement::activeDesktop) << c.name;
        // Holds for the cases that were shown before, too, so present() has to take such a panel
        // off the screen first.
        EXPECT_FALSE(changes[0].windowWasVisible) << c.name;
        EXPECT_EQ(changes[0].desktop, std::optional<quint32>(3)) << c.name;
        EXPECT_EQ(changes[1].placement, c.behavior) << c.name;
        EXPECT_TRUE(changes[1].windowWasVisible) << c.name;

        EXPECT_EQ(DockWindowRole::placement(window), c.behavior) << c.name;
        EXPECT_EQ(role.desktop(window), std::optional<quint32>(c.expectedDesktop)) << c.name;
        // Both placements count as being on desktop 3, the one by its number and the other by
        // covering every desktop.
        EXPECT_EQ(DockPanelPresence::belongsToSpace(panel.get(), 3, role), std::optional<bool>(true)) << c.name;
        EXPECT_TRUE(panel->isVisible()) << c.name;
        EXPECT_EQ(panel->geometry(), frame.toRect()) << c.name;
        EXPECT_DOUBLE_EQ(panel->windowOpacity(), 1.0) << c.name;
        EXPECT_FALSE(panel->testAttribute(Qt::WA_TransparentForMouseEvents)) << c.name;
    }
}

TEST(DockPanelPresence, KeepingTheBehaviourWritesOnlyAChange)
{
    MemoryDockWindowRole role;
    auto panel = makePresencePanel(true);
    DockPanelPresence::keepBehavior(panel.get(), DockDesktopPlacement::everyDesktop, role);
    EXPECT_TRUE(role.placementChanges().isEmpty()) << "every desktop is the starting placement";
    DockPanelPresence::keepBehavior(panel.get(), DockDesktopPlacement::activeDesktop, role);
    DockPanelPresence::keepBehavior(panel.get(), DockDesktopPlacement::activeDesktop, role);
    // Three calls so far, one logged change: the first matched the starting placement and the
    // third repeated the second.
    ASSERT_EQ(role.placementChanges().size(), 1);
    EXPECT_EQ(role.placementChanges().first().placement, DockDesktopPlacement::activeDesktop);
    EXPECT_EQ(DockPanelPresence::currentBehavior(panel.get()), DockDesktopPlacement::activeDesktop);

    // A panel without a native window keeps nothing and is not created for it.
    auto uncreated = makePresencePanel(false);
    DockPanelPresence::keepBehavior(uncreated.get(), DockDesktopPlacement::activeDesktop, role);
    EXPECT_EQ(role.placementChanges().size(), 1);
    EXPECT_FALSE(uncreated->testAttribute(Qt::WA_WState_Created));
    EXPECT_EQ(DockPanelPresence::currentBehavior(uncreated.get()), std::nullopt);
}

// ---- The controller ----

class DockPanelPresenceControllerTest : public DockStoreFixture {
public:
    void SetUp() override
    {
        store = makeStore();
        panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        screen = QGuiApplication::primaryScreen();
        ASSERT_NE(screen, nullptr);
        const QRectF screenFrame(screen->geometry());
        // A panel 400 wide and 64 high, centred near the bottom edge. On a 1920 by 1080 screen at
        // the origin it starts at x 760, y 1010 and ends 6 above the edge. Rounding the centre
        // keeps the frame on whole pixels, so the geometry can be compared exactly.
        frame = QRectF(std::round(screenFrame.center().x()) - 200, screenFrame.bottom() - 70, 400, 64);
        // Near the top edge, far from the panel and from the bottom edge.
        world.pointer = QPointF(screenFrame.center().x(), screenFrame.top() + 50);
        // The scripted window manager starts on desktop 1.
        role.setCurrentDesktop(1);
    }

    std::unique_ptr<DockVisibilityController> makeController(DockSpacePolicy space)
    {
        // Apart from the space policy the defaults apply, so automatic hiding is off and the panel
        // stays up while the tests look at it.
        DockBehaviorPreferences preferences;
        preferences.space = space;
        DockVisibilityEnvironment environment = world.environment(false);
        // Membership is asked of the panel's window role.
        environment.panelOnSpace = nullptr;
        environment.windowRole = &role;
        // The controller works on the fixture's panel, store and role by reference. The tests keep
        // it in a local variable, so it is gone before the fixture's members are.
        return std::make_unique<DockVisibilityController>(*panel, *store, preferences, std::move(environment),
                                                          [](QScreen*) {});
    }

    void switchDesktop(DockVisibilityController& controller, quint32 desktop)
    {
        // Both scripted desktops change before the controller hears of the switch, because it may
        // look at either while handling it. The second on the clock then lets its scheduled work
        // run out.
        world.space = DesktopSpace{desktop, false};
        role.setCurrentDesktop(desktop);
        controller.spaceChanged(false);
        world.clock.advance(1);
    }

    ScriptedDockWorld world;
    MemoryDockWindowRole role;
    std::unique_ptr<DockStore> store;
    std::unique_ptr<QWidget> panel;
    QScreen* screen = nullptr;
    QRectF frame;
};

// One policy with the desktop number the window should carry on desktop 1 and again after the
// switch to desktop 2.
struct PresenceSwitchCase {
    const char* name;
    DockSpacePolicy space;
    quint32 desktopBeforeSwitch;
    quint32 desktopAfterSwitch;
};

// Adds the parameter to the controller fixture, so each policy starts from the same SetUp.
class DockPanelPresenceSwitchTest : public DockPanelPresenceControllerTest,
                                    public ::testing::WithParamInterface<PresenceSwitchCase> {};

TEST_P(DockPanelPresenceSwitchTest, TheSpacePolicyDecidesWhereThePanelIsAfterADesktopSwitch)
{
    const PresenceSwitchCase& c = GetParam();
    auto controller = makeController(c.space);
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_TRUE(panel->isVisible());
    // Fetched only now: the fixture's panel has no native window until it has been shown.
    QWindow* window = panel->windowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(DockWindowRole::placement(*window), DockPanelPresence::behavior(c.space));
    EXPECT_EQ(role.desktop(*window), std::optional<quint32>(c.desktopBeforeSwitch));
    EXPECT_TRUE(store->dockVisible());

    switchDesktop(*controller, 2);
    EXPECT_FALSE(controller->switching());
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->geometry(), frame.toRect());
    EXPECT_EQ(role.desktop(*window), std::optional<quint32>(c.desktopAfterSwitch));
    EXPECT_EQ(DockPanelPresence::belongsToSpace(panel.get(), 2, role), std::optional<bool>(true));
    EXPECT_TRUE(store->dockVisible());
}

// With "all" the window carries the every-desktop number before and after; with "active" it moves
// from 1 to 2. The case names become part of the test names, so they have to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Policies, DockPanelPresenceSwitchTest,
    ::testing::Values(PresenceSwitchCase{"all", DockSpacePolicy::all, presenceEveryDesktop, presenceEveryDesktop},
                      PresenceSwitchCase{"active", DockSpacePolicy::active, 1, 2}),
    [](const ::testing::TestParamInfo<PresenceSwitchCase>& info) { return std::string(info.param.name); });

TEST_F(DockPanelPresenceControllerTest, AShownPanelLeftOnAnotherDesktopIsPresentedAgain)
{
    // The window manager kept the panel on desktop 1 while the user is on
    // desktop 2, and no switch was seen: the next show brings it over.
    auto controller = makeController(DockSpacePolicy::active);
    world.space = DesktopSpace{2, false};
    role.setCurrentDesktop(2);
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_TRUE(panel->isVisible());
    QWindow& window = *panel->windowHandle();
    // Moves the window without telling the controller, which still takes its panel as shown.
    role.setDesktop(window, 1);
    const qsizetype changesBefore = role.placementChanges().size();
    EXPECT_EQ(DockPanelPresence::belongsToSpace(panel.get(), 2, role), std::optional<bool>(false));

    // Screen and frame are the same as in the first layout, so only the panel's membership gives a
    // reason to present it again.
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_GT(role.placementChanges().size(), changesBefore);
    EXPECT_EQ(role.desktop(window), std::optional<quint32>(2));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(store->dockVisible());
}


TEST_F(DockPanelPresenceControllerTest, ChangingTheSpacePreferenceMovesTheShownPanel)
{
    // The stored word, with the placement and desktop number the window should have after the
    // reload. The current desktop stays 1 from SetUp, so "active" has to land there.
    struct Step {
        const char* raw;
        DockDesktopPlacement placement;
        quint32 desktop;
    };
    // Shown on every desktop, then "Active Space", then "All desktops" again.
    const Step steps[] = {
        {"active", DockDesktopPlacement::activeDesktop, 1},
        {"all", DockDesktopPlacement::everyDesktop, presenceEveryDesktop},
        {"active", DockDesktopPlacement::activeDesktop, 1},
    };
    auto controller = makeController(DockSpacePolicy::all);
    controller->layout(screen, frame, false, false);
    world.clock.advance(1);
    ASSERT_TRUE(panel->isVisible());
    QWindow& window = *panel->windowHandle();
    ASSERT_EQ(role.desktop(window), std::optional<quint32>(presenceEveryDesktop));

    MemoryUserDefaults defaults;
    for (const Step& step : steps) {
        defaults.setValue(DockBehaviorPreferences::spacePolicyKey, QString::fromLatin1(step.raw));
        // Also the index of the first change the reload adds, which is how that entry is picked
        // out below.
        const qsizetype changesBefore = role.placementChanges().size();
        // Writing the key is not enough here: this controller sees the store only through this
        // call.
        controller->reloadPreferences(defaults);
        world.clock.advance(1);
        ASSERT_GT(role.placementChanges().size(), changesBefore) << step.raw;
        // The shown panel is moved where it is, not ordered out for it.
        EXPECT_TRUE(role.placementChanges().at(changesBefore).windowWasVisible) << step.raw;
        EXPECT_EQ(DockWindowRole::placement(window), step.placement) << step.raw;
        EXPECT_EQ(role.desktop(window), std::optional<quint32>(step.desktop)) << step.raw;
        EXPECT_TRUE(panel->isVisible()) << step.raw;
        EXPECT_TRUE(store->dockVisible()) << step.raw;
    }

    // The same preference again writes nothing.
    const qsizetype settled = role.placementChanges().size();
    // The values read are equal to those in force, so the controller has to recognise that and
    // leave the window alone.
    controller->reloadPreferences(defaults);
    world.clock.advance(1);
    EXPECT_EQ(role.placementChanges().size(), settled);
}

} // namespace
