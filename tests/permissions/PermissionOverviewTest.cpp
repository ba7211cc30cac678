/*
 * Drives a permission card over an in-memory provider and checks what it shows, which buttons it
 * offers and what a click sets off. A typical test changes the provider, lets the monitor read it
 * and then compares the card's labels, so the read has to end before the comparison. Card, monitor
 * and calendar service share one hand-off and one notification object, which lets a test see from
 * outside what the card started. Polling is tied to the card being on screen, and a preview card
 * is expected to leave the provider, the window-access callback and the calendar connection alone.
 */
#include "PermissionViewTestSupport.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include "platform/PermissionFocusSession.h"
#include "dock/model/PermissionMonitor.h"
#include "permissions/PermissionOverview.h"
#include "widgets/kit/WidgetStyle.h"
#include "widgets/live/CalendarService.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Status = PermissionProvider::Status;

namespace {

// Members are initialised in the order written and destroyed in reverse, so the provider and the
// notifications stand before the monitor and the calendar service that are built from them.
struct OverviewTest : ::testing::Test {
    std::shared_ptr<MemoryPermissionProvider> provider = std::make_shared<MemoryPermissionProvider>();
    HandoffScope handoff{provider, {}, QStringLiteral("/data/PierLane/Calendars")};
    AppNotifications notifications;
    PermissionMonitor monitor{handoff.get(), notifications, false, provider};
    CalendarService calendar{handoff.get(), notifications, provider};
    int windowAccessRequests = 0;
    // What the window-access callback answers: false stands for a request that opened nothing,
    // which the card has to report.
    bool windowAccessOpens = false;

    // The callback captures this fixture, so a card must not outlive the test body. The `preview`
    // flag reaches the card alone; the fixture's monitor is built with false, which is why the
    // preview test makes a monitor of its own.
    std::unique_ptr<PermissionOverview> overview(bool preview = false)
    {
        return std::make_unique<PermissionOverview>(handoff.get(), &monitor, &calendar, notifications, preview,
                                                    nullptr, [this] {
                                                        ++windowAccessRequests;
                                                        return windowAccessOpens;
                                                    });
    }
    // Reads the provider through the monitor and waits for the answer.
    void read()
    {
        monitor.refresh(true);
        // The answer arrives through the event loop, so labels compared before this wait could
        // still show the former state. A time-out here ends this helper and marks the test failed,
        // but the calling test runs on.
        ASSERT_TRUE(waitUntil([&] { return !monitor.checking(); }));
    }
};

} // namespace

TEST_F(OverviewTest, RemindersStateLabelAndDotFollowTheAccess)
{
    struct Case {
        Status status;
        const char* state;
        const char* button;
        bool greenDot;
    };
    const std::vector<Case> cases{
        {Status::notDetermined, "Not connected", "Connect Reminders…", false},
        {Status::authorized, "Allowed", "Refresh", true},
        {Status::denied, "Not allowed", "Open Calendar Folder", false},
        {Status::restricted, "Restricted by the system", "Open Calendar Folder", false},
        {Status::writeOnly, "Write-only access", "Open Calendar Folder", false},
    };
    // One card goes through all the cases, so each row also checks that the row before left
    // nothing behind: after "Allowed" with its green dot, denied has to bring back the plain dot
    // and the folder button.
    auto card = overview();
    card->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        provider->setReminders(c.status);
        read();
        // The button texts contain an ellipsis outside ASCII, so the literals are decoded as UTF-8
        // before the comparison.
        EXPECT_EQ(card->remindersState()->text(), QString::fromUtf8(c.state));
        EXPECT_EQ(card->remindersButton()->text(), QString::fromUtf8(c.button));
        EXPECT_TRUE(card->remindersButton()->isEnabled());
        // Green is for full access alone. Write-only access gets the same dot as a refusal or a
        // question never asked.
        EXPECT_EQ(card->remindersDotColour(), c.greenDot ? WidgetStyle::green() : WidgetStyle::tertiary(true));
    }
}

TEST_F(OverviewTest, AccessibilityRowActsByItsState)
{
    auto card = overview();
    card->show();
    EXPECT_EQ(card->title(), "Access on this computer");
    EXPECT_EQ(card->accessibilityState()->text(), "Not connected");
    EXPECT_EQ(card->accessibilityButton()->text(), "Connect Accessibility…");

    // Not allowed: the window-access request; when it opens nothing, the
    // row says what PierLane needs.
    card->accessibilityButton()->click();
    EXPECT_EQ(windowAccessRequests, 1);
    EXPECT_TRUE(shown(card->accessibilityFailure()));
    EXPECT_EQ(card->accessibilityFailure()->text(),
              "PierLane sees and acts on windows through the window manager: it needs one that publishes the window "
              "list, such as Openbox, Xfwm, KWin or Mutter.");
    windowAccessOpens = true;
    card->accessibilityButton()->click();
    // The second click has to ask again and also take away the message the first one left.
    EXPECT_EQ(windowAccessRequests, 2);
    EXPECT_FALSE(shown(card->accessibilityFailure()));

    // Allowed: the window manager has no settings program to open, so the
    // button goes.
    provider->setWindowAccess(true);
    read();
    EXPECT_EQ(card->accessibilityState()->text(), "Allowed");
    EXPECT_FALSE(card->accessibilityButton()->isVisible());
    // Still 2: gaining access makes no request by itself. The empty list below shows that neither
    // click went through the hand-off's programs.
    EXPECT_EQ(windowAccessRequests, 2);
    EXPECT_TRUE(handoff.programs().opened().empty());
    // Missing again: it comes back.
    provider->setWindowAccess(false);
    read();
    EXPECT_TRUE(card->accessibilityButton()->isVisible());
    EXPECT_EQ(card->accessibilityButton()->text(), "Connect Accessibility…");
}

// Counts the monitor's poll clients through show, hide and destruction. With the second client the
// count goes from 1 (card) to 2 (card and test) and back to 1 when the card hides, so polling goes
// on.
TEST_F(OverviewTest, PollsExactlyWhileOnScreen)
{
    auto card = overview();
    EXPECT_FALSE(monitor.isPolling());
    card->show();
    EXPECT_TRUE(card->isPolling());
    EXPECT_TRUE(monitor.isPolling());
    EXPECT_EQ(monitor.pollClients(), 1);
    card->hide();
    EXPECT_FALSE(monitor.isPolling());
    EXPECT_EQ(monitor.pollClients(), 0);

    // Another client keeps polling after the card leaves.
    card->show();
    monitor.beginActivePolling();
    card->hide();
    EXPECT_TRUE(monitor.isPolling());
    EXPECT_EQ(monitor.pollClients(), 1);
    // Balances beginActivePolling() above; without it the last check would find 1 client instead
    // of 0.
    monitor.endActivePolling();

    // Gone while shown: its polling ends with it.
    card->show();
    // The monitor outlives the card here, so a card destroyed without giving up its polling would
    // leave the count at 1.
    card.reset();
    EXPECT_EQ(monitor.pollClients(), 0);
}

TEST_F(OverviewTest, CheckAgainShowsCheckingUntilTheReadEnds)
{
    provider->setReminders(Status::authorized);
    auto card = overview();
    card->show();
    EXPECT_EQ(card->checkButton()->text(), "Check again");
    card->checkButton()->click();
    // No events run between the click and these checks, so the button has to change within the
    // click itself and not when the read reports back.
    EXPECT_TRUE(monitor.checking());
    EXPECT_EQ(card->checkButton()->text(), "Checking…");
    EXPECT_FALSE(card->checkButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !monitor.checking(); }));
    EXPECT_EQ(card->checkButton()->text(), "Check again");
    EXPECT_TRUE(card->checkButton()->isEnabled());
    EXPECT_EQ(card->remindersState()->text(), "Allowed");
}

TEST_F(OverviewTest, AnEndedRemindersRequestIsReadAtOnce)
{
    // Not on screen, so nothing polls: only the end of the request reads.
    auto card = overview();
    ASSERT_FALSE(monitor.isPolling());
    // The requests are compared with this starting count, so the test doesn't depend on how many
    // were open before: one more while the request runs, the same number after it.
    const int sessionsBefore = handoff.get().openPermissionRequests();

    // Never asked: the request runs; the button says so and is disabled.
    card->remindersButton()->click();
    EXPECT_TRUE(calendar.requestingReminders());
    EXPECT_EQ(card->remindersButton()->text(), "Requesting…");
    EXPECT_FALSE(card->remindersButton()->isEnabled());
    EXPECT_EQ(handoff.get().openPermissionRequests(), sessionsBefore + 1);
    // Asking for access is not yet reading it; the read follows when the request ends.
    EXPECT_FALSE(monitor.isReading());
    // Meanwhile the user allows reminders; the end of the request is read.
    provider->setReminders(Status::authorized);
    ASSERT_TRUE(waitUntil([&] { return !calendar.requestingReminders(); }));
    EXPECT_EQ(handoff.get().openPermissionRequests(), sessionsBefore);
    // A second wait is needed because the end of the request merely starts the read, and the
    // snapshot changes when that read is done.
    ASSERT_TRUE(waitUntil([&] { return monitor.snapshot().reminders == AccessState::allowed; }));
    EXPECT_FALSE(monitor.checking()) << "an automatic read";
    EXPECT_EQ(card->remindersState()->text(), "Allowed");
    EXPECT_EQ(card->remindersButton()->text(), "Refresh");
    EXPECT_TRUE(card->remindersButton()->isEnabled());

    // With full access the button refreshes.
    const int refreshes = calendar.refreshCount();
    card->remindersButton()->click();
    EXPECT_EQ(calendar.refreshCount(), refreshes + 1);
    EXPECT_FALSE(calendar.requestingReminders());
}

TEST_F(OverviewTest, BlockedRemindersOpenTheirPaneAndReportFailure)
{
    provider->setReminders(Status::writeOnly);
    auto card = overview();
    card->show();
    read();
    // Calendars are given by putting them in the calendar folder: it opens.
    EXPECT_EQ(card->remindersButton()->text(), "Open Calendar Folder");
    EXPECT_FALSE(shown(card->remindersFailure()));
    card->remindersButton()->click();
    // The same path the fixture gave its hand-off scope; the card has to ask for exactly this
    // folder and nothing else.
    const SettingsTarget folder{SettingsTarget::Kind::folder, QStringLiteral("/data/PierLane/Calendars")};
    EXPECT_EQ(handoff.programs().opened(), std::vector<SettingsTarget>{folder});
    EXPECT_FALSE(shown(card->remindersFailure()));
    // A file manager that does not open is said.
    handoff.programs().setOpens(false);
    card->remindersButton()->click();
    // The list records what was asked for, not what opened, so the refused second attempt counts
    // too.
    EXPECT_EQ(handoff.programs().opened().size(), 2u);
    EXPECT_TRUE(shown(card->remindersFailure()));
    // With write-only access neither click may start a new request for reminders.
    EXPECT_FALSE(calendar.requestingReminders());
}

TEST_F(OverviewTest, PreviewPollsReadsAndRequestsNothing)
{
    // Everything is allowed at the provider, so "Not connected" below can show only if the preview
    // really reads nothing.
    provider->setWindowAccess(true);
    provider->setReminders(Status::authorized);
    PermissionMonitor previewMonitor(handoff.get(), notifications, true, provider);
    PermissionOverview card(handoff.get(), &previewMonitor, &calendar, notifications, true, nullptr, [this] {
        ++windowAccessRequests;
        return true;
    });
    card.show();
    EXPECT_FALSE(card.isPolling());
    EXPECT_FALSE(previewMonitor.isPolling());
    EXPECT_EQ(card.accessibilityState()->text(), "Not connected");
    EXPECT_EQ(card.remindersState()->text(), "Not connected");
    for (QPushButton* button : {card.accessibilityButton(), card.remindersButton(), card.checkButton()}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
        // QAbstractButton::click() does nothing on a disabled button, so the counts below must
        // stay at zero.
        button->click();
    }
    EXPECT_EQ(windowAccessRequests, 0);
    EXPECT_EQ(calendar.connectRemindersCount(), 0);
    EXPECT_FALSE(previewMonitor.checking());
    // The provider is shared with the fixture's own monitor and calendar service, so zero means
    // that these did not read either.
    EXPECT_EQ(provider->reads(), 0);
}
