// The dock permission guide: the connection table it builds from the
// permission picture, the connect action for each permission (a preview
// store does nothing; the microphone asks once or sends the user to the
// settings; automation opens the Permissions page), the hand-off failures it
// shows on the step, and the polling it keeps up while on screen.

#include "platform/ScreenCapturePermission.h"
#include "permissions/DockGuideButtonStyle.h"
#include "dock/services/DockLiveServices.h"
#include "onboarding/DockPermissionGuide.h"
#include "onboarding/OnboardingTestSupport.h"
#include "permissions/NotificationPermission.h"
#include "platform/PermissionFocusSession.h"
#include "permissions/PermissionWalkthrough.h"
#include "permissions/LinearPermissionGuide.h"
#include "widgets/kit/SettingsPage.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/WeatherService.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Status = PermissionProvider::Status;

// The hint for a settings program that was found but did not start. Steps whose connection did not
// fail that way must not show it.
const QString failed = QStringLiteral("The settings could not open. Try again.");

// Steps the compact guide forward to `permission`.
void stepTo(LinearPermissionGuide& guide, OnboardingPermission permission)
{
    // Goes forward only and stops at the last step, so asking for a permission behind the current
    // one ends there instead of looping for ever. Callers have to ask in the order of the guide's
    // steps.
    while (guide.permission() != permission && guide.index() < LinearPermissionGuide::stepCount - 1)
        QTest::mouseClick(guide.stepButton(), Qt::LeftButton, {}, guide.stepButton()->rect().center());
}

} // namespace

TEST(DockPermissionGuideTest, TheConnectionTableFollowsThePermissionPicture)
{
    struct Case {
        const char* name;
        bool windowAccess;
        Status microphone, reminders, notifications;
        AccessState accessibility, micState, remindersState, notificationsState;
    };
    // Window access is a plain yes or no, so even the refused row reads notRequested for it and
    // not denied. The other three keep their own answers: restricted stays apart from denied,
    // write-only reminders count as limited, and provisional notifications count as allowed.
    const std::vector<Case> cases{
        {"nothing asked", false, Status::notDetermined, Status::notDetermined, Status::notDetermined,
         AccessState::notRequested, AccessState::notRequested, AccessState::notRequested, AccessState::notRequested},
        {"granted", true, Status::authorized, Status::authorized, Status::authorized, AccessState::allowed,
         AccessState::allowed, AccessState::allowed, AccessState::allowed},
        {"refused", false, Status::denied, Status::restricted, Status::denied, AccessState::notRequested,
         AccessState::denied, AccessState::restricted, AccessState::denied},
        {"write-only reminders", true, Status::restricted, Status::writeOnly, Status::provisional,
         AccessState::allowed, AccessState::restricted, AccessState::limited, AccessState::allowed},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        OnboardingHarness h;
        // Made before the permissions are published, so the guide has to pick up a change in the
        // picture and cannot rely on what it read at construction.
        DockPermissionGuide guide(*h.store, true, {}, nullptr, h.services());
        ASSERT_TRUE(h.publish(
            [&](MemoryPermissionProvider& p) {
                p.setWindowAccess(test.windowAccess);
                p.setMicrophone(test.microphone);
                p.setReminders(test.reminders);
                p.setNotifications(test.notifications);
            },
            [&](const PermissionSnapshot& s) {
                // Waits for the four values together. A picture with one of them still old would
                // make the table checks below fail.
                return s.accessibility == test.windowAccess && s.microphone == test.micState
                    && s.reminders == test.remindersState && s.notifications == test.notificationsState;
            }));
        const PermissionGuideConnections table = guide.connections();
        // The size together with the loop over the enumerators shows that the table has one entry
        // for each permission and nothing besides.
        ASSERT_EQ(table.size(), 7);
        for (OnboardingPermission permission : allCases<OnboardingPermission>())
            EXPECT_TRUE(table.contains(permission)) << rawValue(permission).toStdString();

        // An entry with no access state, no request and no note. Automation differs from it by its
        // note alone, so the later inequality shows that comparing entries takes the note into
        // account.
        const PermissionGuideConnection plain{std::nullopt, false, std::nullopt};
        EXPECT_EQ(table[OnboardingPermission::accessibility], (PermissionGuideConnection{test.accessibility, false, {}}));
        EXPECT_EQ(table[OnboardingPermission::microphone], (PermissionGuideConnection{test.micState, false, {}}));
        EXPECT_EQ(table[OnboardingPermission::reminders], (PermissionGuideConnection{test.remindersState, false, {}}));
        EXPECT_EQ(table[OnboardingPermission::notifications],
                  (PermissionGuideConnection{test.notificationsState, false, {}}));
        // Automation and weather location have no state that can be read ahead of a connection, so
        // their access is empty and a note says when it is checked.
        EXPECT_EQ(table[OnboardingPermission::automation],
                  (PermissionGuideConnection{std::nullopt, false,
                                             QStringLiteral("Browser-specific access is checked when you connect a "
                                                            "browser in Permissions.")}));
        EXPECT_EQ(table[OnboardingPermission::weatherLocation],
                  (PermissionGuideConnection{std::nullopt, false,
                                             QStringLiteral("Location access is checked when you connect Weather.")}));
        EXPECT_NE(table[OnboardingPermission::automation], plain);
        // Screen recording comes from the monitor's checker.
        const PermissionGuideConnection screen = table[OnboardingPermission::screenRecording];
        // Read from the monitor instead of being fixed in the rows, because the test does not set
        // screen recording itself. Whatever the checker reports, the table has to agree with it.
        const bool recording = h.store->permissions()->snapshot().screenRecording;
        EXPECT_EQ(screen.access, recording ? AccessState::allowed : AccessState::notRequested);
        EXPECT_EQ(screen.isRequesting, h.store->permissions()->screenCapture()->checking());

        // The compact guide is handed the same table.
        ASSERT_NE(guide.linearGuide(), nullptr);
        EXPECT_EQ(guide.linearGuide()->connections(), table);
    }
}

TEST(DockPermissionGuideTest, APreviewStoreConnectsNothing)
{
    OnboardingHarness h(false, true);
    int settingsShown = 0;
    // Installed so that the count of 0 at the end comes from the preview store holding back, and
    // not from an action that was missing.
    h.store->showSettings = [&](SettingsPage) { ++settingsShown; };
    // Declared before the guide, which is given its calendar and weather services, so the guide is
    // destroyed first.
    DockLiveServices live(*h.store);
    DockPermissionGuide guide(*h.store, true, {}, nullptr, h.services(live.calendar(), live.weather()));
    guide.show();
    for (OnboardingPermission permission : allCases<OnboardingPermission>())
        guide.connect(permission);
    QCoreApplication::processEvents();
    EXPECT_FALSE(guide.requesting().has_value());
    EXPECT_EQ(h.harness.permissions->microphoneRequests(), 0);
    EXPECT_EQ(h.harness.permissions->notificationRequests(), 0);
    EXPECT_TRUE(h.openedTargets().empty());
    EXPECT_EQ(live.calendar()->connectRemindersCount(), 0);
    EXPECT_EQ(live.weather()->connectCount(), 0);
    EXPECT_FALSE(guide.notifications()->requesting());
    EXPECT_FALSE(h.store->permissions()->screenCapture()->checking());
    EXPECT_EQ(settingsShown, 0);
    // A preview blocks the connecting and not the display: the seven entries are there for the
    // guide to show.
    EXPECT_EQ(guide.connections().size(), 7) << "the table is still built";
}

TEST(DockPermissionGuideTest, EachPermissionConnectsThroughItsOwner)
{
    OnboardingHarness h;
    std::optional<SettingsPage> shownPage;
    DockLiveServices live(*h.store);
    DockPermissionGuide guide(*h.store, true, {}, nullptr, h.services(live.calendar(), live.weather()));
    guide.show();

    // Window access has no settings program here: nothing opens, and the
    // guide says what PierLane needs.
    guide.connect(OnboardingPermission::accessibility);
    EXPECT_TRUE(h.openedTargets().empty());
    // With no program to open, the hint on the current step carries the whole answer, so the press
    // is not left without a response.
    EXPECT_EQ(guide.linearGuide()->hint(), checkText(OnboardingPermission::accessibility));

    guide.connect(OnboardingPermission::screenRecording);
    EXPECT_TRUE(h.store->permissions()->screenCapture()->checking());
    // The table takes this flag from the checker, so it turns true within the press, with no wait
    // for the monitor to read again.
    EXPECT_TRUE(guide.connections()[OnboardingPermission::screenRecording].isRequesting);

    guide.connect(OnboardingPermission::reminders);
    EXPECT_EQ(live.calendar()->connectRemindersCount(), 1);

    guide.connect(OnboardingPermission::weatherLocation);
    EXPECT_EQ(live.weather()->connectCount(), 1);

    // Without a settings action, automation has nowhere to go.
    guide.connect(OnboardingPermission::automation);
    EXPECT_FALSE(shownPage.has_value());
    // Installed after the guide was made and has already been asked once. The same guide then
    // reaches it, so the action is looked up at each press and not kept from construction.
    h.store->showSettings = [&](SettingsPage page) { shownPage = page; };
    guide.connect(OnboardingPermission::automation);
    EXPECT_EQ(shownPage, SettingsPage::permissions);

    guide.connect(OnboardingPermission::notifications);
    EXPECT_TRUE(guide.notifications()->requesting());
    EXPECT_TRUE(guide.connections()[OnboardingPermission::notifications].isRequesting);
    // The request is answered through the event loop; the flags above must therefore be read
    // before this wait.
    EXPECT_TRUE(waitUntil([&] { return !guide.notifications()->requesting(); }));
    EXPECT_EQ(h.harness.permissions->notificationRequests(), 1);
}

TEST(DockPermissionGuideTest, MicrophoneIsAskedOnceAtATime)
{
    OnboardingHarness h;
    DockPermissionGuide guide(*h.store, true, {}, nullptr, h.services());
    guide.show();
    // Taken as a starting point, so the checks below measure the one session the microphone
    // request opens and closes, whatever the store had open before.
    const int sessions = h.store->permissionHandoff().openPermissionRequests();

    guide.connect(OnboardingPermission::microphone);
    // requesting() is set before connect() returns. That is what turns the second press away, and
    // the request count of 1 further down confirms it.
    EXPECT_EQ(guide.requesting(), OnboardingPermission::microphone);
    EXPECT_TRUE(guide.connections()[OnboardingPermission::microphone].isRequesting);
    EXPECT_TRUE(guide.linearGuide()->connections()[OnboardingPermission::microphone].isRequesting);
    EXPECT_EQ(h.store->permissionHandoff().openPermissionRequests(), sessions + 1);
    guide.connect(OnboardingPermission::microphone); // a second press while the first is out

    ASSERT_TRUE(waitUntil([&] { return !guide.requesting().has_value(); }));
    EXPECT_EQ(h.harness.permissions->microphoneRequests(), 1);
    // The session has to close with the answer. One left open would keep the hand-off believing
    // that a permission prompt is still out.
    EXPECT_EQ(h.store->permissionHandoff().openPermissionRequests(), sessions);
    EXPECT_FALSE(guide.connections()[OnboardingPermission::microphone].isRequesting);
    // The monitor reads again and shows the answer.
    EXPECT_TRUE(waitUntil([&] { return h.store->permissions()->snapshot().microphone == AccessState::allowed; }));
    EXPECT_EQ(guide.connections()[OnboardingPermission::microphone].access, AccessState::allowed);
}

TEST(DockPermissionGuideTest, RefusedPermissionsGoToTheSettingsAndSayWhenThatFails)
{
    OnboardingHarness h;
    // The refusals are in the picture before the guide exists, so its first press already finds
    // denied and goes to the settings instead of asking.
    ASSERT_TRUE(h.publish(
        [](MemoryPermissionProvider& p) {
            p.setMicrophone(Status::denied);
            p.setNotifications(Status::denied);
        },
        [](const PermissionSnapshot& s) {
            return s.microphone == AccessState::denied && s.notifications == AccessState::denied;
        }));
    DockPermissionGuide guide(*h.store, true, {}, nullptr, h.services());
    guide.show();
    LinearPermissionGuide& linear = *guide.linearGuide();

    // The sound settings are installed but do not start.
    h.programs.setInstalled({QStringLiteral("pavucontrol.desktop")});
    // The program is found but its start fails. The attempt is still listed in openedTargets(),
    // which lets the test tell a failed start from no attempt at all.
    h.programs.setOpens(false);
    guide.connect(OnboardingPermission::microphone);
    EXPECT_FALSE(guide.requesting().has_value());
    EXPECT_EQ(h.harness.permissions->microphoneRequests(), 0) << "no second request after a refusal";
    const std::vector<SettingsTarget> soundSettings{
        {SettingsTarget::Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")}};
    EXPECT_EQ(h.openedTargets(), soundSettings);

    // Notifications have no settings program: the error says what they need.
    guide.connect(OnboardingPermission::notifications);
    // The notification error arrives through the event loop, unlike the microphone's failure,
    // which needs no wait here.
    ASSERT_TRUE(waitUntil([&] { return guide.notifications()->error().has_value(); }));
    EXPECT_EQ(guide.notifications()->error(), checkText(OnboardingPermission::notifications));
    EXPECT_EQ(h.harness.permissions->notificationRequests(), 0);

    // Window access has no prompt and no settings program here: its Connect
    // opens nothing and says what PierLane needs.
    const QString windowManager = checkText(OnboardingPermission::accessibility);
    // Shows that the text is not there beforehand, so finding it after the press proves that the
    // press put it there.
    EXPECT_NE(linear.hint(), windowManager);
    guide.connect(OnboardingPermission::accessibility);
    EXPECT_EQ(h.openedTargets(), soundSettings);

    // Each failure is said on its own step.
    EXPECT_EQ(linear.hint(), windowManager);
    // The steps are visited in the guide's own order, since stepTo cannot go back. Screen
    // recording was not connected, so it must show neither the window access text nor the failure
    // of the microphone that follows it.
    stepTo(linear, OnboardingPermission::screenRecording);
    EXPECT_NE(linear.hint(), failed);
    EXPECT_NE(linear.hint(), windowManager);
    stepTo(linear, OnboardingPermission::microphone);
    EXPECT_EQ(linear.hint(), failed);
    stepTo(linear, OnboardingPermission::notifications);
    EXPECT_EQ(linear.hint(), checkText(OnboardingPermission::notifications));
    stepTo(linear, OnboardingPermission::automation);
    EXPECT_NE(linear.hint(), failed);
}

TEST(DockPermissionGuideTest, PollingLastsWhileTheGuideIsOnScreen)
{
    OnboardingHarness h;
    PermissionMonitor& monitor = *h.store->permissions();
    // Held by a pointer so that it can be destroyed in the middle of the test. make_unique cannot
    // deduce a type from {}, so the empty callback is spelled out here, unlike for the second
    // guide.
    auto first = std::make_unique<DockPermissionGuide>(*h.store, true, std::function<void()>(), nullptr, h.services());
    DockPermissionGuide second(*h.store, true, {}, nullptr, h.services());
    // Building a guide starts no polling; each guide counts as a client from its show() on.
    EXPECT_EQ(monitor.pollClients(), 0);
    first->show();
    EXPECT_EQ(monitor.pollClients(), 1);
    EXPECT_TRUE(monitor.isPolling());
    second.show();
    // Clients are counted and not merely flagged, so the first guide can leave without stopping
    // the polling the second still needs: 2 becomes 1, and polling ends at 0.
    EXPECT_EQ(monitor.pollClients(), 2);

    first->connect(OnboardingPermission::notifications);
    EXPECT_TRUE(first->notifications()->requesting());
    first->hide();
    EXPECT_EQ(monitor.pollClients(), 1);
    EXPECT_FALSE(first->notifications()->requesting()) << "leaving the screen stops the request";
    first->show();
    EXPECT_EQ(monitor.pollClients(), 2);
    // No hide() comes first, so the destructor path has to give the client back. If it did not,
    // the count would stay at 2 and polling would outlive the guides.
    first.reset(); // destroyed while shown
    EXPECT_EQ(monitor.pollClients(), 1);
    second.hide();
    EXPECT_EQ(monitor.pollClients(), 0);
    EXPECT_FALSE(monitor.isPolling());
}

TEST(DockPermissionGuideTest, TheFullFormHoldsTheWalkthrough)
{
    OnboardingHarness h;
    DockPermissionGuide full(*h.store, false, {}, nullptr, h.services());
    EXPECT_FALSE(full.compact());
    // The two forms exclude each other: the full one has a walkthrough and a null linearGuide(),
    // the compact one the reverse. Code that works with either has to check the pointer before
    // using it.
    EXPECT_EQ(full.linearGuide(), nullptr);
    ASSERT_NE(full.walkthrough(), nullptr);
    // The guide is the walkthrough's parent, so Qt deletes the walkthrough along with it.
    EXPECT_EQ(full.walkthrough()->parentWidget(), &full);
    EXPECT_EQ(full.findChildren<PermissionWalkthrough*>().size(), 1);
    // The connection table does not depend on the form; the full guide builds the same seven
    // entries without a linear guide to hand them to.
    EXPECT_EQ(full.connections().size(), 7);

    DockPermissionGuide compact(*h.store, true, {}, nullptr, h.services());
    EXPECT_EQ(compact.walkthrough(), nullptr);
    ASSERT_NE(compact.linearGuide(), nullptr);
    EXPECT_TRUE(compact.findChildren<PermissionWalkthrough*>().isEmpty());
}
