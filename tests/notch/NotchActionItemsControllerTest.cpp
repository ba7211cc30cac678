/*
 * Checks which items stand beside the notch, where they stand, and what pressing them or using
 * their menus does. The rules come first, without widgets: activeItems() picks the items,
 * placements() turns them into frames, and the countdown and session sums are fed chosen moments.
 * The fixture tests then drive a whole controller: after make() they change the session, shelf,
 * recording flag or preferences, let that take effect through settle(), sync() or
 * finishAnimation(), and read the panels. One test builds item views without a controller, and the
 * last compares what screen readers find at rest and while the notch is open.
 */
#include "notch/NotchActionItemsController.h"
#include "notch/NotchActionItemView.h"
#include "recorder/capture/RecordingSession.h"
#include "notch/NotchPanelControllerFixture.h"

#include "notch/NotchCompactContent.h"
#include "notch/NotchSurface.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/live/FocusService.h"

#include <QAccessible>

#include <QAction>
#include <QMenu>
#include <QTest>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

const QList<NotchActivity> notchItemsAllTabs{NotchActivity::focus, NotchActivity::recording, NotchActivity::files};

// A running session gets a deadline that many seconds from now and keeps remaining as well;
// without a deadline it is paused or not started. Completed is passed in separately, so a spent
// session can be built with or without the mark.
FocusSession notchItemsSession(int duration, int remaining, bool running, bool completed = false)
{
    FocusSession session;
    session.duration = duration;
    session.remaining = remaining;
    if (running)
        session.deadline = FocusSession::referenceSeconds(QDateTime::currentDateTimeUtc().addSecs(remaining));
    session.completed = completed;
    return session;
}

// ---- Which items stand ----

struct NotchItemsRuleCase {
    const char* name;
    FocusSession focus;
    bool recording;
    int files;
    QList<NotchActivity> widgets;
    QList<NotchActionItem> expected;
};

class NotchActionItemsRules : public ::testing::TestWithParam<NotchItemsRuleCase> {};

TEST_P(NotchActionItemsRules, PicksTheItemsInTheirOrder)
{
    const NotchItemsRuleCase& c = GetParam();
    EXPECT_EQ(NotchActionItemsController::activeItems(c.focus, c.recording, c.files, c.widgets), c.expected);
}

// gtest builds these rows when it registers the tests, so a running session is a little older when
// its row is checked; 600 seconds or more leave room for that. A stopped timer stands only once
// begun and not spent: 1499 of 1500 does, 1500 of 1500 and 0 do not. A running one stands even
// with its full 1500 left. An item whose tab is absent is left out whatever its state, as with the
// nine files.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchActionItemsRules,
    ::testing::Values(
        NotchItemsRuleCase{"freshSession", notchItemsSession(1500, 1500, false), false, 0, notchItemsAllTabs, {}},
        NotchItemsRuleCase{"pausedAfterOneSecond", notchItemsSession(1500, 1499, false), false, 0, notchItemsAllTabs,
                           {NotchActionItem::focus}},
        NotchItemsRuleCase{"running", notchItemsSession(1500, 1500, true), false, 0, notchItemsAllTabs,
                           {NotchActionItem::focus}},
        NotchItemsRuleCase{"finished", notchItemsSession(1500, 0, false, true), false, 0, notchItemsAllTabs, {}},
        NotchItemsRuleCase{"spentButNotMarked", notchItemsSession(1500, 0, false), false, 0, notchItemsAllTabs, {}},
        NotchItemsRuleCase{"all", notchItemsSession(1500, 600, true), true, 3, notchItemsAllTabs,
                           {NotchActionItem::focus, NotchActionItem::recording, NotchActionItem::files}},
        NotchItemsRuleCase{"filesNotATab", notchItemsSession(1500, 1500, false), false, 9,
                           {NotchActivity::focus, NotchActivity::recording}, {}},
        NotchItemsRuleCase{"focusNotATab", notchItemsSession(1500, 600, true), true, 0,
                           {NotchActivity::recording, NotchActivity::files}, {NotchActionItem::recording}},
        NotchItemsRuleCase{"oneFile", notchItemsSession(1500, 1500, false), false, 1, notchItemsAllTabs,
                           {NotchActionItem::files}}),
    [](const ::testing::TestParamInfo<NotchItemsRuleCase>& info) { return std::string(info.param.name); });

// ---- Where they stand ----

struct NotchItemsPlacementCase {
    const char* name;
    QMap<NotchActionItem, NotchActionSide> sides;
    QList<NotchActionItem> items;
    QRectF anchor;
    QRectF screen;
    QList<QRectF> frames;
    QList<bool> fits;
};

class NotchActionItemsPlacement : public ::testing::TestWithParam<NotchItemsPlacementCase> {};

TEST_P(NotchActionItemsPlacement, PlacesBesideTheNotch)
{
    const NotchItemsPlacementCase& c = GetParam();
    const auto placed = NotchActionItemsController::placements(
        c.items, [&c](NotchActionItem item) { return c.sides.value(item); }, c.anchor, c.screen);
    // Stops before the loop indexes past an end. Only frames is checked, so a row has to give
    // items and fits the same length.
    ASSERT_EQ(placed.size(), c.frames.size());
    for (qsizetype i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].item, c.items[i]) << i;
        // The top is the anchor's top plus half its height, capped at 42, minus 16. A height of 32
        // gives 0, 60 gives 21 - 16 = 5, and the 20-high band at 100 gives 100 + 10 - 16 = 94,
        // above its screen's top yet still fitting.
        EXPECT_EQ(placed[i].frame, c.frames[i]) << i;
        EXPECT_EQ(placed[i].fits, c.fits[i]) << i;
    }
}

const QMap<NotchActionItem, NotchActionSide> notchItemsAllRight{{NotchActionItem::focus, NotchActionSide::right},
                                                                {NotchActionItem::recording, NotchActionSide::right},
                                                                {NotchActionItem::files, NotchActionSide::right}};
const QMap<NotchActionItem, NotchActionSide> notchItemsDefaultSides{{NotchActionItem::focus, NotchActionSide::right},
                                                                    {NotchActionItem::recording, NotchActionSide::left},
                                                                    {NotchActionItem::files, NotchActionSide::left}};
const QList<NotchActionItem> notchItemsEvery{NotchActionItem::focus, NotchActionItem::recording, NotchActionItem::files};

// The first circle leaves 8 beside the notch, and later ones leave 6 between them. From a notch of
// 600 to 800 the right side gives 808, 846 and 884, the left 600 - 8 - 32 = 560 and then 522. Each
// side counts its own slots, so files is second on the left though third in the list. An item fits
// with at least 8 to the screen's side edge: 360 + 32 leaves 8 of 400, while 368 + 32 leaves none.
INSTANTIATE_TEST_SUITE_P(
    Cases, NotchActionItemsPlacement,
    ::testing::Values(
        // A 32-high band: the circle's centre 16 below the top.
        NotchItemsPlacementCase{"allOnTheRight", notchItemsAllRight, notchItemsEvery, QRectF(600, 0, 200, 32),
                                QRectF(0, 0, 1440, 900),
                                {QRectF(808, 0, 32, 32), QRectF(846, 0, 32, 32), QRectF(884, 0, 32, 32)},
                                {true, true, true}},
        NotchItemsPlacementCase{"defaultSides", notchItemsDefaultSides, notchItemsEvery, QRectF(600, 0, 200, 32),
                                QRectF(0, 0, 1440, 900),
                                {QRectF(808, 0, 32, 32), QRectF(560, 0, 32, 32), QRectF(522, 0, 32, 32)},
                                {true, true, true}},
        // A 60-high band counts as 42: the centre 21 below the top.
        NotchItemsPlacementCase{"tallBand", notchItemsDefaultSides, {NotchActionItem::focus},
                                QRectF(600, 0, 200, 60), QRectF(0, 0, 1440, 900), {QRectF(808, 5, 32, 32)}, {true}},
        // On a second screen, placed from that screen's top.
        NotchItemsPlacementCase{"secondScreen", notchItemsDefaultSides, {NotchActionItem::focus},
                                QRectF(2040, 100, 200, 20), QRectF(1440, 100, 1440, 900), {QRectF(2248, 94, 32, 32)},
                                {true}},
        // The second left item would start 2 points from the edge.
        NotchItemsPlacementCase{"narrowLeft", notchItemsDefaultSides, notchItemsEvery, QRectF(80, 0, 200, 32),
                                QRectF(0, 0, 400, 300),
                                {QRectF(288, 0, 32, 32), QRectF(40, 0, 32, 32), QRectF(2, 0, 32, 32)},
                                {true, true, false}},
        // Exactly 8 points from the right edge still fits; one more does not.
        NotchItemsPlacementCase{"rightEdge", notchItemsAllRight, {NotchActionItem::focus, NotchActionItem::files},
                                QRectF(160, 0, 200, 32), QRectF(0, 0, 400, 300),
                                {QRectF(368, 0, 32, 32), QRectF(406, 0, 32, 32)}, {false, false}},
        NotchItemsPlacementCase{"rightEdgeExact", notchItemsAllRight, {NotchActionItem::focus},
                                QRectF(152, 0, 200, 32), QRectF(0, 0, 400, 300), {QRectF(360, 0, 32, 32)}, {true}}),
    [](const ::testing::TestParamInfo<NotchItemsPlacementCase>& info) { return std::string(info.param.name); });

// ---- The countdown label ----

TEST(NotchFocusCountdownTest, MinutesFromAMinuteUpSecondsBelow)
{
    // Minutes round down, so 1499 seconds, just short of 25 minutes, read 24, and 90 read 1. The s
    // appears below 60, and a negative value is held at 0s.
    const QList<QPair<int, QString>> cases{{1499, QStringLiteral("24")}, {60, QStringLiteral("1")},
                                           {59, QStringLiteral("59s")}, {42, QStringLiteral("42s")},
                                           {0, QStringLiteral("0s")}, {-5, QStringLiteral("0s")},
                                           {90, QStringLiteral("1")}};
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(NotchFocusCountdown::label(seconds), label) << seconds;
}

TEST(NotchFocusCountdownTest, ASessionRoundsTheSecondsLeftUp)
{
    FocusSession session;
    session.duration = 600;
    // One fixed now is used for all the readings, so the test does not depend on how fast it runs.
    // 45.2 seconds left round up to 46, and the label gets to 0s at the deadline, where it stays
    // later on rather than going negative.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    session.deadline = FocusSession::referenceSeconds(now.addMSecs(45200));
    EXPECT_EQ(NotchFocusCountdown::label(session.seconds(now)), QStringLiteral("46s"));
    EXPECT_EQ(NotchFocusCountdown::label(session.seconds(now.addMSecs(45200))), QStringLiteral("0s"));
    EXPECT_EQ(NotchFocusCountdown::label(session.seconds(now.addSecs(100))), QStringLiteral("0s"));
}

TEST(NotchFocusSessionTest, TogglePausesWithTheTimeLeftAndStartsFromIt)
{
    FocusSession session;
    session.duration = 600;
    session.remaining = 600;
    const QDateTime start = QDateTime::currentDateTimeUtc();
    session.toggle(start);
    ASSERT_TRUE(session.deadline);
    EXPECT_EQ(FocusSession::moment(*session.deadline), start.addSecs(600));
    ASSERT_TRUE(session.notificationID);
    EXPECT_TRUE(session.notificationID->startsWith(QStringLiteral("PierLane.focus.")));
    session.toggle(start.addMSecs(10500));
    EXPECT_FALSE(session.deadline);
    // 600 - 10.5 leaves 589.5, rounded up to 590 on pausing.
    EXPECT_EQ(session.remaining, 590);
    EXPECT_FALSE(session.completed);
    // A spent session starts over from its full length.
    session.remaining = 0;
    session.toggle(start);
    EXPECT_EQ(FocusSession::moment(*session.deadline), start.addSecs(600));
    // Paused at the deadline: completed.
    session.toggle(start.addSecs(600));
    EXPECT_EQ(session.remaining, 0);
    EXPECT_TRUE(session.completed);
}

// ---- The items beside a real notch controller ----

class NotchActionItemsTest : public NotchPanelControllerFixture {
protected:
    // 1200 of 1500 left is well away from both ends, so by the rules above the item stands whether
    // the timer runs or is paused.
    void runFocus()
    {
        live->focus()->setSession(notchItemsSession(1500, 1200, true));
    }
    NotchActionItemsController& items() { return controller->actionItems(); }
    bool shown(NotchActionItem item)
    {
        CompanionNotchPanel* panel = items().panel(item);
        return items().visibleItems().contains(item) && panel && panel->isVisible();
    }
    // The controller hears its observations on the event loop.
    void settle() { QCoreApplication::processEvents(); }
};

TEST_F(NotchActionItemsTest, ARunningTimerStandsOnTheRightOfTheRestingNotch)
{
    make();
    runFocus();
    settle();
    ASSERT_TRUE(shown(NotchActionItem::focus));
    EXPECT_FALSE(shown(NotchActionItem::files));
    const QRectF notch = controller->restingGeometry()->frame;
    const QRect frame = items().panel(NotchActionItem::focus)->geometry();
    EXPECT_EQ(frame.left(), int(notch.right() + 8));
    EXPECT_EQ(frame.size(), QSize(32, 32));
    EXPECT_NEAR(frame.top(), notch.top() + 0.5 * std::min(notch.height(), 42.0) - 16, 0.5);
    auto* view = items().panel(NotchActionItem::focus)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->objectName(), QStringLiteral("PierLane.Notch.Action.focus"));
    EXPECT_EQ(view->accessibleName(), QStringLiteral("Open Focus in notch"));
    EXPECT_EQ(view->toolTip(), QStringLiteral("Focus"));
    // A button to assistive technology, pressable from there.
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->role(), QAccessible::Button);
    EXPECT_EQ(element->text(QAccessible::Name), QStringLiteral("Open Focus in notch"));
    EXPECT_TRUE(view->live());
    EXPECT_TRUE(view->ticking());
}

TEST_F(NotchActionItemsTest, ItemsHideWhileTheNotchIsOpenOrMovingAndReturnAtRest)
{
    // Set before make(). The test needs the closing to take time, or there would be no moving
    // state in which to find the items still gone.
    reduceMotion = false;
    make();
    runFocus();
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    settle();
    finishAnimation();
    ASSERT_TRUE(shown(NotchActionItem::focus));
    ASSERT_TRUE(shown(NotchActionItem::files));
    // The files item stands on the left by default.
    EXPECT_LT(items().panel(NotchActionItem::files)->geometry().right(), controller->restingGeometry()->frame.left());

    controller->requestOpen(NotchActivity::agenda, false);
    // Checked before the animation is finished: the items go as soon as opening starts, not when
    // it ends.
    EXPECT_FALSE(shown(NotchActionItem::focus));
    EXPECT_FALSE(shown(NotchActionItem::files));
    finishAnimation();
    EXPECT_TRUE(presentation().expanded());
    EXPECT_TRUE(items().visibleItems().isEmpty());

    controller->collapse();
    EXPECT_TRUE(controller->frameAnimator().isAnimating());
    EXPECT_FALSE(shown(NotchActionItem::focus));
    finishAnimation();
    EXPECT_TRUE(shown(NotchActionItem::focus));
    EXPECT_TRUE(shown(NotchActionItem::files));
}

TEST_F(NotchActionItemsTest, ClearingTheShelfOrSwitchingItemsOffRetiresThem)
{
    make();
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    settle();
    ASSERT_TRUE(shown(NotchActionItem::files));
    auto* view = items().panel(NotchActionItem::files)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    // The actions belong to the menu, so it is kept in a local for as long as they are used.
    std::unique_ptr<QMenu> menu = view->makeMenu();
    QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Clear shelf"));
    actions[1]->trigger();
    EXPECT_TRUE(store->shelf().isEmpty());
    settle();
    EXPECT_FALSE(shown(NotchActionItem::files));

    runFocus();
    settle();
    ASSERT_TRUE(shown(NotchActionItem::focus));
    // The timer keeps running through this. The switch hides the item without touching the
    // session, so turning it back on is enough to show it.
    preferences->setShowsActionItems(false);
    settle();
    EXPECT_FALSE(shown(NotchActionItem::focus));
    preferences->setShowsActionItems(true);
    settle();
    EXPECT_TRUE(shown(NotchActionItem::focus));
}

TEST_F(NotchActionItemsTest, MovingAnItemToTheOtherSideStoresItAndMovesIt)
{
    make();
    runFocus();
    settle();
    auto* view = items().panel(NotchActionItem::focus)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    std::unique_ptr<QMenu> menu = view->makeMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open Focus"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Pause timer"));
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Reset timer"));
    EXPECT_TRUE(actions[3]->isSeparator());
    EXPECT_EQ(actions[4]->text(), QStringLiteral("Move to left"));
    actions[4]->trigger();
    EXPECT_EQ(preferences->actionSides().value(QStringLiteral("focus")), QStringLiteral("Left"));
    settle();
    const QRect frame = items().panel(NotchActionItem::focus)->geometry();
    // QRect::right() is the last column inside, one less than x plus width. With a notch starting
    // at 600 the panel would cover 560 to 591, and 591 + 1 equals 600 - 8.
    EXPECT_EQ(frame.right() + 1, int(controller->restingGeometry()->frame.left() - 8));
}

TEST_F(NotchActionItemsTest, PauseAndResetFromTheMenuDriveTheTimer)
{
    make();
    runFocus();
    settle();
    auto* view = items().panel(NotchActionItem::focus)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    // The menu is a temporary that lives to the end of this statement, long enough for the action
    // to run. The steps below make new ones, whose text shows the state at that time.
    view->makeMenu()->actions()[1]->trigger(); // "Pause timer"
    EXPECT_FALSE(live->focus()->session().deadline);
    // Pausing stores what was left of 1200, so this allows the test close to ten seconds.
    EXPECT_GT(live->focus()->session().remaining, 1190);
    EXPECT_FALSE(view->ticking());
    EXPECT_EQ(view->makeMenu()->actions()[1]->text(), QStringLiteral("Resume timer"));
    settle();
    EXPECT_TRUE(shown(NotchActionItem::focus)); // paused part-way still stands

    view->makeMenu()->actions()[2]->trigger(); // "Reset timer"
    // Back at the full 1500 and not running, the session counts as fresh, and by the rule above a
    // fresh one has no item.
    EXPECT_EQ(live->focus()->session().remaining, 1500);
    settle();
    EXPECT_FALSE(shown(NotchActionItem::focus));
}

TEST_F(NotchActionItemsTest, APressOpensTheNotchOnTheItemsTab)
{
    make();
    runFocus();
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    settle();
    auto* view = items().panel(NotchActionItem::focus)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(16, 16));
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::focus);
    EXPECT_FALSE(shown(NotchActionItem::focus));
}

TEST_F(NotchActionItemsTest, APressDuringAPermissionRequestDoesNothing)
{
    make();
    store->setShelf({QUrl::fromLocalFile(folder.path() + QStringLiteral("/a.txt"))});
    settle();
    auto* view = items().panel(NotchActionItem::files)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    // While this callback returns true, open() does not expand the notch; the same view opens it
    // once the callback is cleared, so a refused press does not block a later one.
    store->presentationMode = [] { return true; }; // the store may not use the notch
    view->open();
    EXPECT_FALSE(presentation().expanded());
    store->presentationMode = nullptr;
    view->open();
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::files);
}

TEST_F(NotchActionItemsTest, ARecordingInProgressShowsItsItemWithAStopEntry)
{
    make();
    recordingBusy = true;
    // Setting the flag is not enough by itself; sync() makes the controller look again and applies
    // the result before it returns, so no settle() follows.
    controller->sync();
    ASSERT_TRUE(shown(NotchActionItem::recording));
    auto* view = items().panel(NotchActionItem::recording)->findChild<NotchActionItemView*>();
    ASSERT_NE(view, nullptr);
    const std::unique_ptr<QMenu> menu = view->makeMenu();
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Open Recording"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Stop recording"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Move to right"));
    recordingBusy = false;
    controller->sync();
    EXPECT_FALSE(shown(NotchActionItem::recording));
}

TEST_F(NotchActionItemsTest, ASuspendedOrHiddenNotchRetiresItsItems)
{
    make();
    runFocus();
    settle();
    ASSERT_TRUE(shown(NotchActionItem::focus));
    preferences->setEnabled(false);
    controller->sync();
    EXPECT_FALSE(shown(NotchActionItem::focus));
    preferences->setEnabled(true);
    controller->sync();
    EXPECT_TRUE(shown(NotchActionItem::focus));
    // Without a display there is no notch to stand beside. The timer still runs, as it did while
    // the notch was disabled, so the items depend on the notch as well as on their own state.
    display.reset();
    controller->sync();
    EXPECT_FALSE(shown(NotchActionItem::focus));
}

TEST(NotchActionItemViewTest, AStillItemDoesNotTick)
{
    // Locals are destroyed in reverse order, so the ones given out by pointer or reference come
    // first: defaults and the dock before the store, the store before the live services, and the
    // views last.
    MemoryUserDefaults defaults;
    DockStore::Environment environment;
    environment.defaults = &defaults;
    MemorySystemDock systemDock;
    environment.systemDock = &systemDock;
    QTemporaryDir folder(privateRoot() + QStringLiteral("/notch-items-XXXXXX"));
    DockStore store(false, folder.path() + QStringLiteral("/configuration.json"), environment);
    NotchPreferences preferences(&defaults);
    RecordingSession recording;
    DockLiveServices live(store);
    live.focus()->setSession(notchItemsSession(600, 90, false));
    NotchActionItemView paused(store, recording, live.focus(), NotchActionItem::focus, preferences, true);
    EXPECT_FALSE(paused.ticking());
    EXPECT_EQ(paused.countdownText(QDateTime::currentDateTimeUtc()), QStringLiteral("1"));
    EXPECT_EQ(paused.makeMenu()->actions()[1]->text(), QStringLiteral("Resume timer"));
    // The view hears the new session without a turn of the event loop: ticking is read straight
    // after. Its name still says paused, but from here on the timer runs.
    live.focus()->setSession(notchItemsSession(600, 300, true));
    EXPECT_TRUE(paused.ticking());
    // Differs from the first view in its last argument, the live flag. The session is running, so
    // that flag alone keeps this one still.
    NotchActionItemView still(store, recording, live.focus(), NotchActionItem::focus, preferences, false);
    EXPECT_FALSE(still.ticking());
}

} // namespace

namespace {

TEST_F(NotchActionItemsTest, TheSideContentIsLeftToScreenReadersOnlyAtRest)
{
    make();
    runFocus();
    settle();
    ASSERT_TRUE(shown(NotchActionItem::focus));
    NotchSurface* surface = controller->surface();
    QWidget* compact = surface->compactContent();
    QWidget* itemPanel = items().panel(NotchActionItem::focus);
    ASSERT_NE(compact, nullptr);
    // Looks at what Qt reports to a reader rather than at the flag alone: the element has to be
    // marked invisible and expose no children. A missing element counts as not hidden, so the
    // check cannot pass on nothing.
    const auto invisibleToReaders = [](QWidget* view) {
        QAccessibleInterface* element = QAccessible::queryAccessibleInterface(view);
        return element && element->state().invisible && element->childCount() == 0;
    };
    EXPECT_FALSE(isHiddenFromAccessibility(compact));
    EXPECT_FALSE(isHiddenFromAccessibility(itemPanel));
    // Establishes that there are children at rest; otherwise finding none while open would prove
    // nothing.
    EXPECT_GT(QAccessible::queryAccessibleInterface(itemPanel)->childCount(), 0);

    controller->requestOpen(NotchActivity::agenda, false);
    finishAnimation();
    ASSERT_TRUE(presentation().expanded());
    EXPECT_TRUE(isHiddenFromAccessibility(compact));
    EXPECT_TRUE(isHiddenFromAccessibility(surface->sideContentView()));
    EXPECT_TRUE(isHiddenFromAccessibility(itemPanel));
    EXPECT_TRUE(invisibleToReaders(compact));
    EXPECT_TRUE(invisibleToReaders(itemPanel));

    controller->collapse();
    finishAnimation();
    ASSERT_FALSE(presentation().expanded());
    EXPECT_FALSE(isHiddenFromAccessibility(compact));
    EXPECT_FALSE(isHiddenFromAccessibility(surface->sideContentView()));
    EXPECT_FALSE(isHiddenFromAccessibility(itemPanel));
    ASSERT_TRUE(shown(NotchActionItem::focus));
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(compact)->state().invisible);
    // Dropping the flag is not enough; the children have to be reachable again after the notch has
    // closed.
    EXPECT_GT(QAccessible::queryAccessibleInterface(itemPanel)->childCount(), 0);
}

} // namespace
