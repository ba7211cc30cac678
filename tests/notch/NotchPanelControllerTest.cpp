/*
 * Drives a notch controller on the fixture's in-memory parts and checks when it opens, closes,
 * resizes, takes clicks, keyboard or files, and gives way to other windows. A test sets the
 * preferences, display and store state it needs, builds the controller with make(), openOver() or
 * its own environment, then acts through the pointer, the buttons, notifications, Qt events or
 * direct calls. Poll, delays and animation progress only while advance() moves the scripted time,
 * whereas work queued in Qt needs processEvents() or waitUntil(). Results are read from the
 * presentation, the store, the trace lines and the in-memory platform parts. Cases that differ
 * only in data sit in parameter tables or in row loops that build a new controller for each row.
 */
#include "notch/NotchPanelControllerFixture.h"
#include "clipboard/ClipboardManagerService.h"
#include "clipboard/views/ClipboardDragSource.h"
#include "clipboard/views/ClipboardViewsHarness.h"
#include "clipboard/notch/NotchClipboardContent.h"
#include "clipboard/notch/NotchClipboardTabState.h"
#include "notch/NotchContentView.h"
#include "notch/NotchSurface.h"
#include "notch/tabs/views/NotchFilesContent.h"

#include "dock/model/FileShelfPolicy.h"
#include "notch/NotchGeometry.h"
#include "notch/NotchHostingView.h"
#include "platform/AppNotifications.h"
#include "music/NowPlayingService.h"
#include "platform/memory/MemoryWindowStacking.h"
#include "platform/memory/MemoryWorkspace.h"
#include "recorder/capture/RecordingSession.h"
#include "widgets/OverlayPrivacyController.h"

#include <QDrag>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

#include <functional>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// ---- The hover and dismiss machine on a scripted clock ----

struct NotchPointerStep {
    // What each step does is decided by the switch in OpensAndClosesAsThePointerSays; a new kind
    // needs a branch there, since the switch has no default and would pass over it silently at run
    // time.
    enum class Kind {
        at,         // the pointer moves onto the resting notch
        away,       // the pointer moves far from the notch
        wait,       // time passes
        click,      // a left click where the pointer is
        press,      // the left button goes down and stays
        release,    // ... and up
        collapse,   // the notch is closed (Escape, the surface's close)
        pin,        // the pin preference is switched on
        menuBegin,  // a menu of the notch starts tracking
        menuEnd,    // ... and ends
        requestOpen // another part of the program opens the notch
    };
    Kind kind;
    // Read for `wait` alone. Steps `at` and `away` take scripted time as well, because moveTo()
    // advances 0.02 s before it places the pointer, so a wait of 0.05 s between the two leaves the
    // pointer resting for 0.07 s.
    double seconds = 0;
};

struct NotchPointerCase {
    // Becomes the last part of the test's name through the generator of the table, so it has to be
    // unique within the table and made of letters, digits or underscores, or gtest rejects the
    // suite.
    const char* name;
    std::vector<NotchPointerStep> steps;
    // The state after the last step only. A delay is therefore pinned down by two cases, one that
    // stops before it has run out and one that stops after.
    bool expanded;
};

using NotchStepKind = NotchPointerStep::Kind;

class NotchPointerMachine : public NotchPanelControllerFixture,
                            public ::testing::WithParamInterface<NotchPointerCase> {};

// Plays the steps of one case in order against a new controller and looks only at the end state.
// The fixture leaves reduceMotion on, so a case does not have to allow for the time of an
// animation.
TEST_P(NotchPointerMachine, OpensAndClosesAsThePointerSays)
{
    const NotchPointerCase& c = GetParam();
    make();
    // Confirms the starting point first: a case that expects a closed notch would otherwise also
    // pass with a panel that was never shown.
    ASSERT_TRUE(controller->panel()->isVisible());
    ASSERT_FALSE(presentation().expanded());
    for (const NotchPointerStep& step : c.steps) {
        switch (step.kind) {
        case NotchStepKind::at:
            moveTo(notchCentre());
            break;
        case NotchStepKind::away:
            moveTo(farAway());
            break;
        case NotchStepKind::wait:
            advance(step.seconds);
            break;
        case NotchStepKind::click:
            click();
            // An advance of zero still runs one round: it performs the queued work that is due now
            // and ticks a running frame clock once. The click is thus settled without a delay
            // having had time to run out.
            advance(0);
            break;
        case NotchStepKind::press:
            keyboard.pressMouse(Qt::LeftButton);
            break;
        case NotchStepKind::release:
            keyboard.releaseMouse(Qt::LeftButton);
            break;
        case NotchStepKind::collapse:
            controller->collapse();
            break;
        case NotchStepKind::pin:
            preferences->setPinned(true);
            break;
        case NotchStepKind::menuBegin:
            controller->menuBeganTracking();
            break;
        case NotchStepKind::menuEnd:
            controller->menuEndedTracking();
            break;
        case NotchStepKind::requestOpen:
            // Checked here because a refused request would leave the notch closed, and the cases
            // that end closed would then pass for the wrong reason.
            EXPECT_TRUE(controller->requestOpen(NotchActivity::home, false));
            break;
        }
    }
    // Three places have to agree on the state: what the notch shows, whether its window may take
    // the keyboard, and what the store tells the rest of the program.
    EXPECT_EQ(presentation().expanded(), c.expanded);
    EXPECT_EQ(controller->panel()->acceptsKeyboard(), c.expanded);
    EXPECT_EQ(store->notchExpanded(), c.expanded);
}

// The waits bracket the delays. A rest of 0.07 s opens nothing and one of 0.1 s opens; after
// leaving, the notch is open at 0.15 s and closed at 0.25 s, around a dismiss delay of 0.2 s. An
// open request with the pointer away holds for 3 s: after 2 s the notch is open, and 3.5 s leaves
// room for the 3 s plus the dismiss delay. After a collapse with the pointer still on the notch,
// neither hovering nor clicking opens it until the pointer has left once.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchPointerMachine,
    ::testing::Values(
        NotchPointerCase{"restingBrieflyOpensNothing",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.05}, {NotchStepKind::away},
                          {NotchStepKind::wait, 0.5}},
                         false},
        NotchPointerCase{"restingOpens", {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}}, true},
        NotchPointerCase{"clickOpensAtOnce", {{NotchStepKind::at}, {NotchStepKind::click}}, true},
        NotchPointerCase{"leavingWaitsTheDismissDelay",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::away},
                          {NotchStepKind::wait, 0.15}},
                         true},
        NotchPointerCase{"leavingCloses",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::away},
                          {NotchStepKind::wait, 0.25}},
                         false},
        NotchPointerCase{"comingBackKeepsItOpen",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::away},
                          {NotchStepKind::wait, 0.1}, {NotchStepKind::at}, {NotchStepKind::wait, 1}},
                         true},
        NotchPointerCase{"aHeldButtonKeepsItOpen",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::press},
                          {NotchStepKind::away}, {NotchStepKind::wait, 1}},
                         true},
        NotchPointerCase{"releasingTheButtonAwayCloses",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::press},
                          {NotchStepKind::away}, {NotchStepKind::wait, 1}, {NotchStepKind::release},
                          {NotchStepKind::wait, 0.3}},
                         false},
        NotchPointerCase{"afterACloseHoverWaitsForExit",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::collapse},
                          {NotchStepKind::at}, {NotchStepKind::wait, 0.5}},
                         false},
        NotchPointerCase{"afterACloseAClickWaitsForExit",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::collapse},
                          {NotchStepKind::click}, {NotchStepKind::wait, 0.5}},
                         false},
        NotchPointerCase{"leavingAndComingBackOpensAgain",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::collapse},
                          {NotchStepKind::away}, {NotchStepKind::at}, {NotchStepKind::wait, 0.1}},
                         true},
        NotchPointerCase{"pinnedNeverCloses",
                         {{NotchStepKind::pin}, {NotchStepKind::at}, {NotchStepKind::wait, 0.1},
                          {NotchStepKind::away}, {NotchStepKind::wait, 2}},
                         true},
        NotchPointerCase{"aTrackingMenuHoldsItOpen",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::menuBegin},
                          {NotchStepKind::away}, {NotchStepKind::wait, 1}},
                         true},
        NotchPointerCase{"theMenuEndingLetsItClose",
                         {{NotchStepKind::at}, {NotchStepKind::wait, 0.1}, {NotchStepKind::menuBegin},
                          {NotchStepKind::away}, {NotchStepKind::wait, 1}, {NotchStepKind::menuEnd},
                          {NotchStepKind::wait, 0.3}},
                         false},
        NotchPointerCase{"anOpenRequestIsProtectedForAWhile",
                         {{NotchStepKind::away}, {NotchStepKind::requestOpen}, {NotchStepKind::wait, 2}},
                         true},
        NotchPointerCase{"theProtectionEnds",
                         {{NotchStepKind::away}, {NotchStepKind::requestOpen}, {NotchStepKind::wait, 3.5}},
                         false},
        NotchPointerCase{"aClickElsewhereEndsTheProtectionAtOnce",
                         {{NotchStepKind::away}, {NotchStepKind::requestOpen}, {NotchStepKind::wait, 0.5},
                          {NotchStepKind::click}},
                         false}),
    [](const ::testing::TestParamInfo<NotchPointerCase>& info) { return std::string(info.param.name); });

using NotchPanelControllerTest = NotchPanelControllerFixture;

// Separates the two ways of closing with the pointer away. Leaving runs through the dismiss delay,
// while a click elsewhere only schedules the dismiss for the next turn of the queue, so it is
// pending first and done after an advance of zero.
TEST_F(NotchPanelControllerTest, AClickElsewhereClosesWithoutTheDismissDelay)
{
    make();
    EXPECT_TRUE(controller->requestOpen(NotchActivity::home, false));
    // Stays well inside the 3 s protection of the open request, so what closes the notch below is
    // the click and not the end of the protection.
    advance(0.5);
    ASSERT_TRUE(presentation().expanded());
    click();
    EXPECT_TRUE(controller->dismissPending());
    advance(0); // the dismiss runs on the next turn, not 0.2 s later
    EXPECT_FALSE(presentation().expanded());
}

// Covers the pointer returning during the closing animation. The notch then opens without a new
// hover delay and keeps its tab, instead of choosing one as it does for a hover from rest.
TEST_F(NotchPanelControllerTest, ThePointerComingBackWhileItShrinksReopensOnTheSameTab)
{
    // With reduced motion the outline would jump to its resting size, and there would be no
    // shrinking phase to come back into.
    reduceMotion = false;
    make();
    moveTo(notchCentre());
    advance(0.1);
    ASSERT_TRUE(presentation().expanded());
    finishAnimation();
    // Puts the notch on another tab than the one it was hovered open on, so that finding the
    // clipboard again after the return shows that the tab was kept rather than chosen anew.
    presentation().setActivity(NotchActivity::clipboard);
    advance(0);
    moveTo(farAway());
    // Just past the dismiss delay of 0.2 s: the notch already counts as closed, but its outline
    // has had only about 0.02 s to shrink.
    advance(0.22);
    ASSERT_FALSE(presentation().expanded());
    ASSERT_TRUE(controller->frameAnimator().isAnimating());
    EXPECT_TRUE(presentation().contentVisible());

    moveTo(notchCentre());
    // No time passes between the move and this check, so the hover delay of a resting notch cannot
    // have played a part.
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::clipboard);
    finishAnimation();
    EXPECT_TRUE(presentation().contentVisible());
}

// The expanded flag and the content change at different times: collapse() clears the flag at once,
// while the content stays visible until the outline has reached its resting frame. Code that
// removes content on the flag alone would empty a notch that is still large.
TEST_F(NotchPanelControllerTest, TheContentStaysUntilTheOutlineHasShrunk)
{
    reduceMotion = false;
    make();
    moveTo(notchCentre());
    advance(0.1);
    finishAnimation();
    EXPECT_EQ(controller->geometry()->frame, controller->expandedGeometry()->frame);
    controller->collapse();
    EXPECT_FALSE(presentation().expanded());
    EXPECT_TRUE(presentation().contentVisible());
    finishAnimation();
    EXPECT_FALSE(presentation().contentVisible());
    EXPECT_EQ(controller->geometry()->frame, controller->restingGeometry()->frame);
}

// Guards the idle cost. With the pointer away the queue must be empty, not just the poll flag
// cleared, since a pending ticket is a timer that would wake the program. The second half checks
// the same after a full round of opening and closing.
TEST_F(NotchPanelControllerTest, NoPollRunsWhileThePointerRestsAwayFromTheNotch)
{
    make();
    moveTo(farAway());
    advance(0.5);
    EXPECT_FALSE(controller->pollRunning());
    EXPECT_EQ(queue->pending(), 0);

    moveTo(notchCentre());
    // The move itself starts the poll, before any time has passed; from here on the poll and the
    // delays keep the queue busy until the notch is closed again.
    EXPECT_TRUE(controller->pollRunning());
    advance(0.1);
    ASSERT_TRUE(presentation().expanded());
    moveTo(farAway());
    advance(0.5);
    ASSERT_FALSE(presentation().expanded());
    EXPECT_FALSE(controller->pollRunning());
    EXPECT_EQ(queue->pending(), 0);
}

// ---- The layout pass ----

TEST_F(NotchPanelControllerTest, SyncPlacesTheRestingNotchAndReportsItToTheStore)
{
    make();
    // The expected outlines come from the geometry resolver itself, and the two calls differ only
    // in the fourth argument, which selects the open outline. These checks therefore show that the
    // controller passes the display on correctly and publishes the result; they do not vouch for
    // the resolver's numbers.
    const NotchGeometry resting = NotchGeometry::resolve(QRectF(0, 0, screenWidth, screenHeight), 0, 0, false, 1,
                                                         false, false, 0, 0);
    const NotchGeometry open = NotchGeometry::resolve(QRectF(0, 0, screenWidth, screenHeight), 0, 0, true, 1,
                                                      false, false, 0, 0);
    ASSERT_TRUE(controller->restingGeometry());
    EXPECT_EQ(*controller->restingGeometry(), resting);
    EXPECT_EQ(*controller->expandedGeometry(), open);
    EXPECT_EQ(controller->geometry()->frame, resting.frame);
    EXPECT_EQ(presentation().size(), resting.frame.size());
    EXPECT_EQ(presentation().contentWidth(), open.frame.width());
    // The content area is the open outline less its header, and it is published while the notch is
    // still closed. The content's size thus does not depend on how far the outline has grown.
    EXPECT_EQ(presentation().contentHeight(), open.frame.height() - open.headerHeight);
    EXPECT_EQ(presentation().compactWidth(), resting.frame.width());
    EXPECT_EQ(presentation().cutoutWidth(), 0);

    // The window: the resting outline (84 x 28 at the top centre), flush
    // with the top; not the room of the open notch, which a compositor's
    // shadow would show as a box.
    EXPECT_EQ(controller->panel()->geometry(), QRect(678, 0, 84, 28));

    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_TRUE(store->notchVisible());
    EXPECT_FALSE(store->notchExpanded());
    EXPECT_TRUE(controller->monitorsInstalled());
    EXPECT_TRUE(pointer.isSubscribed(controller.get()));
    // The canvas is sized for the open notch from the start, with 24 added to the width and 12 to
    // the height. An open outline of 432 x 224 gives the line "notch canvas resize 456x236",
    // although the window itself is still 84 x 28.
    EXPECT_TRUE(traceLines.contains(QStringLiteral("notch canvas resize %1x%2")
                                        .arg(int(open.frame.width() + 24))
                                        .arg(int(open.frame.height() + 12))));
    EXPECT_TRUE(traceLines.contains(QStringLiteral("notch order front visible=false activeSpace=false")));

    // A second pass changes nothing.
    const QStringList before = traceLines;
    // Repeating the pass with nothing changed must leave no new trace line, so sync() may be
    // called freely without resizing or reordering the panel each time.
    controller->sync();
    EXPECT_EQ(traceLines, before);
}

// Compares two answers to the same question: the input shape given to the window system, in window
// coordinates, and acceptsPoint(), in screen coordinates. They have to agree, at rest and open, or
// clicks would land where the notch ignores them.
TEST_F(NotchPanelControllerTest, TheInputRegionFollowsTheOutline)
{
    make();
    // Shapes are relative to the window's top left corner, so a point on the screen has to have
    // this origin taken off before it is looked up in the region.
    const QPoint origin = controller->panel()->geometry().topLeft();
    const WId id = controller->panel()->internalWinId();
    // internalWinId() yields 0 as long as the widget has no native window. A shape could not be
    // looked up then, so the test stops here instead of failing further down for another reason.
    ASSERT_NE(id, WId(0));
    std::optional<QRegion> region = compositing.inputShape(id);
    ASSERT_TRUE(region.has_value());
    const QRectF resting = controller->restingGeometry()->frame;
    EXPECT_TRUE(region->contains(resting.center().toPoint() - origin));
    // The lower corner of the window, which the rounded outline leaves out.
    EXPECT_FALSE(region->contains(QPoint(int(resting.left()) + 1, int(resting.bottom()) - 1) - origin));
    const QRectF open = controller->expandedGeometry()->frame;
    // A point that belongs to the open notch alone: with an open outline of 432 x 224 on this
    // display it is (720, 204), far below the resting outline, which ends at 28.
    const QPoint openBody(int(open.center().x()), int(open.bottom() - 20));
    EXPECT_FALSE(region->contains(openBody - origin));
    EXPECT_TRUE(controller->acceptsPoint(resting.center()));
    EXPECT_FALSE(controller->acceptsPoint(QPointF(openBody)));

    controller->expand(true);
    region = compositing.inputShape(id);
    ASSERT_TRUE(region.has_value());
    // Read again, because opening moves the window: its left edge goes from 678 to 504. With the
    // old origin the point would be looked up 174 pixels too far to the left.
    const QPoint openOrigin = controller->panel()->geometry().topLeft();
    EXPECT_TRUE(region->contains(openBody - openOrigin));
    EXPECT_TRUE(controller->acceptsPoint(QPointF(openBody)));
    // Beside the open outline, inside the canvas, clicks pass through.
    EXPECT_FALSE(region->contains(QPoint(2, int(open.bottom()) + 6) - QPoint(0, origin.y())));

    // Without a compositor the window is cut to the outline too.
    compositing.setRunning(false);
    controller->collapse();
    const std::optional<QRegion> bounding = compositing.shape(id);
    ASSERT_TRUE(bounding.has_value());
    // The bounding shape decides what is drawn and the input shape what is clickable. Holding them
    // equal means that no visible part ignores clicks and no invisible part takes them.
    EXPECT_EQ(*bounding, *compositing.inputShape(id));
}

// The zone reaches beyond the outline only for the length of a file drag; left open, it would
// swallow clicks meant for the windows beside the notch. The point used is 30 pixels to the left
// of the resting outline, at (648, 4).
TEST_F(NotchPanelControllerTest, TheDropZoneTakesClicksOnlyWhileAFileDragIsOverTheNotch)
{
    make();
    const QRectF resting = controller->restingGeometry()->frame;
    const QPointF besideTheOutline(resting.left() - 30, resting.top() + 4);
    EXPECT_FALSE(controller->acceptsPoint(besideTheOutline));

    // Calls the hosting view's handler directly, in place of a drag reported by the window system,
    // so the pointer and the buttons play no part here.
    controller->hostingView()->dragTargetChanged(true);
    ASSERT_TRUE(presentation().dragTargeted());
    EXPECT_TRUE(controller->acceptsPoint(besideTheOutline));
    // Taken after the drag has begun, since the window grows to hold the zone and its corner moves
    // with it.
    const QPoint origin = controller->panel()->geometry().topLeft();
    EXPECT_TRUE(compositing.inputShape(controller->panel()->internalWinId())->contains(besideTheOutline.toPoint() - origin));

    controller->hostingView()->dragTargetChanged(false);
    EXPECT_FALSE(presentation().dragTargeted());
    EXPECT_FALSE(controller->acceptsPoint(besideTheOutline));
}

// A change of width while the notch is open must not animate: the outline takes its new frame at
// once, though reduced motion is off and opening does animate.
TEST_F(NotchPanelControllerTest, ChangingTheWidthResizesTheCanvasAndJumpsTheOutline)
{
    reduceMotion = false;
    preferences->setPinned(true); // the pointer is away: nothing closes the notch meanwhile
    make();
    controller->expand(true);
    finishAnimation();
    const double width = controller->expandedGeometry()->frame.width();
    // Drops the lines of the opening, so that the count below covers this change alone. Exactly
    // one resize is expected; more would mean that the canvas was laid out repeatedly for a single
    // change.
    traceLines.clear();
    preferences->setWidthAdjustment(60);
    advance(0);
    // advance(0) runs what is due in the scripted queue and this runs what is queued in Qt, so the
    // check holds whichever of the two carries the change to the layout.
    QCoreApplication::processEvents();
    // One pixel of tolerance leaves room for rounding in the resolved width.
    EXPECT_NEAR(controller->expandedGeometry()->frame.width(), width + 60, 1);
    EXPECT_EQ(traceLines.filter(QStringLiteral("notch canvas resize ")).size(), 1);
    EXPECT_FALSE(controller->frameAnimator().isAnimating());
    EXPECT_EQ(controller->geometry()->frame, controller->expandedGeometry()->frame);
}

// ---- The window holds what the notch shows ----

struct NotchWindowCase {
    // Names the test through the generator of the table and is also what PrintTo() writes, so a
    // failing display can be told from its output.
    const char* name;
    // In desktop coordinates, not relative to the primary display. The frames of the table include
    // one to the right and one with a negative origin, which catches a position worked out as if
    // each display started at (0, 0).
    QRectF display;
    // The window at rest (the 84 x 28 outline) and open (the 432 x 224
    // notch), at the display's top centre.
    QRect resting;
    // Both windows are centred on the display and flush with its top. For the display at x 1440
    // and 1920 wide, the resting window starts at 1440 + (1920 - 84) / 2 = 2358 and the open one
    // at 1440 + (1920 - 432) / 2 = 2184.
    QRect open;
};

// gtest finds this by the argument's type, so it has to stay in the same namespace as the struct.
// Without it a failing case would be printed as a dump of raw bytes.
void PrintTo(const NotchWindowCase& c, std::ostream* out)
{
    *out << c.name;
}

class NotchWindowSize : public NotchPanelControllerFixture, public ::testing::WithParamInterface<NotchWindowCase> {
protected:
    // The outline's frame at every step of the motion under way, each
    // checked against the window of that step.
    void followMotion(const std::function<void(const QRectF& frame, const QRect& window)>& check)
    {
        // Bounded at 600 steps of 1/60 s, which is 10 s of scripted time, so that an animation
        // that does not settle ends in a failure rather than in an endless loop.
        for (int step = 0; step < 600 && controller->frameAnimator().isAnimating(); ++step) {
            advance(1.0 / 60);
            // Runs after the step has been taken. On the last step the animator has therefore
            // already stopped, which checks that depend on isAnimating() have to allow for.
            check(controller->geometry()->frame, controller->panel()->geometry());
        }
        // A failing ASSERT returns from this helper only and not from the test that called it, so
        // the caller's later checks still run and may report failures of their own.
        ASSERT_FALSE(controller->frameAnimator().isAnimating());
    }
};

// Pins the order of resizing: the window grows before the outline does and shrinks after it. The
// other way round would cut the moving outline off at the window's edge, and resizing along with
// each frame would make the window change size throughout the motion.
TEST_P(NotchWindowSize, GrowsAsTheNotchOpensAndShrinksOnceItHasClosed)
{
    const NotchWindowCase& c = GetParam();
    // Has to come before make(), which places the panel from this reading while it builds the
    // controller.
    display->frame = c.display;
    reduceMotion = false;
    preferences->setPinned(true); // the pointer is away: nothing closes the notch meanwhile
    make();
    CompanionNotchPanel& panel = *controller->panel();
    EXPECT_EQ(panel.geometry(), c.resting);
    // With a compositor too, the window is cut to the outline: the
    // compositor clears its shadow only beneath the shape.
    const WId id = panel.internalWinId();
    ASSERT_TRUE(compositing.compositorRunning());
    ASSERT_TRUE(compositing.inputShape(id).has_value());
    EXPECT_EQ(compositing.shape(id), compositing.inputShape(id));

    // Before its first step the window holds the whole open notch, and it
    // holds the outline at every step.
    controller->expand(true);
    ASSERT_TRUE(controller->frameAnimator().isAnimating());
    // No frame has run yet, so the full size comes from expand() itself and not from the first
    // step of the animation.
    EXPECT_EQ(panel.geometry(), c.open);
    // Offending steps are counted instead of checked one by one, so a systematic mistake gives a
    // single failure with a number rather than one message per frame.
    int outside = 0;
    followMotion([&](const QRectF& frame, const QRect& window) {
        if (!QRectF(window).contains(frame) || window != c.open)
            ++outside;
    });
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(panel.geometry(), c.open);
    EXPECT_EQ(controller->geometry()->frame, controller->expandedGeometry()->frame);
    EXPECT_EQ(compositing.shape(id), compositing.inputShape(id));

    // Closing keeps the open window until the outline is back at rest.
    controller->collapse();
    ASSERT_TRUE(controller->frameAnimator().isAnimating());
    int shrunkEarly = 0;
    followMotion([&](const QRectF& frame, const QRect& window) {
        // On the final step the animation has stopped and the window is already back at its
        // resting size, so the demand for the open size applies only while it runs. That the
        // outline lies inside the window is demanded on the final step too.
        if (!QRectF(window).contains(frame) || (controller->frameAnimator().isAnimating() && window != c.open))
            ++shrunkEarly;
    });
    EXPECT_EQ(shrunkEarly, 0);
    EXPECT_EQ(panel.geometry(), c.resting);
    EXPECT_EQ(controller->geometry()->frame, controller->restingGeometry()->frame);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotchWindowSize,
    ::testing::Values(
        NotchWindowCase{"primary", QRectF(0, 0, 1440, 900), QRect(678, 0, 84, 28), QRect(504, 0, 432, 224)},
        NotchWindowCase{"rightOfThePrimary", QRectF(1440, 0, 1920, 1080), QRect(2358, 0, 84, 28),
                        QRect(2184, 0, 432, 224)},
        NotchWindowCase{"leftOfAndAboveThePrimary", QRectF(-1280, -200, 1280, 1024), QRect(-682, -200, 84, 28),
                        QRect(-856, -200, 432, 224)}),
    [](const ::testing::TestParamInfo<NotchWindowCase>& info) { return std::string(info.param.name); });

// The window at rest is only 84 x 28, so reaching for the notch must not depend on the window
// receiving the pointer. The point lies 10 pixels to its left, at (668, 4), and the move is
// reported through the pointer watch alone.
TEST_F(NotchPanelControllerTest, ThePointerBesideTheSmallWindowStillOpensTheNotch)
{
    make();
    const QRectF resting = controller->restingGeometry()->frame;
    // Beside the outline, within reach of it but outside the window.
    const QPoint beside(int(resting.left()) - 10, int(resting.top()) + 4);
    ASSERT_FALSE(controller->panel()->geometry().contains(beside));
    moveTo(beside);
    advance(0.1);
    EXPECT_TRUE(presentation().expanded());
}

// The memory belongs to a display at a given size. The blank reading keeps the id and the 1440 x
// 900 frame, so the cutout of 180 is kept; changing the frame alone to 1920 x 1080, with the same
// id, is enough to drop it.
TEST_F(NotchPanelControllerTest, RemembersTheHousingOfADisplayThatBrieflyReportsNone)
{
    NotchDisplayReading housing = *display;
    housing.safeTop = 38;
    housing.cutoutWidth = 180;
    display = housing;
    make();
    EXPECT_EQ(presentation().cutoutWidth(), 180);

    // The same display for a moment without its inset: the housing stays.
    NotchDisplayReading blank = housing;
    blank.safeTop = 0;
    blank.cutoutWidth = 0;
    display = blank;
    // The controller learns of a new reading by asking for it, here during sync(); replacing the
    // fixture's value has no effect by itself.
    controller->sync();
    EXPECT_EQ(presentation().cutoutWidth(), 180);

    // Another size: the new reading holds.
    blank.frame = QRectF(0, 0, 1920, 1080);
    display = blank;
    controller->sync();
    EXPECT_EQ(presentation().cutoutWidth(), 0);
}

// Leaving the screen also means leaving the pointer: the monitors are taken down and the
// subscription ends, so that a hidden notch does not react to moves over the place where it used
// to be.
TEST_F(NotchPanelControllerTest, WithoutADisplayTheNotchIsTakenOffScreen)
{
    make();
    ASSERT_TRUE(controller->panel()->isVisible());
    // Emptying the optional makes the environment's display callback answer that there is no
    // display, which the following sync() acts on.
    display.reset();
    controller->sync();
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(store->notchVisible());
    EXPECT_FALSE(controller->monitorsInstalled());
    EXPECT_FALSE(pointer.isSubscribed(controller.get()));
    EXPECT_TRUE(traceLines.contains(QStringLiteral("notch withdraw")));
}

// ---- Open requests ----

TEST_F(NotchPanelControllerTest, AnOpenRequestPicksAnAvailableTab)
{
    // Focus is not among the chosen widgets, so asking for it falls back to home. Home is not in
    // the list either and opens all the same: it is available regardless of the choice.
    preferences->setWidgets({NotchActivity::music});
    make();
    EXPECT_TRUE(controller->requestOpen(NotchActivity::focus, false));
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::home);
    // The store has to name the tab that was actually opened, not the one that was asked for,
    // since other parts of the program read it there.
    EXPECT_EQ(store->notchActivity(), std::optional<NotchActivity>(NotchActivity::home));
    EXPECT_TRUE(controller->handoffDeadline().has_value());
    // Fixes the length of the protection that an open request enjoys: with the scripted clock at
    // 100 the deadline is 103.
    EXPECT_NEAR(*controller->handoffDeadline(), time->now + 3, 1e-9);

    controller->collapse();
    EXPECT_TRUE(controller->requestOpen(NotchActivity::music, false));
    EXPECT_EQ(presentation().activity(), NotchActivity::music);
}

// The request switches the preference itself on rather than showing the panel past it, so the
// notch remains enabled after it closes again.
TEST_F(NotchPanelControllerTest, AnOpenRequestTurnsADisabledNotchOn)
{
    preferences->setEnabled(false);
    make();
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_TRUE(controller->requestOpen(NotchActivity::home, false));
    EXPECT_TRUE(preferences->enabled());
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_TRUE(presentation().expanded());
}

// A permission request refuses the open outright: the answer is false and nothing is kept for
// later. This differs from a suspension, where the request is accepted and carried out at its end.
TEST_F(NotchPanelControllerTest, AnOpenRequestDuringAPermissionRequestChangesNothing)
{
    make();
    // May be set after make(), because the environment's callback reads the fixture's flag each
    // time the controller asks.
    permissionPending = true;
    EXPECT_FALSE(controller->requestOpen(NotchActivity::home, false));
    EXPECT_FALSE(presentation().expanded());
    EXPECT_FALSE(controller->pendingOpen().has_value());
    // Opening directly is held back by the same condition, so a caller cannot get round the
    // permission request by skipping requestOpen().
    controller->expand(true);
    EXPECT_FALSE(presentation().expanded());
}

TEST_F(NotchPanelControllerTest, AnOpenRequestDuringASuspensionWaitsForItsEnd)
{
    make();
    // The dock widget is given as the sender because the controller listens to suspensions of its
    // own dock only.
    notifications.post(NotificationName::compositorSuspensionChanged,
                       QVariant::fromValue<QObject*>(&dock),
                       {{QStringLiteral("suspended"), true}});
    ASSERT_TRUE(controller->transitionBlocked());
    EXPECT_FALSE(store->notchVisible());
    // True means that the request was accepted, not that the notch is open. It is stored as the
    // pending open and carried out when the suspension ends.
    EXPECT_TRUE(controller->requestOpen(NotchActivity::home, false));
    EXPECT_TRUE(controller->pendingOpen().has_value());
    EXPECT_FALSE(presentation().expanded());

    // Longer than the 3 s of protection, on purpose. Counted from the request at 100 the deadline
    // would be 103 and would have passed by the end of the suspension at 105; it has to be counted
    // from the actual opening, which gives 108.
    advance(5);
    notifications.post(NotificationName::compositorSuspensionChanged,
                       QVariant::fromValue<QObject*>(&dock),
                       {{QStringLiteral("suspended"), false}});
    EXPECT_FALSE(controller->transitionBlocked());
    EXPECT_TRUE(presentation().expanded());
    EXPECT_FALSE(controller->pendingOpen().has_value());
    EXPECT_TRUE(store->notchVisible());
    ASSERT_TRUE(controller->handoffDeadline().has_value());
    EXPECT_NEAR(*controller->handoffDeadline(), time->now + 3, 1e-9);
}

// While presentation mode is on, an open request is refused and not remembered, so the panel
// returns at rest when the mode ends instead of springing open.
TEST_F(NotchPanelControllerTest, PresentationModeTakesThePanelOffScreenAndBack)
{
    make();
    privacy.setPresentationMode(true);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(store->notchVisible());
    EXPECT_FALSE(controller->requestOpen(NotchActivity::home, false));

    privacy.setPresentationMode(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_TRUE(store->notchVisible());
    EXPECT_FALSE(presentation().expanded());
}

TEST_F(NotchPanelControllerTest, SleepHidesTheOpenNotchAndWakeBringsItBackAtRest)
{
    MemoryWorkspace workspace;
    NotchPanelEnvironment env = environment();
    // The fixture's environment sets no workspace, so this test supplies one and builds the
    // controller itself instead of calling make().
    env.workspace = &workspace;
    controller = std::make_unique<NotchPanelController>(
        *store, *recorder, clipboard, dock, *preferences, privacy, nullptr,
        NotchFrameAnimator(std::make_unique<NotchScriptedFrameClock>(frames)),
        env);
    controller->expand(true);
    ASSERT_TRUE(presentation().expanded());
    emit workspace.willSleep();
    EXPECT_TRUE(controller->sleeping());
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(presentation().expanded());
    // Waking restores the panel but not its expanded state, since the pointer or the request that
    // had opened it may be long gone.
    emit workspace.didWake();
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_FALSE(presentation().expanded());
}

// After close() the controller must be unreachable by each of its ways in: the handler it left in
// the store, a direct request and the notification. A handler left behind could be called after
// the controller is gone.
TEST_F(NotchPanelControllerTest, CloseEndsEverything)
{
    make();
    ASSERT_TRUE(store->companionOpenHandler);
    EXPECT_TRUE(store->companionOpenHandler(NotchActivity::home, false));
    controller->close();
    EXPECT_FALSE(store->companionOpenHandler);
    EXPECT_FALSE(controller->panel()->isVisible());
    EXPECT_FALSE(controller->requestOpen(NotchActivity::home, false));
    notifications.post(NotificationName::openNotch, {},
                       {{QStringLiteral("activity"), QStringLiteral("Music")}});
    // An open notice is handled on a later turn of the event loop, so without this the check below
    // would pass even if the closed controller still listened.
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller->panel()->isVisible());
}

// ---- Notifications ----

struct NotchSuspensionCase {
    const char* name;
    // Sent unchanged with the notification; an empty map stands for a sender that adds nothing.
    QVariantMap userInfo;
    bool blocked;
};

class NotchSuspension : public NotchPanelControllerFixture,
                        public ::testing::WithParamInterface<NotchSuspensionCase> {};

// Checks that the effects of a suspension go together: the notch reports itself as not visible,
// turns down points on its own outline and does not follow the pointer. For the cases that do not
// block, the same lines check that none of this happens.
TEST_P(NotchSuspension, FreezesTheNotchAsTheDockSays)
{
    const NotchSuspensionCase& c = GetParam();
    make();
    notifications.post(NotificationName::compositorSuspensionChanged,
                       QVariant::fromValue<QObject*>(&dock), c.userInfo);
    EXPECT_EQ(controller->transitionBlocked(), c.blocked);
    EXPECT_EQ(store->notchVisible(), !c.blocked);
    EXPECT_EQ(controller->acceptsPoint(controller->restingGeometry()->frame.center()), !c.blocked);
    EXPECT_TRUE(traceLines.contains(QStringLiteral("notch compositor suspended=%1")
                                        .arg(c.blocked ? QStringLiteral("true") : QStringLiteral("false"))));
    if (c.blocked) {
        // The pointer is not followed meanwhile.
        moveTo(notchCentre());
        // Five times the rest that opens an unblocked notch, so the notch staying closed is not a
        // matter of waiting too briefly.
        advance(0.5);
        EXPECT_FALSE(presentation().expanded());
    }
}

// A `notchSuspended` entry overrules `suspended` in both directions. Where it is absent
// `suspended` decides, and a missing value or one that is not a boolean, such as the text "no",
// counts as suspended.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchSuspension,
    ::testing::Values(
        NotchSuspensionCase{"suspended", {{QStringLiteral("suspended"), true}}, true},
        NotchSuspensionCase{"resumed", {{QStringLiteral("suspended"), false}}, false},
        NotchSuspensionCase{"withoutUserInfo", {}, true},
        NotchSuspensionCase{"notchNotSuspended",
                            {{QStringLiteral("suspended"), true}, {QStringLiteral("notchSuspended"), false}}, false},
        NotchSuspensionCase{"notchSuspended",
                            {{QStringLiteral("suspended"), false}, {QStringLiteral("notchSuspended"), true}}, true},
        NotchSuspensionCase{"suspendedNotABoolean", {{QStringLiteral("suspended"), QStringLiteral("no")}}, true}),
    [](const ::testing::TestParamInfo<NotchSuspensionCase>& info) { return std::string(info.param.name); });

// The payload is one that would block the notch had the dock sent it, so only the sender can make
// the difference.
TEST_F(NotchPanelControllerTest, ASuspensionFromAnotherObjectIsIgnored)
{
    make();
    QObject other;
    notifications.post(NotificationName::compositorSuspensionChanged,
                       QVariant::fromValue<QObject*>(&other), {{QStringLiteral("suspended"), true}});
    EXPECT_FALSE(controller->transitionBlocked());
}

struct NotchOpenNoticeCase {
    const char* name;
    QVariantMap userInfo;
    // The tab shown once the event loop has run. Cases whose title is not recognised name the
    // fallback here, since the notch opens for them too.
    NotchActivity expected;
};

class NotchOpenNotice : public NotchPanelControllerFixture,
                        public ::testing::WithParamInterface<NotchOpenNoticeCase> {};

TEST_P(NotchOpenNotice, OpensOnTheNamedTab)
{
    const NotchOpenNoticeCase& c = GetParam();
    // Music comes first and agenda second, so an unusable title that lands on agenda shows a
    // definite fallback and not simply the first widget of the list.
    preferences->setWidgets({NotchActivity::music, NotchActivity::agenda});
    make();
    notifications.post(NotificationName::openNotch, {}, c.userInfo);
    EXPECT_FALSE(presentation().expanded()); // handled on the next turn
    QCoreApplication::processEvents();
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), c.expected);
}

// The title must match exactly, capital letter included: "Music" is found, while "music", an
// unknown title, a number and an empty map all open the agenda.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchOpenNotice,
    ::testing::Values(
        NotchOpenNoticeCase{"music", {{QStringLiteral("activity"), QStringLiteral("Music")}}, NotchActivity::music},
        NotchOpenNoticeCase{"unknownTitle", {{QStringLiteral("activity"), QStringLiteral("Nothing")}},
                            NotchActivity::agenda},
        NotchOpenNoticeCase{"lowerCaseTitle", {{QStringLiteral("activity"), QStringLiteral("music")}},
                            NotchActivity::agenda},
        NotchOpenNoticeCase{"noUserInfo", {}, NotchActivity::agenda},
        NotchOpenNoticeCase{"notAString", {{QStringLiteral("activity"), 3}}, NotchActivity::agenda}),
    [](const ::testing::TestParamInfo<NotchOpenNoticeCase>& info) { return std::string(info.param.name); });

// Each notice has its own condition. A collapse counts when its sender is this controller's store,
// compared by identity, and closing the script counts while the script tab is the one showing.
TEST_F(NotchPanelControllerTest, CollapseNoticesCountOnlyForThisStoreOrTheScriptTab)
{
    make();
    controller->expand(true);
    DockStore::Environment otherEnvironment;
    otherEnvironment.defaults = &defaults;
    otherEnvironment.systemDock = &systemDock;
    // Shares the defaults of the first store but is another object, so the two can be told apart
    // only by the sender.
    DockStore other(true, std::nullopt, otherEnvironment);
    notifications.post(NotificationName::collapseCompanion, QVariant::fromValue<QObject*>(&other));
    EXPECT_TRUE(presentation().expanded());
    notifications.post(NotificationName::closeScript);
    EXPECT_TRUE(presentation().expanded());
    notifications.post(NotificationName::collapseCompanion,
                       QVariant::fromValue<QObject*>(store.get()));
    EXPECT_FALSE(presentation().expanded());

    controller->requestOpen(NotchActivity::script, false);
    ASSERT_EQ(presentation().activity(), NotchActivity::script);
    notifications.post(NotificationName::closeScript);
    EXPECT_FALSE(presentation().expanded());
}

// Brackets the life of the message: it still shows after 1.2 s and is gone after 1.4 s. The
// outline widens to hold it and must return to exactly its earlier width.
TEST_F(NotchPanelControllerTest, TextRecognitionFeedbackShowsForItsDuration)
{
    make();
    const double restingWidth = controller->geometry()->frame.width();
    notifications.post(NotificationName::ocrFeedback, {},
                       {{QStringLiteral("title"), QStringLiteral("3 lines")}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(presentation().copied());
    EXPECT_EQ(presentation().feedbackTitle(), QStringLiteral("3 lines"));
    EXPECT_EQ(presentation().feedbackSymbol(), QStringLiteral("text.viewfinder"));
    EXPECT_GT(controller->geometry()->frame.width(), restingWidth);
    advance(1.2);
    EXPECT_TRUE(presentation().copied());
    advance(0.2);
    EXPECT_FALSE(presentation().copied());
    EXPECT_EQ(controller->geometry()->frame.width(), restingWidth);

    // Carries no title, so the message falls back to its standard text and symbol.
    notifications.post(NotificationName::ocrScreenTextCopied);
    QCoreApplication::processEvents();
    EXPECT_TRUE(presentation().copied());
    EXPECT_EQ(presentation().feedbackTitle(), QStringLiteral("Copied"));
    EXPECT_EQ(presentation().feedbackSymbol(), QStringLiteral("checkmark"));
}

// Quick actions opened from the notch act like an open menu: the pointer may leave without closing
// it. Those opened from the dock do not count, though the same store sends both notices.
TEST_F(NotchPanelControllerTest, QuickActionsFromTheNotchHoldItOpen)
{
    make();
    moveTo(notchCentre());
    advance(0.1);
    ASSERT_TRUE(presentation().expanded());
    const QVariant thisStore = QVariant::fromValue<QObject*>(store.get());
    notifications.post(NotificationName::companionQuickActionsVisibility, thisStore,
                       {{QStringLiteral("origin"), QStringLiteral("dock")},
                       {QStringLiteral("open"), true}});
    EXPECT_FALSE(controller->quickActionsOpen());
    notifications.post(NotificationName::companionQuickActionsVisibility, thisStore,
                       {{QStringLiteral("origin"), QStringLiteral("notch")},
                       {QStringLiteral("open"), true}});
    EXPECT_TRUE(controller->quickActionsOpen());
    moveTo(farAway());
    advance(1);
    EXPECT_TRUE(presentation().expanded());
    // Leaves out the `open` entry, which counts as closed. The pointer is away already, so the
    // notch closes once the dismiss delay has passed, without a further move.
    notifications.post(NotificationName::companionQuickActionsVisibility, thisStore,
                       {{QStringLiteral("origin"), QStringLiteral("notch")}});
    EXPECT_FALSE(controller->quickActionsOpen());
    advance(0.3);
    EXPECT_FALSE(presentation().expanded());
}

// A menu may reach beyond the outline, so choosing an entry looks like a click elsewhere. The
// controller has to tell the two apart even though the button watch reports the press after the
// menu has closed and its tracking has ended.
TEST_F(NotchPanelControllerTest, AChoiceInTheNotchsOwnMenuBeyondTheOutlineLeavesTheNotchOpen)
{
    enum class After { choiceReported, clickElsewhere, pointerStays, pointerMovesOn };
    struct Row {
        const char* name;
        After after;
        bool staysOpen;
    };
    const Row rows[] = {
        // The desktop's button watch reports the menu's own press only once
        // the menu has closed.
        {"the menu's press reported late", After::choiceReported, true},
        {"a new click beyond the notch", After::clickElsewhere, false},
        {"the pointer rests where the menu was", After::pointerStays, true},
        {"the pointer moves on", After::pointerMovesOn, false},
    };
    // The rows go through the same choice in the menu and differ only in what happens afterwards,
    // so a differing outcome can be put down to that last action.
    for (const Row& row : rows) {
        make();
        moveTo(notchCentre());
        advance(0.3);
        finishAnimation();
        ASSERT_TRUE(presentation().expanded()) << row.name;

        // A submenu of the notch, reaching beyond its outline.
        QMenu menu(controller->panel());
        // The menu lives on the stack with the panel as its parent. It goes at the end of the
        // iteration, before the next make() replaces the controller; a panel destroyed earlier
        // would delete its child menu itself.
        menu.addAction(QStringLiteral("50 clips"));
        const QPoint onTheMenu = farAway();
        menu.popup(onTheMenu - QPoint(10, 10));
        controller->menuBeganTracking();
        moveTo(onTheMenu);
        advance(0.5);
        ASSERT_TRUE(presentation().expanded()) << row.name;

        // The press lands on the menu at server time 81.234 s; the choice
        // closes it.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(menu.mapFromGlobal(onTheMenu)), QPointF(onTheMenu),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Qt event times are in milliseconds and the button watch reports seconds, so 81234 here
        // and 81.234 in the first row are one and the same press.
        press.setTimestamp(81234);
        QApplication::sendEvent(&menu, &press);
        // The order matters: the menu closes and its tracking ends before the watch reports
        // anything, so the open menu no longer protects the notch when the report arrives.
        menu.hide();
        controller->menuEndedTracking();

        switch (row.after) {
        case After::choiceReported:
            keyboard.pressMouse(Qt::LeftButton, 81.234);
            keyboard.releaseMouse(Qt::LeftButton, 81.301);
            break;
        case After::clickElsewhere:
            // More than two seconds after the press on the menu, so it cannot be taken for that
            // press reported late and counts as a new click beyond the notch.
            keyboard.pressMouse(Qt::LeftButton, 83.5);
            keyboard.releaseMouse(Qt::LeftButton, 83.6);
            break;
        case After::pointerStays:
            break;
        case After::pointerMovesOn:
            // Once the pointer moves again after the choice, the ordinary rule for a pointer away
            // from the notch is back in force, and the second that follows is long enough for the
            // dismiss delay.
            moveTo(onTheMenu + QPoint(30, 40));
            break;
        }
        advance(1);
        EXPECT_EQ(presentation().expanded(), row.staysOpen) << row.name;
    }
}

// Taking the keyboard passes on the time of the user's latest action in the panel. A window system
// that compares such times may turn down a request without a current one, so the time of the event
// has to arrive unchanged.
TEST_F(NotchPanelControllerTest, TheKeyboardIsTakenWithTheTimeOfTheUsersClickOrKey)
{
    struct Row {
        const char* name;
        QEvent::Type type;
        quint64 time;
    };
    const Row rows[] = {
        {"a click", QEvent::MouseButtonPress, 4242},
        {"a key", QEvent::KeyPress, 90017},
    };
    for (const Row& row : rows) {
        make();
        clipboard.enableHistory(0);
        ASSERT_TRUE(controller->requestOpen(NotchActivity::clipboard, false));
        finishAnimation();
        ASSERT_TRUE(presentation().expanded()) << row.name;
        QWindow* window = controller->panel()->windowHandle();
        ASSERT_NE(window, nullptr) << row.name;
        const QPointF inside = QPointF(controller->panel()->mapFromGlobal(notchCentre()));
        if (row.type == QEvent::MouseButtonPress) {
            // A right-button press counts as the user's action, yet is no
            // click that opens or takes anything by itself.
            QMouseEvent press(QEvent::MouseButtonPress, inside, QPointF(notchCentre()), Qt::RightButton,
                              Qt::RightButton, Qt::NoModifier);
            press.setTimestamp(row.time);
            QApplication::sendEvent(window, &press);
        } else {
            // Shift by itself enters no text, so the key press serves only to carry its time.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            key.setTimestamp(row.time);
            QApplication::sendEvent(window, &key);
        }
        // The list of takes is shared by both rows, so the check compares with the count just
        // before the call instead of expecting a fixed number.
        const qsizetype before = keyboardFocus.takes().size();
        controller->takeKeyboard();
        ASSERT_EQ(keyboardFocus.takes().size(), before + 1) << row.name;
        EXPECT_EQ(keyboardFocus.takes().last().timestamp, quint32(row.time)) << row.name;
        controller->collapse();
    }
}

// Menus may be nested, so a counter and not a flag holds the notch open. One end too many must not
// take it below zero: from -1 the next menu would only bring it to 0, and the notch could close
// beneath an open menu.
TEST_F(NotchPanelControllerTest, NestedMenusCountDownToZeroAndNoFurther)
{
    make();
    controller->menuBeganTracking();
    controller->menuBeganTracking();
    controller->menuEndedTracking();
    EXPECT_EQ(controller->menuDepth(), 1);
    controller->menuEndedTracking();
    controller->menuEndedTracking();
    EXPECT_EQ(controller->menuDepth(), 0);
}

} // namespace

namespace {

// After a change of desktop the window manager may drop the panel more than once, so it is watched
// for a short time. The attempts are limited, so the controller does not go on fighting something
// that keeps the panel down.
TEST_F(NotchPanelControllerTest, ADesktopSwitchOrdersThePanelFrontAgainWithinTheRecoveryWindow)
{
    make();
    controller->panel()->orderOut(); // lost in the switch
    // Building the controller orders the panel front as well; without this its line would be
    // counted along with that of the switch.
    traceLines.clear();
    notifications.post(NotificationName::spaceTransition);
    // The switch itself orders the panel front again at once.
    EXPECT_TRUE(controller->panel()->isVisible());
    EXPECT_EQ(traceLines.filter(QStringLiteral("notch order front visible=")).size(), 1);

    // Lost again inside the window: the recovery brings it back, at most twice.
    controller->panel()->orderOut();
    advance(0.2);
    EXPECT_TRUE(controller->panel()->isVisible());
    controller->panel()->orderOut();
    advance(0.45);
    EXPECT_TRUE(controller->panel()->isVisible());
    controller->panel()->orderOut();
    advance(0.45);
    // This is the third loss after the immediate reordering. The two recoveries are used up, at
    // 0.2 s and by 0.65 s, so the panel stays down.
    EXPECT_FALSE(controller->panel()->isVisible());
    // After the window closes nothing ticks any more.
    advance(1);
    EXPECT_EQ(queue->pending(), 0);
}

TEST_F(NotchPanelControllerTest, TheReaderDiagnosticDescribesTheNotch)
{
    make();
    // Opens a tab first, so that the last two entries show a state other than that of a notch just
    // built.
    controller->requestOpen(NotchActivity::clipboard, false);
    const QVariantMap diagnostic = controller->readerDiagnostic();
    EXPECT_EQ(diagnostic.value(QStringLiteral("enabled")), QVariant(true));
    EXPECT_EQ(diagnostic.value(QStringLiteral("sleeping")), QVariant(false));
    EXPECT_EQ(diagnostic.value(QStringLiteral("transitionBlocked")), QVariant(false));
    EXPECT_EQ(diagnostic.value(QStringLiteral("permissionPending")), QVariant(false));
    EXPECT_EQ(diagnostic.value(QStringLiteral("presentationMode")), QVariant(false));
    EXPECT_EQ(diagnostic.value(QStringLiteral("hasScreen")), QVariant(true));
    EXPECT_EQ(diagnostic.value(QStringLiteral("panelVisible")), QVariant(true));
    EXPECT_EQ(diagnostic.value(QStringLiteral("panelOnActiveSpace")), QVariant(true));
    EXPECT_EQ(diagnostic.value(QStringLiteral("expanded")), QVariant(true));
    EXPECT_EQ(diagnostic.value(QStringLiteral("activity")), QVariant(QStringLiteral("Clipboard")));
}

// Dropping files leaves the pointer on the notch, which would normally open it by hovering. The
// drag cancels the hover that was under way, and after the drop the pointer has to leave once
// before hovering counts again.
TEST_F(NotchPanelControllerTest, DroppedFilesGoToTheShelfAndTheNotchDoesNotSpringOpenUnderThePointer)
{
    QFile file(folder.path() + QStringLiteral("/dropped.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    make();
    moveTo(notchCentre());
    controller->hostingView()->dragTargetChanged(true);
    ASSERT_TRUE(presentation().dragTargeted());
    EXPECT_FALSE(controller->hoverPending());

    // The store asks the application's own notch preferences.
    const bool wasEnabled = store->notchPreferences().enabled();
    store->notchPreferences().setEnabled(true);
    const bool taken = controller->hostingView()->filesDropped({QUrl::fromLocalFile(file.fileName())});
    // Put back before the ASSERT, which would leave the test at once on failure and so skip the
    // restoring.
    store->notchPreferences().setEnabled(wasEnabled);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(store->shelf().contains(QUrl::fromLocalFile(file.fileName())));
    EXPECT_FALSE(presentation().dragTargeted());
    EXPECT_TRUE(presentation().copied());
    EXPECT_EQ(presentation().feedbackTitle(), QStringLiteral("Saved"));
    EXPECT_EQ(presentation().feedbackSymbol(), QStringLiteral("tray.and.arrow.down"));
    EXPECT_TRUE(controller->interaction().waitsForExit);
    // Well past the hover delay with the pointer still resting on the notch. The following second
    // takes the total to 1.5 s, after which the message has ended too.
    advance(0.5);
    EXPECT_FALSE(presentation().expanded());
    advance(1);
    EXPECT_FALSE(presentation().copied());
}

} // namespace

namespace {

// Escape has to travel the way a typed key does, through the panel's window, so the panel must
// first become the key window by a press inside it.
TEST_F(NotchPanelControllerTest, EscapeInTheFocusedOpenPanelCloses)
{
    preferences->setPinned(true); // the pointer stays away from the notch
    make();
    ASSERT_TRUE(controller->requestOpen(NotchActivity::home, false));
    CompanionNotchPanel& panel = *controller->panel();
    ASSERT_TRUE(panel.canBecomeKey());
    const QPointF inside = controller->expandedGeometry()->frame.center();
    // A mouse event carries a local and a global position, so the window's corner is taken off for
    // the first. Both have to describe the same point, or the press would fall outside the
    // outline.
    QMouseEvent press(QEvent::MouseButtonPress, inside - QPointF(panel.geometry().topLeft()), inside, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &press);
    // Activation is completed by the event loop some time after the press, so it has to be waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return panel.isKeyWindow(); }));

    // A key that means nothing to the panel, sent first to show that Escape closes the notch and
    // not just typing in general.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &other);
    EXPECT_TRUE(presentation().expanded());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &escape);
    EXPECT_FALSE(presentation().expanded());
    EXPECT_FALSE(panel.acceptsKeyboard());
    EXPECT_FALSE(panel.canBecomeKey());
}

// Escape goes back one level at a time: the tab uses it while it has a detail to leave, and only
// when it has none does the key reach the closing of the notch.
TEST_F(NotchPanelControllerTest, EscapeInAShelfFilesDetailGoesBackToTheListAndEscapeInTheListCloses)
{
    preferences->setPinned(true); // the pointer stays away from the notch
    preferences->setWidgets({NotchActivity::files});
    QFile shelved(folder.path() + QStringLiteral("/notes.txt"));
    // Opening for writing creates the file, so the shelf is given a path that exists.
    ASSERT_TRUE(shelved.open(QIODevice::WriteOnly));
    shelved.close();
    const QUrl url = QUrl::fromLocalFile(shelved.fileName());
    ASSERT_TRUE(store->retainSharedFiles({url}));
    make();
    ASSERT_TRUE(controller->requestOpen(NotchActivity::files, false));
    finishAnimation();
    CompanionNotchPanel& panel = *controller->panel();
    const QPointF inside = controller->expandedGeometry()->frame.center();
    QMouseEvent press(QEvent::MouseButtonPress, inside - QPointF(panel.geometry().topLeft()), inside, Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &press);
    ASSERT_TRUE(waitUntil([&] { return panel.isKeyWindow(); }));
    NotchContentView* content = controller->surface()->contentView();
    ASSERT_NE(content, nullptr);
    // The cast gives null if another tab is showing, which the next line turns into a clear
    // failure.
    auto* files = qobject_cast<NotchFilesContent*>(content->tabView());
    ASSERT_NE(files, nullptr);
    // The user clicked the file's card: the tab has the keyboard and shows
    // the file's detail.
    files->setFocus(Qt::MouseFocusReason);
    files->setFocusedURL(url);
    ASSERT_EQ(files->state(), NotchFilesContent::State::detail);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &escape);
    EXPECT_TRUE(presentation().expanded());
    EXPECT_EQ(files->state(), NotchFilesContent::State::list);

    // A second event object, because an event keeps the accepted state that its first delivery
    // left on it.
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &again);
    EXPECT_FALSE(presentation().expanded());
}

// Only ordinary windows of this program that would be covered count: the panel goes beneath such a
// window while it is active. Frameless panels and windows outside the window manager's care leave
// it in front, as does a dialog that does not meet the notch.
TEST_F(NotchPanelControllerTest, ThePanelStandsBeneathOurActiveDialogOrToolWindowThatTheNotchWouldCover)
{
    // Across the top centre, under the open notch, or down at the left.
    const QRect under(int(screenWidth) / 2 - 150, 40, 300, 200);
    // The other rectangle starts at x 720 - 150 = 570 and spans y 40 to 240, overlapping an open
    // notch of 504 to 936 by 0 to 224. This one lies below and to the left and touches neither
    // dimension of it.
    const QRect away(20, 500, 300, 200);
    struct Row {
        const char* name;
        Qt::WindowFlags flags;
        QRect frame;
        bool stepsBack;
    };
    const Row rows[] = {
        {"a dialog", Qt::Dialog, under, true},
        {"a desk tool window", Qt::Tool, under, true},
        {"the settings window", Qt::Window, under, true},
        {"a dialog the notch does not cover", Qt::Dialog, away, false},
        {"a frameless floating panel", Qt::Tool | Qt::FramelessWindowHint, under, false},
        {"a window the window manager never sees", Qt::Window | Qt::X11BypassWindowManagerHint, under, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryWindowStacking stacking;
        QWindow* panel = openOver(stacking);
        ASSERT_NE(panel, nullptr);

        QWidget window(nullptr, row.flags);
        window.setGeometry(row.frame);
        window.show();
        window.activateWindow();
        // Focus arrives through the event loop. The scripted clock stands still while waiting, so
        // the protection of the open request does not run out and the notch stays open.
        ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
        EXPECT_EQ(stacking.beneath(*panel), row.stepsBack ? window.windowHandle() : nullptr);

        // Closing it brings the panel back in front.
        window.hide();
        EXPECT_EQ(stacking.beneath(*panel), nullptr);
        // Rows that do not step back must not have touched the stacking order at all; putting the
        // panel in front again when nothing had changed would fail here.
        EXPECT_EQ(stacking.changes() > 0, row.stepsBack);
        // The controller was given a pointer to `stacking`, which ends with this iteration, so the
        // controller has to go first.
        controller.reset();
    }
}

// Getting the focus is not the only occasion to look again: the active window may be moved under
// the notch or away from it while it keeps the focus, and the order has to follow.
TEST_F(NotchPanelControllerTest, ThePanelFollowsOurActiveWindowMovingUnderTheNotchAndAway)
{
    MemoryWindowStacking stacking;
    QWindow* panel = openOver(stacking);
    ASSERT_NE(panel, nullptr);

    QWidget window(nullptr, Qt::Dialog);
    window.setGeometry(20, 500, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == window.windowHandle(); }));
    // The dialog is active but lies clear of the notch, which gives a starting point from which
    // the move alone can bring about the change.
    EXPECT_EQ(stacking.beneath(*panel), nullptr);
    window.move(int(screenWidth) / 2 - 150, 20);
    // Waits for the effect instead of checking at once, since a move reaches the controller
    // through later window events.
    ASSERT_TRUE(waitUntil([&] { return stacking.beneath(*panel) == window.windowHandle(); }));
    window.move(20, 500);
    EXPECT_TRUE(waitUntil([&] { return stacking.beneath(*panel) == nullptr; }));
}

// The focused window does not cover the notch here, yet its parent does. The decision therefore
// has to follow the chain of transient parents; looking at the focused window alone would put the
// panel back over the dialog's title.
TEST_F(NotchPanelControllerTest, APanelOpenedFromADialogUnderTheNotchKeepsThatDialogUncovered)
{
    MemoryWindowStacking stacking;
    QWindow* panel = openOver(stacking);
    ASSERT_NE(panel, nullptr);

    // A dialog whose title lies under the notch, and the file panel it opens
    // away from the notch, which takes the focus.
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.setGeometry(int(screenWidth) / 2 - 150, 20, 300, 200);
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return stacking.beneath(*panel) == dialog.windowHandle(); }));
    QWidget filePanel(&dialog, Qt::Dialog);
    filePanel.setGeometry(20, 500, 300, 200);
    filePanel.show();
    // Makes sure that the link to the dialog exists. Without it the file panel would be an
    // unrelated window and the check below would say nothing about parents.
    ASSERT_EQ(filePanel.windowHandle()->transientParent(), dialog.windowHandle());
    filePanel.activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == filePanel.windowHandle(); }));
    EXPECT_EQ(stacking.beneath(*panel), dialog.windowHandle());

    // Both closed: the panel is back on top.
    filePanel.hide();
    dialog.hide();
    EXPECT_TRUE(waitUntil([&] { return stacking.beneath(*panel) == nullptr; }));
}

// The window is a rectangle and the outline is rounded, so a press can reach the window without
// hitting the notch. Such a press must not open it.
TEST_F(NotchPanelControllerTest, APressOnTheCanvasCountsAsAClickOnlyOnTheOutline)
{
    make();
    CompanionNotchPanel& panel = *controller->panel();
    const QPointF origin = panel.geometry().topLeft();
    // In the window, in the corner the rounded outline leaves out.
    const QRectF resting = controller->restingGeometry()->frame;
    // One pixel in from the lower left corner, at (679, 27): inside the window of 678 to 762 by 0
    // to 28, but cut off by the rounding.
    const QPointF beside(resting.left() + 1, resting.bottom() - 1);
    ASSERT_TRUE(panel.geometry().contains(beside.toPoint()));
    ASSERT_FALSE(controller->acceptsPoint(beside));
    // Sets the pointer without moveTo() and without advancing the clock, so a hover delay cannot
    // run out here and the press alone decides.
    pointer.place(beside.toPoint());
    QMouseEvent pressBeside(QEvent::MouseButtonPress, beside - origin, beside, Qt::LeftButton, Qt::LeftButton,
                            Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &pressBeside);
    EXPECT_FALSE(presentation().expanded());

    const QPointF inside = controller->restingGeometry()->frame.center();
    pointer.place(inside.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, inside - origin, inside, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(panel.windowHandle(), &press);
    EXPECT_TRUE(presentation().expanded()); // at once, without the hover delay
}

} // namespace

namespace {

// ---- The tab a hover opens on ----

struct NotchOpeningTabCase {
    const char* name;
    bool shelfFile;
    bool recording;
    // Without a value nothing is loaded in a player; with one, the item may still be paused.
    std::optional<PlayingItem> playing;
    NotchActivity expected;
};

class NotchOpeningTab : public NotchPanelControllerFixture,
                        public ::testing::WithParamInterface<NotchOpeningTabCase> {};

// The shelf, the recording flag and the playing item are set up before the pointer arrives,
// because the tab is chosen as the hover opens the notch.
TEST_P(NotchOpeningTab, HoverOpensOnTheTabTheStateCallsFor)
{
    const NotchOpeningTabCase& c = GetParam();
    preferences->setWidgets({NotchActivity::music, NotchActivity::recording, NotchActivity::files});
    preferences->setHomeActivity(NotchActivity::music);
    if (c.shelfFile) {
        // The file and its handle live only in this block; the shelf gets the URL of a closed file
        // that exists in the fixture's folder.
        QFile file(folder.path() + QStringLiteral("/shelf.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        ASSERT_TRUE(store->retainSharedFiles({QUrl::fromLocalFile(file.fileName())}));
    }
    // Stands for a running recording as the controller sees it, through the environment's
    // callback; the recorder itself stays idle in these cases.
    recordingBusy = c.recording;
    store->nowPlaying()->setItem(c.playing);
    make();
    moveTo(notchCentre());
    advance(0.1);
    ASSERT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), c.expected);
}

PlayingItem notchOpeningItem(bool playing)
{
    PlayingItem item;
    item.title = QStringLiteral("Song");
    item.playing = playing;
    return item;
}

// The rows rank the states: a recording comes before files on the shelf, and both come before a
// playing track. With nothing going on, the chosen home tab is used.
INSTANTIATE_TEST_SUITE_P(
    Table, NotchOpeningTab,
    ::testing::Values(
        NotchOpeningTabCase{"nothingGoesOn", false, false, std::nullopt, NotchActivity::music /* the home tab */},
        NotchOpeningTabCase{"aFileOnTheShelf", true, false, notchOpeningItem(true), NotchActivity::files},
        NotchOpeningTabCase{"aRecordingBeatsTheShelf", true, true, std::nullopt, NotchActivity::recording},
        NotchOpeningTabCase{"aRecording", false, true, notchOpeningItem(true), NotchActivity::recording},
        NotchOpeningTabCase{"aPlayingTrack", false, false, notchOpeningItem(true), NotchActivity::music},
        NotchOpeningTabCase{"aPausedTrack", false, false, notchOpeningItem(false), NotchActivity::music}),
    [](const ::testing::TestParamInfo<NotchOpeningTabCase>& info) { return std::string(info.param.name); });

// Uses agenda as the home tab where the table uses music, so the result cannot be mistaken for the
// tab of a playing track.
TEST_F(NotchPanelControllerTest, TheHomeTabStandsInForNothingGoingOn)
{
    preferences->setWidgets({NotchActivity::agenda});
    preferences->setHomeActivity(NotchActivity::agenda);
    make();
    moveTo(notchCentre());
    advance(0.1);
    ASSERT_TRUE(presentation().expanded());
    EXPECT_EQ(presentation().activity(), NotchActivity::agenda);
}

// ---- The dock taking the pointer ----

TEST_F(NotchPanelControllerTest, DockInteractionClosesTheNotchUnlessARecentOpenRequestProtectsIt)
{
    make();
    ASSERT_TRUE(controller->requestOpen(NotchActivity::home, false));
    advance(1);
    // Identifies one holder, so that the release below ends the very hold that was taken.
    const QUuid holder = QUuid::createUuid();
    store->holdInteraction(holder, true);
    EXPECT_TRUE(presentation().expanded()); // within the hand-off, the pointer away
    store->holdInteraction(holder, false);

    advance(0.5);
    preferences->setPinned(true);
    store->holdInteraction(holder, true);
    EXPECT_TRUE(presentation().expanded()); // pinned
    store->holdInteraction(holder, false);
    preferences->setPinned(false);

    advance(3);
    // Past the hand-off the poll has closed it already; open it again and
    // let the hand-off run out while the dock holds nothing.
    ASSERT_TRUE(controller->requestOpen(NotchActivity::home, false));
    // Places the pointer on the notch without announcing a move. The request is brand new, but its
    // protection serves a pointer that is still elsewhere, so the dock's hold closes the notch.
    pointer.place(notchCentre()); // at the notch: the hand-off gives no protection
    store->holdInteraction(holder, true);
    EXPECT_FALSE(presentation().expanded());
    // Closing ends the hand-off too; a deadline left behind could protect a later opening that
    // nobody requested.
    EXPECT_FALSE(controller->handoffDeadline().has_value());
}

// ---- Recording ----

TEST_F(NotchPanelControllerTest, AFinishedRecordingShowsSaved)
{
    make();
    recorder->session().setStateForTesting(RecordingPhase::recording);
    // Lets queued work run between the two phases, so that a handler called later has met
    // `recording` before `ready` takes its place.
    QCoreApplication::processEvents();
    recorder->session().setStateForTesting(RecordingPhase::ready);
    QCoreApplication::processEvents();
    EXPECT_TRUE(presentation().copied());
    EXPECT_EQ(presentation().feedbackTitle(), QStringLiteral("Saved"));
    EXPECT_EQ(presentation().feedbackSymbol(), QStringLiteral("checkmark"));
    advance(1.35);
    EXPECT_FALSE(presentation().copied());
    recorder->session().setStateForTesting(RecordingPhase::idle);
    QCoreApplication::processEvents();
}

} // namespace

namespace {

// Follows a whole drag as it arrives from two sources: the button watch and the pointer open the
// zone early, and the drop protocol later confirms that files are being carried. Only that
// confirmation shows the drop target and widens the outline.
TEST_F(NotchPanelControllerTest, TheDropZoneOpensWhileTheLeftButtonDragsAndClosesWithTheRelease)
{
    make();
    const QRectF resting = controller->restingGeometry()->frame;
    const QPointF besideTheOutline(resting.left() - 30, resting.top() + 4);
    const WId id = controller->panel()->internalWinId();
    // The window grows to the drop zone while it takes part.
    const auto inputHas = [&](const QPointF& point) {
        // Shape and window position are read anew on each call, since the window grows and moves
        // as the zone opens. A missing shape counts as not containing the point.
        const std::optional<QRegion> region = compositing.inputShape(id);
        return region && region->contains(point.toPoint() - controller->panel()->geometry().topLeft());
    };
    ASSERT_FALSE(inputHas(besideTheOutline));

    // A plain move with no button held opens nothing.
    moveTo(QPoint(300, 300));
    EXPECT_FALSE(inputHas(besideTheOutline));

    // A press elsewhere, then a drag on the way to the notch.
    keyboard.pressMouse(Qt::LeftButton);
    // Still far from the notch at the top centre: a move with the left button held is enough to
    // open the zone, so that it is ready when the drag arrives.
    moveTo(QPoint(310, 200));
    EXPECT_TRUE(inputHas(besideTheOutline));
    EXPECT_TRUE(controller->acceptsPoint(besideTheOutline));
    EXPECT_FALSE(presentation().dragTargeted()); // nothing says files yet

    // The drop protocol reports files over the zone: the drop target shows.
    moveTo(besideTheOutline.toPoint());
    controller->hostingView()->dragTargetChanged(true);
    EXPECT_TRUE(presentation().dragTargeted());
    EXPECT_GT(controller->geometry()->frame.width(), resting.width());

    // The drag ends elsewhere.
    keyboard.releaseMouse(Qt::LeftButton);
    // Both ends are reported, the button's release and the end of the drag over the view, and
    // afterwards neither may keep the zone open.
    controller->hostingView()->dragTargetChanged(false);
    EXPECT_FALSE(presentation().dragTargeted());
    EXPECT_FALSE(inputHas(besideTheOutline));
    EXPECT_FALSE(controller->acceptsPoint(besideTheOutline));
}

// A release may go unreported, which would leave the zone open and taking clicks beside the notch.
// The poll compares with the actual button state, closes the zone and then stops, having nothing
// left to watch.
TEST_F(NotchPanelControllerTest, AMissedReleaseIsNoticedByThePoll)
{
    make();
    keyboard.pressMouse(Qt::LeftButton);
    moveTo(QPoint(310, 200));
    const QRectF resting = controller->restingGeometry()->frame;
    const QPointF besideTheOutline(resting.left() - 30, resting.top() + 4);
    ASSERT_TRUE(controller->acceptsPoint(besideTheOutline));
    // Changes the state that can be asked for without sending a release, so that only the poll can
    // find out.
    keyboard.setMouseButtons(Qt::NoButton); // released without an event
    advance(0.3);
    EXPECT_FALSE(controller->acceptsPoint(besideTheOutline));
    EXPECT_FALSE(controller->pollRunning());
}

// The same press and move that open the zone in the tests before, so the preference is the only
// difference.
TEST_F(NotchPanelControllerTest, WithFileDropsOffTheDropZoneStaysClosed)
{
    preferences->setFileDropEnabled(false);
    make();
    keyboard.pressMouse(Qt::LeftButton);
    moveTo(QPoint(310, 200));
    const QRectF resting = controller->restingGeometry()->frame;
    EXPECT_FALSE(controller->acceptsPoint(QPointF(resting.left() - 30, resting.top() + 4)));
    keyboard.releaseMouse(Qt::LeftButton);
}

} // namespace

// Follows the keyboard through its whole loan: refused while collapsed, left with the window in
// front while the notch is merely open, taken when the search field asks, and returned on
// collapse. Opening alone must not take it, or typing in another program would be interrupted.
TEST_F(NotchPanelControllerTest, TheClipboardSearchHoldsTheKeyboardOnlyWhileAskedAndGivesItBackOnCollapse)
{
    make();
    clipboard.enableHistory(0);
    // Collapsed, the notch refuses the keyboard whoever asks.
    controller->takeKeyboard();
    EXPECT_TRUE(keyboardFocus.takes().isEmpty());

    ASSERT_TRUE(controller->requestOpen(NotchActivity::clipboard, false));
    finishAnimation();
    ASSERT_TRUE(presentation().expanded());
    NotchContentView* content = controller->surface()->contentView();
    ASSERT_NE(content, nullptr);
    auto* tab = qobject_cast<NotchClipboardContent*>(content->tabView());
    ASSERT_NE(tab, nullptr);
    QWindow* window = controller->panel()->windowHandle();
    ASSERT_NE(window, nullptr);
    // Open, yet nothing asked: the window in front keeps the keyboard.
    testsupport::spinFor(20);
    // The wait before this gives queued work time to run, so an unwanted take would have shown up
    // by now.
    EXPECT_TRUE(keyboardFocus.takes().isEmpty());

    // The search field asks: the notch takes the keyboard.
    tab->state().setSearchFocused(true);
    ASSERT_TRUE(testsupport::waitUntil([&] { return keyboardFocus.holds(*window); }));
    // One request has to lead to one take, since a repeated one could disturb the window that is
    // to get the keyboard back.
    EXPECT_EQ(keyboardFocus.takes().size(), 1);

    // Collapsing gives it back.
    controller->collapse();
    EXPECT_FALSE(keyboardFocus.holds(*window));
    EXPECT_EQ(keyboardFocus.givenBack(), 1);
}

// A clip dragged from the notch has to hold it open while the pointer is elsewhere, and must not
// be offered back to the notch it came from. A clip from another window is the counterpart: it may
// be dropped, but does not hold the notch.
TEST_F(NotchPanelControllerTest, AClipDraggedOutOfTheNotchKeepsItOpenAndIsNotTakenBack)
{
    QTemporaryDir files;
    const QString path = files.path() + QStringLiteral("/report.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("report");
    file.close();
    const ClipboardManagerItem item = testsupport::fileClip({QUrl::fromLocalFile(path).toString()});

    struct Row {
        const char* name;
        bool fromNotch;
        bool staysOpen;
        bool dropTaken;
    };
    const Row rows[] = {
        {"a clip of the notch's own tab", true, true, false},
        {"a clip of another window", false, false, true},
    };
    for (const Row& row : rows) {
        preferences->setFileDropEnabled(true);
        make();
        // Opened by hovering, as the user opens it.
        moveTo(notchCentre());
        advance(0.3);
        finishAnimation();
        ASSERT_TRUE(presentation().expanded()) << row.name;
        QWidget other;
        other.resize(40, 40);
        other.show();
        // The widget's parent alone makes the difference between the rows: under the panel the
        // drag belongs to the notch. The cast gives both branches the same pointer type.
        QWidget* parent = row.fromNotch ? static_cast<QWidget*>(controller->panel()) : &other;
        auto source = std::make_unique<ClipboardDragSource>(item, std::function<void()>(), parent);
        source->resize(30, 30);
        source->show();
        bool held = false;
        bool taken = false;
        // Takes the place of the drag loop, which would wait for the window system. It runs in the
        // middle of the drag, so what is noted here is the notch's behaviour while the drag is
        // still under way.
        source->setDragRunner([&](QDrag& drag, Qt::DropActions, Qt::DropAction) {
            // Over the open notch: would it take the drop?
            auto* host = controller->panel()->findChild<NotchHostingView*>();
            const QPointF over = controller->expandedGeometry()->frame.center();
            taken = host && host->acceptsDrag(*drag.mimeData(), over, nullptr);
            // Then the pointer leaves and stays away while the drag runs.
            moveTo(farAway());
            advance(1.0);
            // Noted inside the runner, since after it returns the drag has ended and no longer
            // holds anything.
            held = presentation().expanded();
            return Qt::IgnoreAction;
        });
        QTest::mousePress(source.get(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
        // Moves 18 pixels, past the distance at which Qt's default settings turn a press into a
        // drag, while staying within the widget of 30 x 30. The runner has returned by the time
        // this call does.
        QTest::mouseMove(source.get(), QPoint(20, 2));
        EXPECT_EQ(held, row.staysOpen) << row.name;
        EXPECT_EQ(taken, row.dropTaken) << row.name;
        // Once the drag is over, the pointer away closes the notch as ever.
        EXPECT_EQ(ClipboardDragSession::runningIn(source.get()), nullptr) << row.name;
        // A new position, so that there is an actual move after the drag, followed by more than
        // enough time for the dismiss delay.
        moveTo(farAway() + QPoint(30, 0));
        advance(1.0);
        EXPECT_FALSE(presentation().expanded()) << row.name;
        // In the first row the source is a child of the panel. It has to go before the controller
        // does, as a panel destroyed first would delete it while the unique_ptr still owns it.
        source.reset();
        controller.reset();
    }
}
