/*
 * Exercises the guide's microphone and notification rows against in-memory providers, from the
 * state a provider reports to the text, button and action the row offers. A press takes one of two
 * paths: it asks the provider for permission, or it goes through the settings handoff to open a
 * settings program. The handoff also counts open permission requests, which must return to the
 * starting count after each one. Provider answers reach the guide later than the call that asks
 * for them, so tests set the provider first, build the guide through shownGuide() and wait for the
 * states they expect.
 */
#include "PermissionViewTestSupport.h"
#include "platform/AppNotifications.h"
#include "support/TestEnvironment.h"

#include "permissions/NotificationPermission.h"
#include "dock/model/OnboardingPermission.h"
#include "platform/PermissionFocusSession.h"
#include "permissions/PermissionGuide.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;
using Status = PermissionProvider::Status;

namespace {

struct GuideTest : ::testing::Test {
    // The handoff below is initialised from this pointer, so the provider has to be declared
    // first.
    std::shared_ptr<MemoryPermissionProvider> provider = std::make_shared<MemoryPermissionProvider>();
    HandoffScope handoff{provider};
    AppNotifications notifications;
};

// Builds a shown guide and waits until both rows show the provider's states.
std::unique_ptr<PermissionGuide> shownGuide(PermissionSettingsHandoff& handoff,
                                            const std::shared_ptr<PermissionProvider>& provider,
                                            AppNotifications& centre, Status microphone, Status notifications)
{
    auto guide = std::make_unique<PermissionGuide>(handoff, false, provider, centre);
    guide->show();
    // EXPECT is used because an ASSERT cannot return from a function with a result. On a timeout
    // the guide is still returned and the caller's checks run. A state equal to a row's default
    // can satisfy the wait before the provider has answered, so such a wait does not prove that a
    // read took place.
    EXPECT_TRUE(waitUntil([&] {
        return guide->microphone() == microphone && guide->notifications()->status() == notifications;
    }));
    return guide;
}

} // namespace

TEST_F(GuideTest, MicrophoneRowFollowsItsState)
{
    struct Case {
        Status status;
        const char* state;
        const char* button;
        bool enabled;
    };
    // Denied and restricted both lead to the settings but differ in the state text. An authorized
    // microphone keeps the label "Connect" with the button disabled, so the label alone does not
    // tell whether it can be pressed.
    const std::vector<Case> cases{
        {Status::authorized, "Allowed", "Connect", false},
        {Status::denied, "Denied", "Open Settings", true},
        {Status::restricted, "Not connected", "Open Settings", true},
        {Status::notDetermined, "Not connected", "Connect", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + std::string(" / ") + c.button);
        provider->setMicrophone(c.status);
        auto guide = shownGuide(handoff.get(), provider, notifications, c.status, Status::notDetermined);
        EXPECT_EQ(guide->title(), "Set up only what you use");
        EXPECT_EQ(guide->microphoneState()->text(), c.state);
        EXPECT_EQ(guide->microphoneButton()->text(), c.button);
        EXPECT_EQ(guide->microphoneButton()->isEnabled(), c.enabled);
    }
}

TEST_F(GuideTest, NotificationRowFollowsItsState)
{
    // Once asked there are no notification settings to open here: the
    // button is there only to connect.
    struct Case {
        Status status;
        const char* state;
        bool button;
    };
    // Provisional counts as allowed. Only the undetermined state shows the button.
    const std::vector<Case> cases{
        {Status::notDetermined, "Not connected", true},
        {Status::denied, "Not allowed", false},
        {Status::authorized, "Allowed", false},
        {Status::provisional, "Allowed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        provider->setNotifications(c.status);
        auto guide = shownGuide(handoff.get(), provider, notifications, Status::notDetermined, c.status);
        EXPECT_EQ(guide->notificationState()->text(), QString::fromUtf8(c.state));
        EXPECT_EQ(guide->notificationButton()->isVisible(), c.button);
        // Label and enabled state are checked for hidden buttons too: the row changes visibility
        // and leaves the rest as it was.
        EXPECT_EQ(guide->notificationButton()->text(), QStringLiteral("Connect notifications…"));
        EXPECT_TRUE(guide->notificationButton()->isEnabled());
    }
}

TEST_F(GuideTest, PreviewReadsNothingAndDisablesBothButtons)
{
    // Both states are set away from the undetermined one a preview shows, so a preview that did
    // read the provider would give itself away.
    provider->setMicrophone(Status::authorized);
    provider->setNotifications(Status::authorized);
    PermissionGuide preview(handoff.get(), true, provider, notifications);
    preview.show();
    // A live guide over the same provider, built at the same time, gets its
    // answers; by then the preview would have had them too.
    auto live = shownGuide(handoff.get(), provider, notifications, Status::authorized, Status::authorized);
    EXPECT_TRUE(preview.isPreview());
    EXPECT_EQ(preview.microphone(), Status::notDetermined);
    EXPECT_EQ(preview.microphoneState()->text(), "Not connected");
    EXPECT_EQ(preview.notificationState()->text(), "Not connected");
    EXPECT_FALSE(preview.microphoneButton()->isEnabled());
    EXPECT_FALSE(preview.notificationButton()->isEnabled());
    // click() does nothing on a disabled button, so neither a request nor an opened program may
    // follow.
    preview.microphoneButton()->click();
    preview.notificationButton()->click();
    EXPECT_EQ(provider->microphoneRequests(), 0);
    EXPECT_EQ(provider->notificationRequests(), 0);
    EXPECT_TRUE(handoff.programs().opened().empty());
}

TEST_F(GuideTest, MicrophoneRequestHoldsBothButtonsUntilItIsAnswered)
{
    // This provider holds its answer back until release(), which keeps the guide in the requesting
    // state long enough to inspect it. It needs a handoff scope of its own, since the fixture's is
    // bound to another provider.
    auto gated = std::make_shared<GatedPermissionProvider>();
    HandoffScope scope(gated);
    auto guide = shownGuide(scope.get(), gated, notifications, Status::notDetermined, Status::notDetermined);
    // The open requests are compared with this starting count, so the test does not assume it is
    // zero.
    const int sessionsBefore = scope.get().openPermissionRequests();

    guide->microphoneButton()->click();
    // The request must have reached the provider before the gate is opened and the states are
    // judged.
    ASSERT_TRUE(gated->waitForRequest());
    EXPECT_TRUE(guide->requestingMicrophone());
    EXPECT_EQ(guide->microphoneButton()->text(), "Requesting…");
    EXPECT_FALSE(guide->microphoneButton()->isEnabled());
    EXPECT_FALSE(guide->notificationButton()->isEnabled());
    EXPECT_EQ(scope.get().openPermissionRequests(), sessionsBefore + 1);
    // A second press while the prompt is open asks nothing more.
    guide->microphoneButton()->click();

    gated->release();
    ASSERT_TRUE(waitUntil([&] { return !guide->requestingMicrophone(); }));
    // The row takes over the answer itself; nobody calls refresh() here.
    EXPECT_EQ(guide->microphone(), Status::authorized);
    EXPECT_EQ(guide->microphoneState()->text(), "Allowed");
    EXPECT_EQ(guide->microphoneButton()->text(), "Connect");
    EXPECT_FALSE(guide->microphoneButton()->isEnabled());
    EXPECT_TRUE(guide->notificationButton()->isEnabled());
    // One request in total shows that the second press was ignored and not queued for later.
    EXPECT_EQ(gated->microphoneRequests(), 1);
    EXPECT_EQ(scope.get().openPermissionRequests(), sessionsBefore);
}

TEST_F(GuideTest, SectionClosedDuringTheRequestStillEndsItsFocusSession)
{
    auto gated = std::make_shared<GatedPermissionProvider>();
    auto guide = shownGuide(handoff.get(), gated, notifications, Status::notDetermined, Status::notDetermined);
    const int sessionsBefore = handoff.get().openPermissionRequests();
    guide->microphoneButton()->click();
    ASSERT_TRUE(gated->waitForRequest());
    EXPECT_EQ(handoff.get().openPermissionRequests(), sessionsBefore + 1);
    // Closing waits for the request on its thread: let it answer meanwhile.
    gated->release();
    // The gate has to be open by now, or destroying the guide would wait for an answer that cannot
    // come.
    guide.reset();
    // The session's end may be handled after the guide is gone, so the count is waited for. It
    // must not depend on the guide still existing.
    EXPECT_TRUE(waitUntil([&] { return handoff.get().openPermissionRequests() == sessionsBefore; }));
}

TEST_F(GuideTest, BlockedMicrophoneOpensItsPaneAndSaysWhenItDidNot)
{
    const SettingsTarget pavucontrol{SettingsTarget::Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")};
    const QString failed = QStringLiteral("The settings could not open. Try again.");
    const QString needs = QStringLiteral("PierLane records from a capture source on the sound server. Connect a "
                                         "microphone; the desktop’s sound settings choose the input.");
    struct Case {
        Status status;
        bool installed;
        bool opens;
        std::vector<SettingsTarget> opened;
        std::optional<QString> failure;
    };
    // The second row has the program installed but refusing to open: the attempt is still recorded
    // and the retry message appears. In the last two rows nothing is installed, so nothing is
    // tried and the text explains what a microphone needs; whether programs would open makes no
    // difference there.
    const std::vector<Case> cases = {
        {Status::denied, true, true, {pavucontrol}, std::nullopt},
        {Status::restricted, true, false, {pavucontrol}, failed},
        {Status::denied, false, true, {}, needs},
        {Status::restricted, false, true, {}, needs},
    };
    for (const Case& c : cases) {
        // The three inputs are packed into one number: the last digit is whether it opens, the
        // tens digit whether it is installed, and the status is above them. Installed but not
        // opening ends in 10.
        SCOPED_TRACE(int(c.status) * 100 + int(c.installed) * 10 + int(c.opens));
        auto local = std::make_shared<MemoryPermissionProvider>();
        // A new scope for each case starts with an empty list of opened programs, so the
        // comparison below sees this case's press alone.
        HandoffScope scope(local, c.installed ? QSet<QString>{QStringLiteral("pavucontrol.desktop")} : QSet<QString>{});
        scope.programs().setOpens(c.opens);
        local->setMicrophone(c.status);
        auto guide = shownGuide(scope.get(), local, notifications, c.status, Status::notDetermined);
        EXPECT_FALSE(shown(guide->microphoneFailure()));
        guide->microphoneButton()->click();
        EXPECT_EQ(scope.programs().opened(), c.opened);
        // Once the microphone is blocked the button goes to the settings and does not ask the
        // provider again.
        EXPECT_EQ(local->microphoneRequests(), 0);
        EXPECT_EQ(shown(guide->microphoneFailure()), c.failure.has_value());
        if (c.failure) {
            EXPECT_EQ(guide->microphoneFailure()->text(), *c.failure);
        }
    }
}

TEST_F(GuideTest, FailedNotificationRequestIsShownUnderItsRow)
{
    // The answer has to be chosen before the press, since the request takes it from the provider.
    provider->setNotificationAnswer(MemoryPermissionProvider::NotificationAnswer::fail, QStringLiteral("no daemon"));
    auto guide = shownGuide(handoff.get(), provider, notifications, Status::notDetermined, Status::notDetermined);
    EXPECT_FALSE(shown(guide->notificationError()));
    guide->notificationButton()->click();
    // The label changes during the press itself, before any answer arrives, and the microphone
    // button is held as well: one request blocks both rows, whichever row started it.
    EXPECT_EQ(guide->notificationButton()->text(), "Requesting…");
    EXPECT_FALSE(guide->microphoneButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !guide->notifications()->requesting(); }));
    EXPECT_EQ(provider->notificationRequests(), 1);
    EXPECT_TRUE(shown(guide->notificationError()));
    // The row shows a fixed sentence, not the provider's own text "no daemon".
    EXPECT_EQ(guide->notificationError()->text(), "Could not request notifications. Try again.");
    EXPECT_EQ(guide->notificationButton()->text(), "Connect notifications…");
    // A failure leaves the state undetermined, so the button comes back ready for another try.
    EXPECT_TRUE(guide->notificationButton()->isEnabled());
}

TEST_F(GuideTest, AllowedNotificationsOfferNoSettingsToOpen)
{
    // There is no notification settings program here: once a service
    // answers, the row's button goes instead of promising one.
    provider->setNotifications(Status::authorized);
    auto guide = shownGuide(handoff.get(), provider, notifications, Status::notDetermined, Status::authorized);
    EXPECT_FALSE(guide->notificationButton()->isVisible());
    EXPECT_EQ(provider->notificationRequests(), 0);
    EXPECT_TRUE(handoff.programs().opened().empty());
    EXPECT_FALSE(shown(guide->notificationError()));
    // Without a service the button asks for one.
    provider->setNotifications(Status::notDetermined);
    // A second guide is built to see the new state; the first has not been refreshed and keeps
    // what it read.
    auto missing = shownGuide(handoff.get(), provider, notifications, Status::notDetermined, Status::notDetermined);
    EXPECT_TRUE(missing->notificationButton()->isVisible());
    EXPECT_EQ(missing->notificationButton()->text(), "Connect notifications…");
}

TEST_F(GuideTest, RefreshReadsTheNewStates)
{
    // First answers unlike the rows' defaults: the guide has had them, and its
    // first reads are over, before the states change. A refresh while the
    // notification state is still being read adds no second read, and that
    // read may have seen the old state.
    provider->setMicrophone(Status::authorized);
    provider->setNotifications(Status::authorized);
    auto guide = shownGuide(handoff.get(), provider, notifications, Status::authorized, Status::authorized);
    provider->setMicrophone(Status::denied);
    provider->setNotifications(Status::denied);
    // Changing the provider does not by itself promise an update in the guide; refresh() starts
    // the new reads.
    guide->refresh();
    // The two states are read separately and may arrive in either order, so the wait asks for both
    // before the texts are compared.
    ASSERT_TRUE(waitUntil([&] {
        return guide->microphone() == Status::denied && guide->notifications()->status() == Status::denied;
    }));
    EXPECT_EQ(guide->microphoneState()->text(), "Denied");
    EXPECT_EQ(guide->notificationState()->text(), "Not allowed");
}
