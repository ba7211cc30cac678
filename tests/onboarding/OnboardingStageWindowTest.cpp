// The welcome tour's window over a store: the tour opens on the store's
// request, plays once the card has grown in, ends completed, skipped or
// cancelled, tells the store only after the card has gone, counts as seen
// when there is no screen, and takes the tour's keys.

#include "onboarding/OnboardingPlayback.h"
#include "onboarding/OnboardingStageWindow.h"
#include "onboarding/OnboardingTestSupport.h"
#include "onboarding/OnboardingActionStyle.h"
#include "onboarding/OnboardingTourControls.h"
#include "onboarding/OnboardingTourView.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "platform/memory/MemoryFloatingPanelRole.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

using Phase = OnboardingStageLifecycle::Phase;
using Outcome = OnboardingStageLifecycle::Outcome;

// Places an OnboardingStageWindow over the harness's store, with a made-up screen list and an
// in-memory panel role, so positions and role calls can be checked without a real desktop. The
// default screen has two rectangles that differ, 25 lower at the top in the first, which lets a
// test tell which one a position was derived from.
struct TourHarness : OnboardingHarness {
    explicit TourHarness(QVector<OnboardingStageWindow::Screen> list = {{QRectF(0, 25, 1512, 920),
                                                                         QRectF(0, 0, 1512, 982), true}},
                         bool reduceMotion = false)
        : OnboardingHarness(reduceMotion)
        , screens(std::move(list))
    {
        // The welcome has to be showing before a tour is presented, as hiding it cancels the tour.
        store->setOnboardingVisible(true);
        OnboardingStageWindow::Environment environment;
        environment.panelRole = &role;
        // Handed over as a function and not as a list, so the window asks for the screens and the
        // harness keeps them. The lambda holds this, which ties the window's use of it to the
        // harness's lifetime.
        environment.screens = [this] { return screens; };
        window = std::make_unique<OnboardingStageWindow>(*store, store->appearance(), std::move(environment));
        // Lets anything queued while the store and window were set up run now, before the test
        // starts to look.
        QCoreApplication::processEvents();
    }

    // True only if the phase is seen while it lasts; one that has already passed does not count.
    // The timeout is in milliseconds and far longer than any phase the tests wait for.
    bool waitForPhase(Phase phase, int timeout = 5000)
    {
        return waitUntil([&] { return window->lifecycle().phase == phase; }, timeout);
    }

    QVector<OnboardingStageWindow::Screen> screens;
    MemoryFloatingPanelRole role;
    // Declared last and so destroyed first: the window has a pointer to role and reads screens
    // through its environment.
    std::unique_ptr<OnboardingStageWindow> window;
};

} // namespace

TEST(OnboardingStageWindowTest, ThePresentedTourPlaysAndTheStoreLearnsItsEndAfterTheCardHasGone)
{
    TourHarness h;
    // presentOnboardingTour is a callable held by the store, empty unless set. Checking it first
    // turns a missing hook into a plain failure instead of a throw from the call.
    ASSERT_TRUE(h.store->presentOnboardingTour);
    h.store->presentOnboardingTour();
    EXPECT_EQ(h.window->lifecycle().phase, Phase::emerging);
    ASSERT_TRUE(h.window->panel());
    EXPECT_TRUE(h.window->panel()->isVisible());
    // The panel is centred in the screen's first rectangle: 340 + 832 / 2 = 756, half of 1512, and
    // 209 + 552 / 2 = 485, which is 25 + 920 / 2.
    EXPECT_EQ(h.window->panel()->geometry(), QRect(340, 209, 832, 552));
    EXPECT_TRUE(h.window->panel()->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(h.window->panel()->windowFlags().testFlag(Qt::FramelessWindowHint));
    ASSERT_EQ(h.role.applications().size(), 1);
    EXPECT_FALSE(h.role.applications().first().windowWasVisible) << "the role is given before the panel is mapped";
    // The anchor is in units of the panel's size. Its y is the top of the second rectangle seen
    // from the panel, (0 - 209) / 552, so the card grows from the screen's upper edge. The first
    // rectangle's top at 25 would give -184 / 552.
    EXPECT_EQ(h.window->presentation()->anchor, QPointF(0.5, -209.0 / 552));
    EXPECT_FALSE(h.window->player()->isStarted()) << "the player waits for the card";

    // A second request only raises the panel.
    OnboardingStagePanel* panel = h.window->panel();
    h.store->presentOnboardingTour();
    EXPECT_EQ(h.window->panel(), panel);

    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(h.waitForPhase(Phase::playing));
    // The clock started a little after the card did, so the measured time can only be shorter than
    // the real one and the bound is a cautious one.
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_TRUE(h.window->presentation()->presented());
    EXPECT_TRUE(h.window->player()->isStarted());

    h.window->player()->jumpTo(3);
    // next() on the last scene completes the tour, which saves waiting the 19.5 seconds it takes
    // to play.
    h.window->player()->next();
    EXPECT_EQ(h.window->lifecycle(), (OnboardingStageLifecycle{Phase::collapsing, Outcome::completed}));
    EXPECT_FALSE(h.store->onboardingTourFinished()) << "not before the card has gone";
    clock.restart();
    ASSERT_TRUE(waitUntil([&] { return h.store->onboardingTourFinished(); }));
    EXPECT_GE(clock.elapsed(), 500);
    // Once the store has been told, the lifecycle is back at its default, with no outcome left
    // over for the next showing.
    EXPECT_EQ(h.window->lifecycle(), OnboardingStageLifecycle{});
    EXPECT_FALSE(h.window->panel());

    // The next showing starts from the first scene.
    h.store->setOnboardingTourFinished(false);
    h.store->presentOnboardingTour();
    ASSERT_TRUE(h.window->player());
    // The first showing ended on scene 3, so 0 shows that the earlier position was not kept.
    EXPECT_EQ(h.window->player()->playback().index, 0);
}

TEST(OnboardingStageWindowTest, SkippingDuringTheEmergenceNeverStartsThePlayer)
{
    TourHarness h;
    h.store->presentOnboardingTour();
    // Well inside the emergence, which takes at least 450 ms, so the skip arrives while the card
    // is still growing.
    QTest::qWait(100);
    OnboardingPlayer* player = h.window->player();
    h.store->dismissOnboardingTour();
    EXPECT_EQ(h.window->lifecycle(), (OnboardingStageLifecycle{Phase::collapsing, Outcome::skipped}));
    // A second skip during the collapse is ignored.
    h.window->dismiss(Outcome::cancelled);
    // The first outcome stands. If the later one replaced it, the tour would end as cancelled and
    // the store would not count it as finished.
    EXPECT_EQ(h.window->lifecycle().outcome, Outcome::skipped);
    // Read before the event loop runs again, while the collapse is still under way and the player
    // taken above is still there.
    EXPECT_FALSE(player->isStarted());
    ASSERT_TRUE(waitUntil([&] { return h.store->onboardingTourFinished(); }));
}

TEST(OnboardingStageWindowTest, HidingTheWelcomeCancelsTheTourAndLeavesItUnfinished)
{
    TourHarness h;
    h.store->presentOnboardingTour();
    ASSERT_TRUE(h.waitForPhase(Phase::playing));
    h.store->setOnboardingVisible(false);
    // The outcome has to be caught during the collapse, because it is cleared when the window
    // returns to hidden.
    ASSERT_TRUE(waitUntil([&] { return h.window->lifecycle().outcome == Outcome::cancelled; }));
    ASSERT_TRUE(h.waitForPhase(Phase::hidden));
    // Gives a late report to the store time to arrive, since the next line checks that something
    // does not happen.
    QTest::qWait(50);
    EXPECT_FALSE(h.store->onboardingTourFinished());
}

// No wait is needed: with no screen to show on, the request itself marks the tour finished.
// Otherwise a welcome waiting for the tour's end would never go on.
TEST(OnboardingStageWindowTest, WithoutAScreenTheTourCountsAsSeen)
{
    TourHarness h(QVector<OnboardingStageWindow::Screen>{});
    h.store->presentOnboardingTour();
    EXPECT_TRUE(h.store->onboardingTourFinished());
    EXPECT_EQ(h.window->lifecycle().phase, Phase::hidden);
    EXPECT_FALSE(h.window->panel());
}

// The main screen is second in the list and starts at x = 1000, so neither taking the first entry
// nor ignoring the screen's offset would put the panel inside it.
TEST(OnboardingStageWindowTest, TheMainScreenIsChosen)
{
    TourHarness h({{QRectF(0, 0, 1000, 700), QRectF(0, 0, 1000, 700), false},
                   {QRectF(1000, 0, 1600, 1000), QRectF(1000, 0, 1600, 1000), true}});
    h.store->presentOnboardingTour();
    ASSERT_TRUE(h.window->panel());
    EXPECT_TRUE(QRect(1000, 0, 1600, 1000).contains(h.window->panel()->geometry()));
}

TEST(OnboardingStageWindowTest, TheKeysDriveThePlayer)
{
    TourHarness h;
    h.store->presentOnboardingTour();
    ASSERT_TRUE(h.waitForPhase(Phase::playing));
    OnboardingStagePanel* panel = h.window->panel();
    OnboardingPlayer* player = h.window->player();

    // Nothing inside the card takes the keyboard from the panel: a focused
    // button would take Space and the arrows for itself.
    for (QWidget* child : panel->findChildren<QWidget*>())
        EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->metaObject()->className();
    QTest::keyClick(panel, Qt::Key_Space);
    EXPECT_TRUE(player->playback().isPaused);
    // A held Space toggles once.
    QTest::keyPress(panel, Qt::Key_Space, Qt::NoModifier);
    // The last argument marks the event as an auto-repeat, which is how a held key differs from a
    // new press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(panel, &repeat);
    QCoreApplication::sendEvent(panel, &repeat);
    EXPECT_FALSE(player->playback().isPaused);

    // A held Right arrow steps with every repeat.
    QTest::keyClick(panel, Qt::Key_Right);
    EXPECT_EQ(player->playback().index, 1);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(panel, &right);
    EXPECT_EQ(player->playback().index, 2);
    QTest::keyClick(panel, Qt::Key_Left);
    // The scene has only just begun, so Left reaches the one before it; later in a scene, going
    // back restarts it instead.
    EXPECT_EQ(player->playback().index, 1);
    // The keypad's Enter and the main Return are different keys in Qt, so each is pressed once: 1
    // to 2, then 2 to 3.
    QTest::keyClick(panel, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(player->playback().index, 2);
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(player->playback().index, 3);

    QTest::keyClick(panel, Qt::Key_Escape);
    // Escape on the last scene still counts as a skip, not as a completion.
    EXPECT_EQ(h.window->lifecycle(), (OnboardingStageLifecycle{Phase::collapsing, Outcome::skipped}));
    ASSERT_TRUE(waitUntil([&] { return h.store->onboardingTourFinished(); }));
}

TEST(OnboardingStageWindowTest, TheControlsFollowThePlayback)
{
    TourHarness h;
    h.store->presentOnboardingTour();
    ASSERT_TRUE(h.waitForPhase(Phase::playing));
    OnboardingTourView* view = h.window->view();
    ASSERT_TRUE(view);
    OnboardingPlayer* player = h.window->player();
    // The controls may appear later than the playing phase begins, so their visibility is waited
    // for.
    ASSERT_TRUE(waitUntil([&] { return view->controls()->isVisible(); }));
    EXPECT_EQ(view->controls()->playPauseButton()->accessibleName(), "Pause");
    player->setSuspended(true);
    // The button goes by whether the tour is moving: a suspension shows Play although the tour was
    // not paused.
    EXPECT_EQ(view->controls()->playPauseButton()->accessibleName(), "Play");
    EXPECT_EQ(view->controls()->nextButton()->text(), "Next");
    player->jumpTo(3);
    EXPECT_EQ(view->controls()->nextButton()->text(), "Set up");
    EXPECT_EQ(view->controls()->nextButton()->accessibleName(), "Choose optional permissions");
    ASSERT_EQ(view->progressBar()->segments().size(), 4);
    EXPECT_EQ(view->progressBar()->segments()[1]->accessibleName(), "Scene 2 of 4");
    // Segment 2 is full because the tour is at scene 3, past it, even though the jump skipped over
    // its time.
    EXPECT_EQ(view->progressBar()->segments()[2]->fill(), 1);
    // Segments count from 0 and their spoken names from 1, so the one called "Scene 2 of 4" leads
    // to index 1.
    view->progressBar()->segments()[1]->click();
    EXPECT_EQ(player->playback().index, 1);
    view->controls()->skipButton()->click();
    EXPECT_EQ(h.window->lifecycle().outcome, Outcome::skipped);
}

TEST(OnboardingStageWindowTest, UnderReducedMotionTheControlsLeaveOutPlayAndTheWaitsAreShort)
{
    TourHarness h({{QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600), true}}, true);
    h.store->presentOnboardingTour();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(h.waitForPhase(Phase::playing));
    EXPECT_LT(clock.elapsed(), 450);
    // On a screen of 800 the panel is 808 wide and stays centred, reaching 4 beyond each side,
    // from -4 to 804. The position is not pushed back to 0.
    EXPECT_EQ(h.window->panel()->geometry(), QRect(-4, 32, 808, 537));
    // isVisibleTo asks whether the button would show if the controls did, so the answer does not
    // depend on the controls being up yet.
    EXPECT_FALSE(h.window->view()->controls()->playPauseButton()->isVisibleTo(h.window->view()->controls()));
    // The phase is playing, but there are no frames to run: each scene holds its last picture
    // until the user moves on.
    EXPECT_FALSE(h.window->player()->isTicking());
    h.window->dismiss(Outcome::skipped);
    clock.restart();
    ASSERT_TRUE(waitUntil([&] { return h.store->onboardingTourFinished(); }));
    // The same bound as for the way in; with full motion the collapse takes at least 500 ms.
    EXPECT_LT(clock.elapsed(), 450);
}
