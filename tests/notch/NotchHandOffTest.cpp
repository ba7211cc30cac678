/*
 * Runs the notch's controller on the fixture's clock and queue to check when it gives up, keeps or
 * regains the screen. The tests cover music moving to a floating player and back, the script
 * reader holding the notch open, the panel being brought back after a desktop switch, and the
 * height the script tab asks for. make() comes first in each test, after any preferences the
 * controller should start with; then time is moved by hand and the presentation, geometry or trace
 * lines are read.
 */
#include "notch/NotchPanelControllerFixture.h"

#include "tools/script/TeleprompterModel.h"
#include "notch/DetachedMusicPanelController.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QCoreApplication>
#include <QTest>

#include <algorithm>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class NotchHandOffTest : public NotchPanelControllerFixture {
protected:
    // A test may end with the reader still scrolling, so it is stopped before the base fixture
    // takes down the objects around it.
    void TearDown() override
    {
        if (reader)
            reader->reset();
        NotchPanelControllerFixture::TearDown();
    }
    // The cast fixes the type held by the variant to QObject*. A variant made from the DockStore
    // pointer itself would carry another type.
    QVariant thisStore() { return QVariant::fromValue(static_cast<QObject*>(store.get())); }
    // Counts the controller's trace lines, which also shows orders to the front that changed
    // nothing visible. The count runs from the last time traceLines was cleared.
    int orderFronts() const { return int(traceLines.filter(QStringLiteral("notch order front visible=")).size()); }
};

// ---- Music hand-off to the floating player and back ----

TEST_F(NotchHandOffTest, DetachingMusicShowsThePlayerAtTheNotchAndRestsIt)
{
    make();
    controller->requestOpen(NotchActivity::music, false);
    ASSERT_TRUE(presentation().expanded());

    // Another store's request is not ours.
    DockStore::Environment otherEnvironment;
    // The second store shares the defaults and the system dock with the first, so the object sent
    // with the notification is what tells them apart.
    otherEnvironment.defaults = &defaults;
    otherEnvironment.systemDock = &systemDock;
    DockStore other(false, folder.path() + QStringLiteral("/other.json"), otherEnvironment);
    notifications.post(NotificationName::detachMusic,
                       QVariant::fromValue(static_cast<QObject*>(&other)));
    EXPECT_EQ(controller->detachedMusic(), nullptr);
    EXPECT_TRUE(presentation().expanded());

    // Taken before the request, because the hand-off returns the notch to rest and its frame
    // shrinks. The player must start from the open frame.
    const QRectF anchor = controller->geometry()->frame;
    notifications.post(NotificationName::detachMusic, thisStore());
    DetachedMusicPanelController* player = controller->detachedMusic();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isPresented());
    EXPECT_EQ(player->anchor(), std::optional<QRectF>(anchor));
    EXPECT_FALSE(presentation().expanded());

    // The player's return control opens the notch on music again.
    advance(1);
    EXPECT_TRUE(player->returnToNotch());
    EXPECT_FALSE(player->isPresented());
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::music);

    // A second hand-off reuses the same player.
    EXPECT_TRUE(controller->detachMusic());
    // The same pointer as before: returning to the notch dismisses the player without destroying
    // it.
    EXPECT_EQ(controller->detachedMusic(), player);
}

// Each obstacle is lifted again before the next is tried, so every refusal has a single cause.
TEST_F(NotchHandOffTest, NoHandOffWhileTheNotchMayNotShowOrAPermissionRequestRuns)
{
    make();
    permissionPending = true;
    EXPECT_FALSE(controller->detachMusic());
    permissionPending = false;

    preferences->setEnabled(false);
    EXPECT_FALSE(controller->detachMusic());
    preferences->setEnabled(true);

    // A player that may not present (the desktop's settings are opening)
    // refuses and leaves the notch as it was.
    controller->requestOpen(NotchActivity::music, false);
    ASSERT_TRUE(presentation().expanded());
    store->permissionHandoff().setPhase(PermissionSettingsHandoff::Phase::opening);
    EXPECT_FALSE(controller->detachMusic());
    store->permissionHandoff().setPhase(PermissionSettingsHandoff::Phase::idle);
    // Here the refusal comes from the player and not from the controller's own checks, so the
    // player has been created although it is not shown. The notch may go to rest only after the
    // player has agreed, which is why it is still open.
    ASSERT_NE(controller->detachedMusic(), nullptr);
    EXPECT_FALSE(controller->detachedMusic()->isPresented());
    EXPECT_TRUE(presentation().expanded());
}

// Two ways of ending differ in what is left: switching the notch off hides the player but keeps
// the object, while close() drops it.
TEST_F(NotchHandOffTest, HidingTheNotchDismissesThePlayerAndQuitShutsItDown)
{
    make();
    ASSERT_TRUE(controller->detachMusic());
    DetachedMusicPanelController* player = controller->detachedMusic();
    ASSERT_TRUE(player->isPresented());
    preferences->setEnabled(false);
    controller->sync();
    // Reading through the old pointer relies on the player outliving its dismissal. After close()
    // below the pointer must not be used any more.
    EXPECT_FALSE(player->isPresented());

    preferences->setEnabled(true);
    controller->sync();
    ASSERT_TRUE(controller->detachMusic());
    controller->close();
    EXPECT_EQ(controller->detachedMusic(), nullptr);
}

// ---- The script reader holds the open notch ----

struct NotchScriptHoldCase {
    const char* name;
    NotchActivity activity;
    // Whether the reader is still scrolling when the pointer leaves. It is not set together with
    // reachedEnd, since a reader at its end has stopped running.
    bool running;
    bool reachedEnd;
    bool staysOpen;
};

// The fixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second testing::Test base.
class NotchScriptHold : public NotchHandOffTest, public ::testing::WithParamInterface<NotchScriptHoldCase> {};

// A held notch ignores the pointer leaving. The hold needs both the script tab and a reader that
// runs or has ended, so a reader running behind another tab does not keep the notch open.
TEST_P(NotchScriptHold, HoldsOnlyTheScriptTabWhileTheReaderRunsOrHasEnded)
{
    const NotchScriptHoldCase& c = GetParam();
    // The script tab is added before make(), so the controller finds it among the widgets from the
    // start.
    QList<NotchActivity> widgets = preferences->widgets();
    widgets.append(NotchActivity::script);
    preferences->setWidgets(widgets);
    make();
    controller->requestOpen(c.activity, false);
    ASSERT_TRUE(presentation().expanded());
    ASSERT_EQ(presentation().activity(), c.activity);
    // Timed reading of a script, scrolling or scrolled to its end.
    TeleprompterModel& reader = *this->reader;
    reader.setScript(QStringLiteral("Read this line."));
    reader.setMode(ScriptReadingMode::timed);
    if (c.running || c.reachedEnd) {
        // The large offset keeps the reader from finishing during the test; the tiny one is
        // reached almost at once.
        reader.setMaximumOffset(c.running ? 1e6 : 0.001);
        reader.start();
    }
    if (c.reachedEnd) {
        // Waits in real time with the event loop running, for at most two seconds, and goes on as
        // soon as the end is reached.
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader.hasReachedEnd(); }, 2000));
    }
    ASSERT_EQ(reader.isRunning(), c.running);
    // Lets queued signals from the reader arrive before the pointer leaves, so the controller
    // decides on the reader's present state.
    QCoreApplication::processEvents();
    advance(4); // past the protection of a programmatic open
    moveTo(farAway());
    advance(1);
    EXPECT_EQ(presentation().expanded(), c.staysOpen);

    // The reader stopping lets the notch go.
    reader.reset();
    // The pointer is not moved again: with the hold gone, the notch must close by itself.
    QCoreApplication::processEvents();
    advance(1);
    EXPECT_FALSE(presentation().expanded());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NotchScriptHold,
    ::testing::Values(NotchScriptHoldCase{"running", NotchActivity::script, true, false, true},
                      NotchScriptHoldCase{"reachedEnd", NotchActivity::script, false, true, true},
                      NotchScriptHoldCase{"idle", NotchActivity::script, false, false, false},
                      NotchScriptHoldCase{"otherTab", NotchActivity::agenda, true, false, false}),
    [](const ::testing::TestParamInfo<NotchScriptHoldCase>& info) { return std::string(info.param.name); });

// ---- Space recovery window ----

struct NotchRecoveryCase {
    const char* name;
    // Each entry hides the panel at that moment, as if the system had dropped it during the
    // switch.
    std::vector<double> losses;   // seconds after the desktop switch the panel is lost
    std::vector<double> triggers; // further switches inside the window
    double checkAt;
    bool visible;
    // Switches listed in triggers are added by the test itself, so this number covers the first
    // switch and the recoveries.
    int orderFronts;              // counting the switch's own
};

class NotchRecoveryWindow : public NotchHandOffTest, public ::testing::WithParamInterface<NotchRecoveryCase> {};

// After a switch the controller watches the panel for a short while and brings it back if it was
// lost, but no more than twice, so that it does not fight the system for ever.
TEST_P(NotchRecoveryWindow, OrdersThePanelFrontAtMostTwiceWithinTheWindow)
{
    const NotchRecoveryCase& c = GetParam();
    make();
    // Building the controller may already have ordered the panel front; clearing here leaves the
    // lines written from the switch onwards.
    traceLines.clear();
    const double start = time->now;
    notifications.post(NotificationName::spaceTransition);
    struct Event {
        double at;
        bool loss;
    };
    std::vector<Event> events;
    for (double at : c.losses)
        events.push_back({at, true});
    for (double at : c.triggers)
        events.push_back({at, false});
    // Losses and switches come from separate lists, but the clock moves forward, so they must be
    // played in order of time.
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });
    for (const Event& event : events) {
        queue->advanceTo(start + event.at);
        if (event.loss)
            controller->panel()->orderOut();
        else
            notifications.post(NotificationName::spaceTransition);
    }
    queue->advanceTo(start + c.checkAt);
    EXPECT_EQ(controller->panel()->isVisible(), c.visible);
    EXPECT_EQ(orderFronts(), c.orderFronts + int(c.triggers.size()));
    // Once the window has closed nothing ticks any more.
    queue->advanceTo(start + 3);
    // A timer left behind would show up here as pending work, even where the panel ended up
    // visible.
    EXPECT_EQ(queue->pending(), 0);
}

// The rows place the limits by checking on both sides. A panel lost at 0.05 is still hidden at
// 0.15 and back at 0.17. Lost again at 0.2, it is hidden at 0.5 and back at 0.7. A third loss
// stays. A loss at 1.25 comes too late, and a switch at 0.9 orders the panel front once more but
// does not move that limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchRecoveryWindow,
    ::testing::Values(NotchRecoveryCase{"fullyShownIsLeftAlone", {}, {}, 1.5, true, 1},
                      NotchRecoveryCase{"lostOnceComesBackAtTheFirstAttempt", {0.05}, {}, 0.17, true, 2},
                      NotchRecoveryCase{"notBeforeTheFirstAttempt", {0.05}, {}, 0.15, false, 1},
                      NotchRecoveryCase{"attemptsAreSpaced", {0.05, 0.2}, {}, 0.5, false, 2},
                      NotchRecoveryCase{"secondAttemptAfterTheSpacing", {0.05, 0.2}, {}, 0.7, true, 3},
                      NotchRecoveryCase{"noThirdAttempt", {0.05, 0.2, 0.7}, {}, 1.5, false, 3},
                      NotchRecoveryCase{"nothingAfterTheWindow", {1.25}, {}, 2.0, false, 1},
                      NotchRecoveryCase{"aNewSwitchDoesNotExtendTheWindow", {1.25}, {0.9}, 2.0, false, 1}),
    [](const ::testing::TestParamInfo<NotchRecoveryCase>& info) { return std::string(info.param.name); });

TEST_F(NotchHandOffTest, TheReaderDiagnosticHasExactlyItsTenKeys)
{
    make();
    const QStringList keys = controller->readerDiagnostic().keys();
    QStringList expected{QStringLiteral("enabled"),         QStringLiteral("sleeping"),
                         QStringLiteral("transitionBlocked"), QStringLiteral("permissionPending"),
                         QStringLiteral("presentationMode"), QStringLiteral("hasScreen"),
                         QStringLiteral("panelVisible"),     QStringLiteral("panelOnActiveSpace"),
                         QStringLiteral("expanded"),         QStringLiteral("activity")};
    // The keys come back in sorted order, so the list, written here in a readable order, is sorted
    // to match.
    expected.sort();
    EXPECT_EQ(keys, expected);
    permissionPending = true;
    EXPECT_EQ(controller->readerDiagnostic().value(QStringLiteral("permissionPending")), QVariant(true));
}

} // namespace

// ---- The script tab's reading height ----

TEST_F(NotchHandOffTest, TheScriptTabGrowsTheOpenNotchToTheReadingHeight)
{
    QList<NotchActivity> widgets = preferences->widgets();
    widgets.append(NotchActivity::script);
    preferences->setWidgets(widgets);
    make();
    controller->requestOpen(NotchActivity::music, false);
    ASSERT_TRUE(controller->geometry());
    // Kept as the lower bound: the script tab may make the notch taller than it is on music but
    // not lower.
    const double musicHeight = controller->geometry()->frame.height();

    controller->requestOpen(NotchActivity::script, false);
    ASSERT_EQ(presentation().activity(), NotchActivity::script);
    const NotchGeometry reading = *controller->geometry();
    // (22 + 8) x 3 + 130 below the header, hanging from the screen's top.
    EXPECT_DOUBLE_EQ(reading.frame.height(), std::max(musicHeight, 220 + reading.headerHeight));
    EXPECT_DOUBLE_EQ(reading.frame.top(), 0);

    // Six lines at 36 points ask for 394 below the header.
    reader->setFontSize(36);
    // No new open request and no time passes before the next check, so the two setters alone must
    // lead to a new geometry. The sum is the one above with other numbers: (36 + 8) x 6 + 130 =
    // 394.
    reader->setVisibleLines(6);
    EXPECT_DOUBLE_EQ(controller->geometry()->frame.height(), 394 + reading.headerHeight);
}
