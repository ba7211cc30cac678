/*
 * Checks a dock panel that decides for itself when it may show, take the keyboard focus or adopt a
 * child window. Each test drives a real panel with a privacy controller and a permission hand-off
 * that it consults, and a window role that records every time it is applied and whether the window
 * was visible then. Ordering calls pass through presentation mode first, then the role, then the
 * show, and some of them end in the didOrder callback. The tests therefore read refusals from
 * three places: visibility, the callback count and the recorded role applications.
 */
#include "app/FloatingDockPanel.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryDockWindowRole.h"
#include "platform/memory/MemoryUserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace pierlane;
using Mode = FloatingDockPanel::WindowOrderingMode;

namespace {

// Gives each test a new, unconfigured panel and counts its didOrder calls. The panel is declared
// after the privacy controller, hand-off and role it is built with, so it is destroyed before
// them; keep that order when adding members.
class FloatingDockPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        panel = std::make_unique<FloatingDockPanel>(privacy, handoff, role);
        // A test that installs its own callback replaces this one and must do the counting itself.
        panel->didOrder = [this] { ++didOrderCalls; };
    }

    void TearDown() override { handoff.setPhase(PermissionSettingsHandoff::Phase::idle); }

    // Shows the panel and switches presentation mode on. The panel is not
    // registered, so the registry leaves it where it is: the test sees what
    // the panel itself refuses.
    void showThenPresent()
    {
        // The order matters: once presentation mode is on, a hidden panel refuses to show. This
        // call also leaves didOrder uncalled, so tests start from a count of 0.
        panel->orderFrontRegardless();
        ASSERT_TRUE(panel->isVisible());
        privacy.setPresentationMode(true);
        ASSERT_TRUE(panel->isVisible());
    }

    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy{defaults};
    PermissionSettingsHandoff handoff;
    MemoryDockWindowRole role;
    std::unique_ptr<FloatingDockPanel> panel;
    int didOrderCalls = 0;
};

} // namespace

TEST_F(FloatingDockPanelTest, MarksEachNativeWindowAsTheDockPanel)
{
    // A permission request knows the panel by this mark and never hands the
    // focus back to it.
    panel->configure();
    // The mark sits on the native QWindow, not on the widget, so the window has to exist before it
    // can be read.
    ASSERT_NE(panel->windowHandle(), nullptr);
    EXPECT_EQ(panel->windowHandle()->property("pierlaneDockPanel"), QVariant(true));

    // Shown without configuring, the window Qt makes on the way is marked too.
    FloatingDockPanel shown(privacy, handoff, role);
    shown.show();
    ASSERT_NE(shown.windowHandle(), nullptr);
    EXPECT_EQ(shown.windowHandle()->property("pierlaneDockPanel"), QVariant(true));
}

TEST_F(FloatingDockPanelTest, StartsWithTheGivenRegistryAndNoCallback)
{
    // A second panel is needed because SetUp has already given the fixture's panel a callback.
    FloatingDockPanel fresh(privacy, handoff, role);
    EXPECT_EQ(&fresh.overlayPrivacy(), &privacy);
    EXPECT_FALSE(fresh.didOrder);
    EXPECT_FALSE(fresh.isConfigured());
    EXPECT_TRUE(role.applications().isEmpty());
}

TEST_F(FloatingDockPanelTest, ConfigurationMakesAnEmptyFramelessUnfocusedTranslucentPanelWithTheDockRole)
{
    // Attached before configure(), so the single change counted below is configuration switching
    // the shadow on.
    QSignalSpy shadow(panel.get(), &FloatingDockPanel::hasShadowChanged);
    panel->configure();

    EXPECT_TRUE(panel->isConfigured());
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 0, 0));
    const Qt::WindowFlags flags = panel->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(flags.testFlag(Qt::Tool)); // a tool window would be typed UTILITY, not DOCK
    EXPECT_TRUE(panel->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(panel->hasShadow());
    EXPECT_EQ(shadow.count(), 1);
    EXPECT_FALSE(panel->isVisible());

    // The native window exists and got the role before it was ever shown.
    ASSERT_NE(panel->windowHandle(), nullptr);
    ASSERT_EQ(role.applications().size(), 1);
    EXPECT_EQ(role.applications().first().window, panel->windowHandle());
    EXPECT_FALSE(role.applications().first().windowWasVisible);
}

TEST_F(FloatingDockPanelTest, GivesTheRoleAgainBeforeEveryShowOfAConfiguredPanel)
{
    panel->show(); // not configured yet: no role to give
    EXPECT_TRUE(role.applications().isEmpty());
    panel->hide();

    panel->configure();
    panel->setGeometry(10, 700, 300, 60);
    for (int round = 0; round < 2; ++round) {
        panel->orderFrontRegardless();
        ASSERT_TRUE(panel->isVisible());
        // The panel is still on screen, so no hidden-to-visible step happens and no role
        // application is added; only the orderFrontRegardless() of each round adds one.
        panel->orderFront(); // already showing: nothing to give
        panel->orderOut();
        ASSERT_FALSE(panel->isVisible());
    }
    ASSERT_EQ(role.applications().size(), 3); // configuration and two shows
    for (const auto& application : role.applications()) {
        EXPECT_EQ(application.window, panel->windowHandle());
        EXPECT_FALSE(application.windowWasVisible);
    }
}

TEST_F(FloatingDockPanelTest, OrderingAboveOrBelowShowsThePanelAndCallsDidOrderAfterwards)
{
    panel->configure();
    panel->setGeometry(10, 700, 300, 60);
    // Three outcomes stay apart: empty when the callback never ran, false when it ran too early,
    // true when the panel was already on screen.
    std::optional<bool> visibleDuringCallback;
    panel->didOrder = [&] {
        ++didOrderCalls;
        visibleDuringCallback = panel->isVisible();
    };

    const struct {
        const char* name;
        std::function<void()> order;
        int expectedCalls;
    } cases[] = {
        {"orderFront", [&] { panel->orderFront(); }, 1},
        {"makeKeyAndOrderFront", [&] { panel->makeKeyAndOrderFront(); }, 1},
        {"orderWindow above", [&] { panel->orderWindow(Mode::above); }, 1},
        {"orderWindow below another window", [&] { panel->orderWindow(Mode::below, nullptr); }, 1},
        {"orderFrontRegardless", [&] { panel->orderFrontRegardless(); }, 0},
    };
    for (const auto& c : cases) {
        // Each case has to start hidden, or a panel left visible by the case before would pass
        // without being shown. The count is reset after hiding, so it covers only the call under
        // test.
        panel->orderOut();
        didOrderCalls = 0;
        visibleDuringCallback.reset();
        c.order();
        EXPECT_TRUE(panel->isVisible()) << c.name;
        EXPECT_EQ(didOrderCalls, c.expectedCalls) << c.name;
        if (c.expectedCalls > 0) {
            EXPECT_EQ(visibleDuringCallback, true) << c.name << ": called after ordering";
        }
    }

    // Ordering out calls nothing; without a callback ordering still works.
    didOrderCalls = 0;
    panel->orderWindow(Mode::out);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(didOrderCalls, 0);
    // The callback is optional, so an ordering call must cope with an empty function instead of
    // invoking it.
    panel->didOrder = nullptr;
    panel->orderFront();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(FloatingDockPanelTest, PresentationModeKeepsTheHiddenPanelOffScreen)
{
    panel->configure();
    panel->setGeometry(10, 700, 300, 60);
    // Switched on while the panel is hidden, so every way of showing it should be refused,
    // including plain QWidget show().
    privacy.setPresentationMode(true);

    const struct {
        const char* name;
        std::function<void()> order;
    } cases[] = {
        {"orderFrontRegardless", [&] { panel->orderFrontRegardless(); }},
        {"orderFront", [&] { panel->orderFront(); }},
        {"makeKeyAndOrderFront", [&] { panel->makeKeyAndOrderFront(); }},
        {"orderWindow above", [&] { panel->orderWindow(Mode::above); }},
        {"orderWindow below", [&] { panel->orderWindow(Mode::below); }},
        {"show", [&] { panel->show(); }},
    };
    for (const auto& c : cases) {
        c.order();
        EXPECT_FALSE(panel->isVisible()) << c.name;
    }
    EXPECT_EQ(didOrderCalls, 0);
    EXPECT_EQ(role.applications().size(), 1); // configuration only: no show began

    // Switching it off brings nothing back by itself; ordering front does.
    privacy.setPresentationMode(false);
    EXPECT_FALSE(panel->isVisible());
    panel->orderFront();
    EXPECT_TRUE(panel->isVisible());
    // The counter was never reset, so 1 means this order alone was reported and the refused ones
    // left no trace.
    EXPECT_EQ(didOrderCalls, 1);
}

TEST_F(FloatingDockPanelTest, PresentationModeBlocksOrderingAboveOrBelowButNotOrderingOut)
{
    // The panel is already visible here, so visibility can't reveal a refused order; the callback
    // count staying at 0 does.
    showThenPresent();
    panel->orderWindow(Mode::above);
    panel->orderWindow(Mode::below);
    panel->orderFront();
    EXPECT_EQ(didOrderCalls, 0);
    EXPECT_TRUE(panel->isVisible());

    // Withdrawing the panel stays possible, since it puts nothing on screen.
    panel->orderOut();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(didOrderCalls, 0);
}

TEST_F(FloatingDockPanelTest, AttachesAChildWindowAndRegistersItWithTheRegistry)
{
    panel->configure();
    panel->setGeometry(10, 700, 300, 60);
    // With this preference on, a registered window gets sharing type none, which shows that adding
    // the child applied the privacy rules to it as well as listing it.
    privacy.setPreferCaptureExclusion(true);

    // Added while the panel is hidden: attached, registered, not shown.
    QWidget hiddenChild;
    panel->addChildWindow(&hiddenChild);
    EXPECT_TRUE(privacy.isRegistered(&hiddenChild));
    EXPECT_FALSE(privacy.isNotchWindow(&hiddenChild));
    EXPECT_EQ(OverlayPrivacyController::parentWindow(&hiddenChild), panel.get());
    EXPECT_EQ(OverlayPrivacyController::sharingType(&hiddenChild), WindowSharingType::none);
    EXPECT_FALSE(hiddenChild.isVisible());

    // Added while the panel shows: it comes on screen with the panel.
    panel->orderFrontRegardless();
    QWidget shownChild;
    panel->addChildWindow(&shownChild, Mode::above);
    EXPECT_EQ(OverlayPrivacyController::parentWindow(&shownChild), panel.get());
    EXPECT_TRUE(shownChild.isVisible());
    const QList<QWidget*> children = OverlayPrivacyController::childWindows(panel.get());
    // Compared as sets, so the order in which the children are listed is not part of the rule.
    EXPECT_EQ(QSet<QWidget*>(children.begin(), children.end()), (QSet<QWidget*>{&hiddenChild, &shownChild}));
    EXPECT_EQ(didOrderCalls, 0);
}

TEST_F(FloatingDockPanelTest, AChildWindowAddedDuringPresentationModeIsWithdrawnNotAttached)
{
    showThenPresent();
    QWidget child;
    // The child is on screen by itself first, so that its being hidden by addChildWindow() can be
    // seen. It is still registered, though it gets no parent.
    child.show();
    ASSERT_TRUE(child.isVisible());

    panel->addChildWindow(&child);
    EXPECT_TRUE(privacy.isRegistered(&child));
    EXPECT_FALSE(child.isVisible());
    EXPECT_EQ(OverlayPrivacyController::parentWindow(&child), nullptr);
    EXPECT_TRUE(OverlayPrivacyController::childWindows(panel.get()).isEmpty());
    EXPECT_EQ(didOrderCalls, 0);
}

TEST_F(FloatingDockPanelTest, BecomesKeyOnlyOutsidePresentationModeAndPermissionRequestsAndNeverMain)
{
    using Phase = PermissionSettingsHandoff::Phase;
    AppNotifications notifications;
    const struct {
        const char* name;
        bool presentation;
        int sessions;
        Phase phase;
        bool expected;
    } cases[] = {
        {"nothing in the way", false, 0, Phase::idle, true},
        {"presentation mode", true, 0, Phase::idle, false},
        {"a focus session pending", false, 1, Phase::idle, false},
        {"two focus sessions pending", false, 2, Phase::idle, false},
        {"hand-off opening the settings", false, 0, Phase::opening, false},
        {"user in the settings", false, 0, Phase::inSettings, false},
        {"everything at once", true, 1, Phase::inSettings, false},
    };
    for (const auto& c : cases) {
        privacy.setPresentationMode(c.presentation);
        handoff.setPhase(c.phase);
        // The sessions live for one row only, and a destroyed session stops counting as open. The
        // row with one session is followed by a row with two, where the count must read 2 and not
        // 3.
        std::vector<std::unique_ptr<PermissionFocusSession>> sessions;
        for (int i = 0; i < c.sessions; ++i)
            sessions.push_back(std::make_unique<PermissionFocusSession>(handoff, notifications));
        ASSERT_EQ(handoff.openPermissionRequests(), c.sessions) << c.name;

        EXPECT_EQ(panel->canBecomeKeyWindow(), c.expected) << c.name;
        EXPECT_FALSE(panel->canBecomeMainWindow()) << c.name;
    }

    // A finished session no longer counts.
    privacy.setPresentationMode(false);
    handoff.setPhase(Phase::idle);
    PermissionFocusSession session(handoff, notifications);
    EXPECT_FALSE(panel->canBecomeKeyWindow());
    session.finish();
    EXPECT_TRUE(panel->canBecomeKeyWindow());
}

TEST_F(FloatingDockPanelTest, KeepsEveryProposedFrameUnchanged)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF frames[] = {
        QRectF(10, 20, 300, 60),       // on screen
        QRectF(-500, -400, 300, 60),   // wholly off screen
        QRectF(900, 740, 5000, 60.5),  // partly off screen, wider than any screen
        QRectF(0.25, 0.75, 0, 0),      // empty, between pixels
    };
    for (const QRectF& frame : frames) {
        // The frame comes back as proposed whether or not a screen is given, so callers may place
        // the panel partly or wholly off screen.
        EXPECT_EQ(panel->constrainFrameRect(frame, screen), frame);
        EXPECT_EQ(panel->constrainFrameRect(frame, nullptr), frame);
    }
}

TEST_F(FloatingDockPanelTest, ShadowPublishesRealChangesAndInvalidationAsksForARedraw)
{
    QSignalSpy changed(panel.get(), &FloatingDockPanel::hasShadowChanged);
    QSignalSpy invalidated(panel.get(), &FloatingDockPanel::shadowInvalidated);
    EXPECT_FALSE(panel->hasShadow());
    panel->setHasShadow(true);
    panel->setHasShadow(true);
    panel->setHasShadow(false);
    EXPECT_FALSE(panel->hasShadow());
    // Starting from false, the calls true, true, false change the value twice; the repeated true
    // emits nothing.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toBool(), true);
    EXPECT_EQ(changed.at(1).at(0).toBool(), false);

    // The shadow is off at this point, and the request is still announced once.
    panel->invalidateShadow();
    EXPECT_EQ(invalidated.count(), 1);
}
