// When the floating recording panel is on screen, where it appears, how it
// widens and narrows, and what it leaves behind when concealed.

#include "recorder/window/FloatingFixture.h"

#include "support/TestEnvironment.h"

#include <QPointer>
#include <QSignalSpy>
#include <QWindow>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using FloatingController = FloatingFixture;

// Follows the floating panel through requests, recording phases and width changes by calling the
// controller directly and reading the panel's state and geometry. A request to show the controls
// stands until it is withdrawn; update then decides for each phase whether the panel is visible.
// The session's test setters put it into a phase without a real take. The fixture starts with
// Reduce Motion on, so sizes can be checked at once except where a test turns it off.
TEST_F(FloatingController, UpdateBeforeAnyRequestConcealsAndMakesNoPanel)
{
    QSignalSpy expanded(controller.get(), &RecorderFloatingController::expandedChanged);
    controller->update(RecordingPhase::countdown);
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_FALSE(controller->expanded());
    // The signal is sent even though nothing was expanded, so a listener must accept a repeated
    // false.
    ASSERT_EQ(expanded.size(), 1);
    EXPECT_FALSE(expanded.first().first().toBool());
}

TEST_F(FloatingController, ShownOrConcealedByPhaseAndOverlayExclusion)
{
    struct Case {
        RecordingPhase phase;
        bool hidesOverlays;
        bool shown;
    };
    // Idle, countdown, ready and failed show the panel either way, and preparing never does.
    // Starting, recording and stopping depend on the flag: the panel stays only if the take hides
    // overlays.
    const Case cases[] = {
        {RecordingPhase::idle, true, true},        {RecordingPhase::idle, false, true},
        {RecordingPhase::preparing, true, false},  {RecordingPhase::preparing, false, false},
        {RecordingPhase::countdown, true, true},   {RecordingPhase::countdown, false, true},
        {RecordingPhase::starting, true, true},    {RecordingPhase::starting, false, false},
        {RecordingPhase::recording, true, true},   {RecordingPhase::recording, false, false},
        {RecordingPhase::stopping, true, true},    {RecordingPhase::stopping, false, false},
        {RecordingPhase::ready, true, true},       {RecordingPhase::ready, false, true},
        {RecordingPhase::failed, true, true},      {RecordingPhase::failed, false, true},
    };
    // One request serves the whole table; each row changes just the phase and the flag.
    controller->showControls();
    for (const Case& c : cases) {
        // The flag and the phase are set on the session before update, so the controller finds
        // both in agreement with its argument.
        session->setHidesOverlaysForTakeForTesting(c.hidesOverlays);
        session->setStateForTesting(c.phase);
        controller->update(c.phase);
        EXPECT_EQ(panelShown(), c.shown) << "phase " << int(c.phase) << " hides overlays " << c.hidesOverlays;
        // A concealed panel has no view; a shown one has a live one.
        EXPECT_EQ(view() != nullptr, c.shown) << "phase " << int(c.phase);
    }
}

TEST_F(FloatingController, TakeThatRecordsOurWindowsHidesThePanelUntilItEnds)
{
    session->setHidesOverlaysForTakeForTesting(false);
    controller->showControls();
    const RecordingPhase road[] = {RecordingPhase::countdown, RecordingPhase::starting, RecordingPhase::recording,
                                   RecordingPhase::stopping, RecordingPhase::ready};
    const bool expected[] = {true, false, false, false, true};
    // The controls are asked for once, before the take, so the panel's return at ready comes from
    // the request that still stands.
    for (int i = 0; i < 5; ++i) {
        session->setStateForTesting(road[i]);
        controller->update(road[i]);
        EXPECT_EQ(panelShown(), expected[i]) << "step " << i;
    }
    session->setStateForTesting(RecordingPhase::failed);
    controller->update(RecordingPhase::failed);
    EXPECT_TRUE(panelShown());
}

TEST_F(FloatingController, ShuttingDownConcealsInEveryPhaseAndRefusesRequests)
{
    controller->showControls();
    ASSERT_TRUE(panelShown());
    session->setShutdownHangsForTesting(true);
    session->shutdown({});
    ASSERT_TRUE(session->isShuttingDown());
    // Idle, countdown, ready and failed would show the panel outside a shutdown, so its absence
    // there is due to the shutdown alone.
    for (const RecordingPhase phase : {RecordingPhase::idle, RecordingPhase::countdown, RecordingPhase::recording,
                                       RecordingPhase::ready, RecordingPhase::failed}) {
        session->setStateForTesting(phase);
        controller->update(phase);
        EXPECT_FALSE(panelShown()) << int(phase);
    }
    // Withdraws the earlier request first, so the call that follows is a new one and is itself
    // refused.
    controller->hideControls();
    controller->showControls();
    EXPECT_FALSE(panelShown());
}

TEST_F(FloatingController, HiddenControlsStayHiddenThroughLaterPhases)
{
    controller->showControls();
    controller->hideControls();
    EXPECT_FALSE(panelShown());
    // Countdown shows the panel whenever a request stands, so this phase would reveal one that was
    // not withdrawn.
    controller->update(RecordingPhase::countdown);
    EXPECT_FALSE(panelShown());
}

TEST_F(FloatingController, FirstShowSitsAtTheBottomCentreOfTheDisplayUnderThePointer)
{
    struct Case {
        const char* name;
        QPoint pointer;
        bool noScreens;
        QPoint origin;
    };
    // In the sums below 106 is half the panel's width of 212, 72 is its height and 28 the gap
    // under it. A pointer outside all displays falls back to the first one, and without displays
    // the panel still appears, at the origin.
    const Case cases[] = {
        // Main display: centre 720 − 106; bottom of the usable area 900 − 28 − 72.
        {"pointer on the main display", QPoint(700, 400), false, QPoint(614, 800)},
        // Second display: 1440 + 960 − 106; its usable area ends at 1040.
        {"pointer on the second display", QPoint(2000, 500), false, QPoint(2294, 940)},
        {"pointer on no display", QPoint(-500, -500), false, QPoint(614, 800)},
        {"no display at all", QPoint(700, 400), true, QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pointer = c.pointer;
        const QList<Screen> saved = displays;
        if (c.noScreens)
            displays.clear();
        // A new controller for each case, as a panel that has been shown once keeps its place. It
        // is also given no window role and no privacy controller, and must work without them.
        RecorderFloatingController fresh(*session, *editor, [] {}, appearance,
                                         RecorderFloatingController::Services{
                                             nullptr, nullptr, [this] { return displays; },
                                             [this] { return pointer; }});
        fresh.showControls();
        ASSERT_NE(fresh.panel(), nullptr);
        EXPECT_TRUE(fresh.panel()->isVisible());
        EXPECT_EQ(fresh.panel()->geometry(), QRect(c.origin, QSize(212, 72)));
        displays = saved;
    }
}

TEST_F(FloatingController, ThePanelKeepsItsPlaceBetweenAppearances)
{
    RecorderFloatingPanel& panel = shown();
    panel.move(300, 200);
    controller->hideControls();
    // A first appearance with the pointer here would land at 2294, 940, so the old position below
    // shows that placing happens once.
    pointer = QPoint(2000, 500);
    controller->showControls();
    EXPECT_EQ(controller->panel(), &panel);
    EXPECT_EQ(panel.geometry(), QRect(300, 200, 212, 72));
}

TEST_F(FloatingController, WideningKeepsTheRightEdgeAndNarrowingReturns)
{
    RecorderFloatingPanel& panel = shown();
    // Puts the right edge at 600 + 212 = 812, the line that both width changes must hold.
    panel.move(600, 500);
    controller->setExpanded(true);
    EXPECT_TRUE(controller->expanded());
    EXPECT_EQ(panel.geometry(), QRect(812 - 340, 500, 340, 72));
    controller->setExpanded(false);
    EXPECT_FALSE(controller->expanded());
    EXPECT_EQ(panel.geometry(), QRect(600, 500, 212, 72));
}

TEST_F(FloatingController, WideningIsKeptInsideTheUsableArea)
{
    struct Case {
        const char* name;
        int x;        // the collapsed panel's left edge
        int expandedX;
        int collapsedX;
    };
    const Case cases[] = {
        // Right edge 100 from the left of the main display: the left edge
        // goes to 8, the right edge moves right to 348 and stays there.
        {"near the left edge", 100 - 212, 8, 348 - 212},
        // Right edge at the display's right edge: held 8 inside it.
        {"at the right edge", 1440 - 212, 1440 - 8 - 340, 1440 - 8 - 212},
        {"on the second display's left", 1440 + 50, 1440 + 8, 1440 + 8 + 340 - 212},
    };
    // On the second display the panel starts at 1490 with its right edge at 1702. Widening would
    // put the left edge at 1362, on the main display, so it is held at 1448 and the right edge
    // moves to 1788. Narrowing keeps that new edge and ends at 1576, not back at 1490.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderFloatingPanel& panel = shown();
        panel.move(c.x, 300);
        controller->setExpanded(true);
        EXPECT_EQ(panel.geometry(), QRect(c.expandedX, 300, 340, 72));
        controller->setExpanded(false);
        EXPECT_EQ(panel.geometry(), QRect(c.collapsedX, 300, 212, 72));
    }
}

TEST_F(FloatingController, AHiddenPanelNeitherWidensNorCountsAsExpanded)
{
    // No panel exists yet here; the second attempt below meets one that exists but is hidden.
    controller->setExpanded(true);
    EXPECT_FALSE(controller->expanded());
    RecorderFloatingPanel& panel = shown();
    controller->hideControls();
    controller->setExpanded(true);
    EXPECT_FALSE(controller->expanded());
    EXPECT_EQ(panel.width(), 212);
}

TEST_F(FloatingController, ConcealingAWidePanelNarrowsItAtOnceTowardsItsRightEdge)
{
    // Width changes are animated from here on, so a panel that is already narrow right after
    // hiding shows that concealing skips the animation.
    setReduceMotion(false);
    RecorderFloatingPanel& panel = shown();
    panel.move(600, 500);
    controller->setExpanded(true);
    // The widening has to finish first, so that the panel is concealed from its full width.
    ASSERT_TRUE(waitUntil([&] { return panel.width() == 340; }, 3000));
    QPointer<RecorderFloatingView> first = view();
    controller->hideControls();
    // At once, without animation.
    EXPECT_EQ(panel.geometry(), QRect(812 - 212, 500, 212, 72));
    EXPECT_FALSE(controller->expanded());
    // Carries out pending deleteLater() calls now; outside a running event loop they would
    // otherwise stay pending and the view would still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()) << "the concealed panel's view is dropped";
    controller->showControls();
    EXPECT_FALSE(controller->expanded());
    EXPECT_EQ(panel.geometry(), QRect(600, 500, 212, 72));
    ASSERT_NE(view(), nullptr);
    // The view is a new one, so neither a pin nor a hover survives from before the panel was
    // concealed.
    EXPECT_FALSE(view()->pinned());
    EXPECT_FALSE(view()->hovering());
}

TEST_F(FloatingController, WidthChangesAnimateUnlessReduceMotionIsOn)
{
    for (const bool reduce : {true, false}) {
        SCOPED_TRACE(reduce ? "Reduce Motion on" : "Reduce Motion off");
        setReduceMotion(reduce);
        RecorderFloatingPanel& panel = shown();
        panel.move(600, 500);
        controller->setExpanded(true);
        if (reduce) {
            EXPECT_EQ(panel.width(), 340);
        } else {
            // Read before the event loop turns again, while the animation has not yet reached its
            // end.
            EXPECT_LT(panel.width(), 340) << "the width grows over 0.2 seconds";
            EXPECT_TRUE(waitUntil([&] { return panel.width() == 340; }, 3000));
            EXPECT_EQ(panel.x() + panel.width(), 812);
        }
        // Concealing also narrows the panel, so the next round starts from 212 again.
        controller->hideControls();
    }
}

TEST_F(FloatingController, OpenRecorderHidesThePanelThenBringsTheWindow)
{
    // The callback needs the controller it is passed to, so it reads this pointer, which is set
    // after construction and before anything can call it.
    RecorderFloatingController* opening = nullptr;
    // Stays empty if the callback never runs, which a plain bool could not tell from a hidden
    // panel.
    std::optional<bool> shownWhenOpened;
    RecorderFloatingController made(
        *session, *editor, [&] { shownWhenOpened = opening->panel()->isVisible(); }, appearance,
        RecorderFloatingController::Services{});
    opening = &made;
    made.showControls();
    ASSERT_TRUE(made.panel()->isVisible());
    made.openRecorderWindow();
    EXPECT_EQ(shownWhenOpened, std::optional<bool>(false));
    EXPECT_FALSE(made.panel()->isVisible());
    // The request is withdrawn: the next phase leaves the panel away.
    made.update(RecordingPhase::idle);
    EXPECT_FALSE(made.panel()->isVisible());
}

TEST_F(FloatingController, TheWindowRoleIsGivenBeforeEveryShow)
{
    RecorderFloatingPanel& panel = shown();
    controller->update(RecordingPhase::idle); // already shown: no new role
    controller->hideControls();
    controller->showControls();
    // Two appearances give two entries; the update between them found the panel visible and added
    // none.
    ASSERT_EQ(role.applications().size(), 2);
    for (const auto& application : role.applications()) {
        EXPECT_EQ(application.window, panel.windowHandle());
        // The role has to be in place while the window is still hidden, so that it never appears
        // without it.
        EXPECT_FALSE(application.windowWasVisible);
    }
}

TEST_F(FloatingController, ThePanelIsLeftOutOfCapturesWhateverTheSettings)
{
    RecorderFloatingPanel& panel = shown();
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Recorder floating controls"));
    EXPECT_TRUE(privacy.isRegistered(&panel));
    // Goes through both changes of the settings, on and off again, because the panel must stay
    // excluded even when neither setting asks for it.
    for (const bool prefer : {false, true, false}) {
        privacy.setPreferCaptureExclusion(prefer);
        privacy.setHideNotchFromCapture(prefer);
        EXPECT_EQ(OverlayPrivacyController::sharingType(&panel), WindowSharingType::none) << prefer;
        EXPECT_TRUE(privacy.sharingNoneNativeWindows().contains(quint32(panel.winId())));
    }
}

} // namespace
