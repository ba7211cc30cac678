/*
 * Checks when the companion panel may take the keyboard and when it may come to the front.
 * canBecomeKey() is asked again after each change, so its answer has to follow the owner's
 * setAcceptsKeyboard() flag, the presentationMode and permissionPending hooks, and the
 * PermissionSettingsHandoff the panel was built on. Each test declares the handoff before the
 * panel, so the handoff is destroyed last. The later tests cover ordering and a frame that leaves
 * the top edge.
 */
#include "notch/CompanionNotchPanel.h"

#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The three flags in the middle are inputs and canBecomeKey is the expected answer. name becomes
// part of the test's name, so it must be unique and hold only letters, digits and underscores.
struct PanelKeyCase {
    const char* name;
    bool acceptsKeyboard;
    bool presentationMode;
    bool permissionPending;
    bool canBecomeKey;
};

class CompanionNotchPanelKey : public ::testing::TestWithParam<PanelKeyCase> {};

TEST_P(CompanionNotchPanelKey, BecomesKeyOnlyWhenTheOwnerAllowsAndNothingHoldsItBack)
{
    const PanelKeyCase& c = GetParam();
    PermissionSettingsHandoff handoff;
    CompanionNotchPanel panel(handoff);
    panel.setAcceptsKeyboard(c.acceptsKeyboard);
    const bool presenting = c.presentationMode;
    const bool pending = c.permissionPending;
    panel.presentationMode = [presenting] { return presenting; };
    panel.permissionPending = [pending] { return pending; };
    EXPECT_EQ(panel.canBecomeKey(), c.canBecomeKey);
    EXPECT_FALSE(panel.canBecomeMain());
}

// Only ownerAllows expects true. The presenting and permissionRequest rows each add one obstacle
// to it, so a failing row points at one rule.
INSTANTIATE_TEST_SUITE_P(
    Table, CompanionNotchPanelKey,
    ::testing::Values(PanelKeyCase{"ownerRefuses", false, false, false, false},
                      PanelKeyCase{"ownerAllows", true, false, false, true},
                      PanelKeyCase{"presenting", true, true, false, false},
                      PanelKeyCase{"permissionRequest", true, false, true, false},
                      PanelKeyCase{"everythingAgainst", false, true, true, false}),
    [](const ::testing::TestParamInfo<PanelKeyCase>& info) { return std::string(info.param.name); });

TEST(CompanionNotchPanel, StartsRefusingTheKeyboard)
{
    PermissionSettingsHandoff handoff;
    CompanionNotchPanel panel(handoff);
    EXPECT_FALSE(panel.acceptsKeyboard());
    EXPECT_FALSE(panel.canBecomeKey());
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
}

TEST(CompanionNotchPanel, AnOpenPermissionSessionOrSettingsTripKeepsTheKeyboardAway)
{
    PermissionSettingsHandoff handoff;
    CompanionNotchPanel panel(handoff);
    panel.setAcceptsKeyboard(true);
    ASSERT_TRUE(panel.canBecomeKey());
    {
        AppNotifications notifications;
        // The session holds the keyboard back for this block only: it is destroyed at the closing
        // brace, before the notifications declared above it.
        PermissionFocusSession session(handoff, notifications);
        EXPECT_FALSE(panel.canBecomeKey());
    }
    EXPECT_TRUE(panel.canBecomeKey());
    handoff.setPhase(PermissionSettingsHandoff::Phase::inSettings);
    EXPECT_FALSE(panel.canBecomeKey());
    handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    EXPECT_TRUE(panel.canBecomeKey());
}

TEST(CompanionNotchPanel, PresentationModeBlocksEveryWayToTheFrontButNotOrderingOut)
{
    PermissionSettingsHandoff handoff;
    CompanionNotchPanel panel(handoff);
    bool presenting = true;
    // Captured by reference, so the assignments below change the answer for a panel that already
    // exists.
    panel.presentationMode = [&presenting] { return presenting; };
    panel.resize(40, 20);

    panel.orderFrontRegardless();
    EXPECT_FALSE(panel.isVisible());
    panel.orderFront();
    EXPECT_FALSE(panel.isVisible());
    panel.makeKeyAndOrderFront();
    EXPECT_FALSE(panel.isVisible());
    panel.order(CompanionNotchPanel::Ordering::above);
    EXPECT_FALSE(panel.isVisible());
    panel.order(CompanionNotchPanel::Ordering::below);
    EXPECT_FALSE(panel.isVisible());

    presenting = false;
    panel.orderFrontRegardless();
    EXPECT_TRUE(panel.isVisible());

    presenting = true;
    // Ordering out has to work while presenting, or a panel shown earlier would stay on screen.
    panel.order(CompanionNotchPanel::Ordering::out);
    EXPECT_FALSE(panel.isVisible());
}

TEST(CompanionNotchPanel, KeepsAFrameAboveTheTopEdgeWhereTheOwnerPutsIt)
{
    PermissionSettingsHandoff handoff;
    CompanionNotchPanel panel(handoff);
    // Of the 80 rows, 12 lie above y = 0 and 68 below; a panel pushed back down would end up at y
    // = 0.
    const QRect frame(100, -12, 300, 80);
    EXPECT_EQ(panel.constrainFrameRect(frame), frame);
    panel.setGeometry(frame);
    panel.orderFrontRegardless();
    EXPECT_EQ(panel.geometry(), frame);
    panel.orderOut();
}

} // namespace
