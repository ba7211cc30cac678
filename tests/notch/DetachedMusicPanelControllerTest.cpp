// The floating music player's controller on the offscreen platform: the
// presentation gate, placement and the slide on a clock the test turns,
// dismiss and show again, the lyrics area's resize, the user's drag, the
// return to the notch, the notices that hide the player and shutdown.
#include "notch/DetachedMusicPanelController.h"

#include "music/views/DetachedMusicLyricsView.h"
#include "music/DetachedMusicPresentation.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "notch/CompanionNotchPanel.h"
#include "notch/DetachedMusicGlassSurface.h"
#include "notch/DetachedMusicView.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/SystemAppearance.h"
#include "platform/memory/MemoryFloatingPanelRole.h"
#include "platform/memory/MemoryUserDefaults.h"
#include "platform/memory/MemoryWindowCompositing.h"
#include "widgets/OverlayPrivacyController.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace pierlane;

namespace {

// A frame clock turned by hand, shared by the animator's copies.
class PlayerClock final : public NotchFrameClock {
public:
    // The state lives outside the clock object because the fixture has to keep turning it after
    // the clock itself has moved into the animator. tick is empty while no animation runs.
    struct Shared {
        double now = 50;
        std::function<void()> tick;
        double interval = 0;
    };
    explicit PlayerClock(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }
    double uptime() const override { return m_shared->now; }
    void start(double interval, std::function<void()> tick) override
    {
        m_shared->interval = interval;
        m_shared->tick = std::move(tick);
    }
    void setInterval(double interval) override { m_shared->interval = interval; }
    // Clearing tick is what makes isRunning() false and ends the loop in settle().
    void stop() override
    {
        m_shared->tick = nullptr;
        m_shared->interval = 0;
    }
    bool isRunning() const override { return static_cast<bool>(m_shared->tick); }
    double interval() const override { return m_shared->interval; }
    // The new clock points at the same Shared, so the fixture's clock member drives it as well.
    std::unique_ptr<NotchFrameClock> fresh() const override { return std::make_unique<PlayerClock>(m_shared); }

private:
    std::shared_ptr<Shared> m_shared;
};

const QRectF screenArea(0, 0, 1440, 875);
// The anchor's bottom edge is at y = 35, so a panel 12 below it starts at y = 47. Its x comes from
// the screen: 1440 - 12 - 396 = 1032.
const QRectF notchAnchor(620, 0, 200, 35);
// The first placement below the notch: flush right, 12 below the anchor.
const QRectF firstPlace(1032, 47, 396, 236);

// Builds the controller on in-memory services and lets a test steer it through plain members. The
// hooks capture this and read allowed, mainArea, panelArea and reduceMotion at the moment they are
// called, so a test can change a rule while the panel is already up.
class DetachedMusicPanelControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        make(false);
    }

    // The player goes first, so it does not react to the two resets after it. It also has to go
    // before the members are destroyed: allowed, the areas and the other values its hooks read are
    // declared after player and would otherwise die before it.
    void TearDown() override
    {
        player.reset();
        privacy.setPresentationMode(false);
        handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    }

    // Replaces the current player. The new controller is fully constructed before the assignment
    // destroys the old one, so for a moment both exist on the same services. Nothing the old one
    // remembered, such as its previous frame, carries over.
    void make(bool preview)
    {
        player = std::make_unique<DetachedMusicPanelController>(
            appearance, &service, nullptr, notifications, preview, privacy, handoff, [this] { return allowed; },
            [this] {
                ++returns;
                return notchTakesItBack;
            });
        // The hand-turned clock has to be in place before the first show(), since a slide runs on
        // the animator's clock.
        player->frameAnimator() = NotchFrameAnimator(std::make_unique<PlayerClock>(clock));
        player->mainVisibleFrame = [this] { return mainArea; };
        player->panelVisibleFrame = [this] { return panelArea; };
        player->systemReduceMotion = [this] { return reduceMotion; };
        player->windowRole = &role;
    }

    // Runs the slide to its end.
    void settle()
    {
        // At most 600 steps of 1/60 s, which is 10 seconds of clock time, so an animation that
        // never stops fails the test's next check instead of hanging it.
        for (int step = 0; step < 600 && clock->tick; ++step) {
            clock->now += 1.0 / 60;
            // Called through a copy because the tick may end the animation, and stop() then clears
            // clock->tick; without the copy the function would be destroyed while it runs.
            const std::function<void()> tick = clock->tick;
            tick();
        }
    }

    // The widget's real geometry in whole pixels, not the controller's record of it, which is
    // previousFrame().
    QRectF panelFrame() const { return QRectF(player->panel()->geometry()); }

    MemorySystemAppearance appearance;
    AppNotifications notifications;
    MemoryUserDefaults defaults;
    OverlayPrivacyController privacy{defaults};
    PermissionSettingsHandoff handoff;
    NowPlayingService service;
    MemoryFloatingPanelRole role;
    std::shared_ptr<PlayerClock::Shared> clock = std::make_shared<PlayerClock::Shared>();
    std::unique_ptr<DetachedMusicPanelController> player;
    bool allowed = true;
    bool notchTakesItBack = true;
    // Counts how often the controller asked the notch to take the player back, whatever the answer
    // was.
    int returns = 0;
    bool reduceMotion = false;
    // Empty stands for having no main screen.
    std::optional<QRectF> mainArea = screenArea;
    std::optional<QRectF> panelArea = screenArea;
};

TEST_F(DetachedMusicPanelControllerTest, TheNewPanelIsAFramelessMusicWindowRegisteredForCapturePrivacy)
{
    CompanionNotchPanel* panel = player->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Music"));
    EXPECT_TRUE(panel->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    // CompanionNotchPanel sets this flag by itself, as its own tests expect, but the player must
    // not carry it: a window that bypasses the window manager cannot be moved by it, and the user
    // drags this one.
    EXPECT_FALSE(panel->windowFlags() & Qt::X11BypassWindowManagerHint);
    EXPECT_TRUE(panel->acceptsKeyboard());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(privacy.isNotchWindow(panel));
    EXPECT_NE(player->lyrics(), nullptr); // one of its own
    ASSERT_NE(player->surface(), nullptr);
    EXPECT_EQ(player->surface()->parentWidget(), panel);
    EXPECT_FALSE(player->presentation().live());
    EXPECT_FALSE(player->presentation().lyricsExpanded());
}

// One row of the gate table. The fields up to mainScreen set up the world, visibleFrame is handed
// to show(), and shows is the expected result for everything the test then checks.
struct PlayerGateCase {
    const char* name;
    bool allowed;
    bool focusSession;
    bool settingsTrip;
    bool presentationMode;
    bool shutDown;
    bool mainScreen;
    std::optional<QRectF> visibleFrame;
    bool shows;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in messages;
// without it a row would be printed as raw bytes.
void PrintTo(const PlayerGateCase& c, std::ostream* out)
{
    *out << c.name;
}

// Adds the parameter to the existing fixture through WithParamInterface, since the fixture itself
// stays a plain one for the TEST_F cases.
class PlayerGate : public DetachedMusicPanelControllerTest, public ::testing::WithParamInterface<PlayerGateCase> {};

TEST_P(PlayerGate, ShowsOnlyWhenEveryRuleAllowsAndAFrameFits)
{
    const PlayerGateCase& c = GetParam();
    allowed = c.allowed;
    // Stays open until the end of the test body, so the request is still pending when show() is
    // called and is over before TearDown() runs.
    std::optional<PermissionFocusSession> session;
    if (c.focusSession)
        session.emplace(handoff, notifications);
    if (c.settingsTrip)
        handoff.setPhase(PermissionSettingsHandoff::Phase::inSettings);
    if (c.presentationMode)
        privacy.setPresentationMode(true);
    if (c.shutDown)
        player->shutdown();
    if (!c.mainScreen)
        mainArea.reset();
    // Created after the conditions are set, so that a signal sent while setting them up, for
    // example by shutdown(), is not counted.
    QSignalSpy shown(player.get(), &DetachedMusicPanelController::shownChanged);
    // The third argument places the panel at once instead of sliding it in. Many tests below pass
    // true so that they can compare the frame without turning the clock.
    EXPECT_EQ(player->show(notchAnchor, c.visibleFrame, true), c.shows);
    EXPECT_EQ(player->isPresented(), c.shows);
    EXPECT_EQ(player->panel()->isVisible(), c.shows);
    EXPECT_EQ(shown.count(), c.shows ? 1 : 0);
    // The window role is given before the panel is mapped, and only then.
    EXPECT_EQ(role.applications().size(), c.shows ? 1 : 0);
    if (c.shows) {
        EXPECT_FALSE(role.applications().front().windowWasVisible);
    }
}

// Each refusing row changes one condition of the allowed row, apart from noScreenAtAll, which
// needs two: no frame is passed and there is no main screen to fall back on. theMainScreen shows
// that fallback working. zeroHeightScreen has a main screen too, yet the frame that was passed
// counts and leaves no room.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerGate,
    ::testing::Values(PlayerGateCase{"allowed", true, false, false, false, false, true, screenArea, true},
                      PlayerGateCase{"theMainScreen", true, false, false, false, false, true, std::nullopt, true},
                      PlayerGateCase{"notchMayNotShow", false, false, false, false, false, true, screenArea, false},
                      PlayerGateCase{"permissionRequest", true, true, false, false, false, true, screenArea, false},
                      PlayerGateCase{"settingsTrip", true, false, true, false, false, true, screenArea, false},
                      PlayerGateCase{"presentationMode", true, false, false, true, false, true, screenArea, false},
                      PlayerGateCase{"shutDown", true, false, false, false, true, true, screenArea, false},
                      PlayerGateCase{"noScreenAtAll", true, false, false, false, false, false, std::nullopt, false},
                      PlayerGateCase{"zeroHeightScreen", true, false, false, false, false, true,
                                     QRectF(0, 0, 1440, 0), false}),
    [](const ::testing::TestParamInfo<PlayerGateCase>& info) { return std::string(info.param.name); });

// Without the third argument the panel is visible from the start but 28 points off, at x = 1060,
// and the clock has to run before it reaches 1032.
TEST_F(DetachedMusicPanelControllerTest, AFirstShowSlidesInFromTheRightBelowTheAnchor)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    // Starts 28 points to the right of its place.
    EXPECT_EQ(panelFrame(), firstPlace.translated(28, 0));
    EXPECT_TRUE(player->frameAnimator().isAnimating());
    // The target is recorded when the slide starts, not when it arrives, so an interrupted slide
    // cannot leave a halfway frame behind.
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(firstPlace));
    settle();
    EXPECT_FALSE(player->frameAnimator().isAnimating());
    EXPECT_EQ(panelFrame(), firstPlace);
    EXPECT_EQ(player->anchor(), std::optional<QRectF>(notchAnchor));
}

TEST_F(DetachedMusicPanelControllerTest, ReducedMotionPlacesAtOnceAndASecondShowDoesNotMove)
{
    reduceMotion = true;
    ASSERT_TRUE(player->show(std::nullopt, screenArea));
    // Without an anchor the top edge is at y = 24 instead of 47; the right margin of 12 stays the
    // same.
    EXPECT_EQ(panelFrame(), QRectF(1032, 24, 396, 236));
    EXPECT_FALSE(player->frameAnimator().isAnimating());
    // Shown again while presented, with another anchor: stays, no slide.
    reduceMotion = false;
    // Both changes would show if the controller placed the panel again: the anchor would move it
    // to y = 47, and motion is allowed once more, so it would slide.
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    EXPECT_EQ(panelFrame(), QRectF(1032, 24, 396, 236));
    EXPECT_FALSE(player->frameAnimator().isAnimating());
}

TEST_F(DetachedMusicPanelControllerTest, DismissRemembersTheFrameAndShowComesBackThere)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    // Moves the widget directly, behind the controller's back, so dismiss() has to read the real
    // geometry to remember it.
    player->panel()->setGeometry(300, 400, 396, 236);
    player->dismiss();
    EXPECT_FALSE(player->isPresented());
    EXPECT_FALSE(player->panel()->isVisible());
    EXPECT_FALSE(player->presentation().live());
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(QRectF(300, 400, 396, 236)));
    // Back at the remembered place, not at the anchor, sliding in again.
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    // A remembered place gets the same slide as a first one: 300 + 28 = 328.
    EXPECT_EQ(panelFrame(), QRectF(328, 400, 396, 236));
    settle();
    EXPECT_EQ(panelFrame(), QRectF(300, 400, 396, 236));
}

TEST_F(DetachedMusicPanelControllerTest, DismissDuringTheSlideRemembersItsTarget)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    // Three frames' worth of time in a single tick, which leaves the slide under way, as the next
    // check makes sure.
    clock->now += 0.05;
    clock->tick();
    ASSERT_TRUE(player->frameAnimator().isAnimating());
    player->dismiss();
    EXPECT_FALSE(player->frameAnimator().isAnimating());
    // Remembering the panel's current position instead would bring it back a few points too far
    // right after each interrupted slide.
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(firstPlace));
}

TEST_F(DetachedMusicPanelControllerTest, AGateThatFailsDuringTheSlideDismisses)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    // The gate is not only asked by show(): the next tick of the slide asks again and takes the
    // panel down.
    allowed = false;
    clock->now += 1.0 / 60;
    clock->tick();
    EXPECT_FALSE(player->isPresented());
    EXPECT_FALSE(player->panel()->isVisible());
}

TEST_F(DetachedMusicPanelControllerTest, ToggleLyricsGrowsDownwardAndShrinksBack)
{
    // Not presented: nothing happens.
    player->toggleLyrics();
    EXPECT_FALSE(player->presentation().lyricsExpanded());

    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    // toggleLyrics() has no argument for placing at once, so reduced motion does that here and the
    // frames can be compared without settle().
    reduceMotion = true;
    player->toggleLyrics();
    EXPECT_TRUE(player->presentation().lyricsExpanded());
    // The top edge stays at 47 and the height grows from 236 to 500, which moves the bottom edge
    // from 283 to 547, well inside the 875 high screen.
    EXPECT_EQ(panelFrame(), QRectF(1032, 47, 396, 500));
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(QRectF(1032, 47, 396, 500)));
    player->toggleLyrics();
    EXPECT_FALSE(player->presentation().lyricsExpanded());
    EXPECT_EQ(panelFrame(), firstPlace);
}

TEST_F(DetachedMusicPanelControllerTest, OpenLyricsReadTheSystemsPowerSavingMode)
{
    bool saving = false;
    player->systemLowPower = [&saving] { return saving; };
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    player->toggleLyrics();
    DetachedMusicLyricsView* lyrics = player->view()->lyricsView();
    ASSERT_NE(lyrics, nullptr);
    // Checks that the hook is set before the next line calls it; calling an empty std::function
    // throws.
    ASSERT_TRUE(lyrics->lowPowerMode);
    EXPECT_FALSE(lyrics->lowPowerMode());
    saving = true;
    // The view was not opened again in between, so its hook has to go through to systemLowPower at
    // each call and not keep the value from when the lyrics opened.
    EXPECT_TRUE(lyrics->lowPowerMode());
    // Without a reader the mode counts as off.
    player->systemLowPower = nullptr;
    EXPECT_FALSE(lyrics->lowPowerMode());
}

// Growing downward from y = 600 would put the bottom edge at 1100. The panel is moved up until it
// ends 12 above the screen's bottom: 875 - 12 - 500 = 363.
TEST_F(DetachedMusicPanelControllerTest, ToggleLyricsNearTheBottomMovesThePanelUp)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    player->panel()->setGeometry(100, 600, 396, 236);
    player->toggleLyrics();
    settle();
    EXPECT_EQ(panelFrame(), QRectF(100, 363, 396, 500));
}

TEST_F(DetachedMusicPanelControllerTest, OpenLyricsComeBackTallAtTheRememberedTopLeft)
{
    // Set before the panel has ever been shown, so the first placement already has to account for
    // the tall size.
    player->presentation().setLyricsExpanded(true);
    // A first show hangs the tall frame from the collapsed frame's top edge.
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    EXPECT_EQ(panelFrame(), QRectF(1032, 47, 396, 500));
    // Showing again does not move it.
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    EXPECT_EQ(panelFrame(), QRectF(1032, 47, 396, 500));
    player->panel()->setGeometry(200, 300, 396, 500);
    player->dismiss();
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    EXPECT_EQ(panelFrame(), QRectF(200, 300, 396, 500));
    // A shorter screen clamps it into the inset area.
    player->dismiss();
    ASSERT_TRUE(player->show(notchAnchor, QRectF(0, 0, 1024, 600), true));
    // The remembered top of 300 would end at 800 on a 600 high screen, so it becomes 600 - 12 -
    // 500 = 88. The left edge stays, since 200 + 396 = 596 fits into 1024.
    EXPECT_EQ(panelFrame(), QRectF(200, 88, 396, 500));
}

// With 12 kept free on each side, 40 x 30 leaves 16 x 6. For 40 x 20 the height would be 20 - 24 =
// -4, so the smaller margin of 5 from the first placement is kept: 30 x 10.
TEST_F(DetachedMusicPanelControllerTest, TinyScreensGetTheSizeThatFits)
{
    const struct {
        QRectF visibleFrame;
        QRectF frame;
    } cases[] = {
        // resized's fixed margin leaves 16 x 6.
        {QRectF(0, 0, 40, 30), QRectF(12, 12, 16, 6)},
        // resized finds no room: the 30 x 10 placement stands.
        {QRectF(0, 0, 40, 20), QRectF(5, 5, 30, 10)},
    };
    for (const auto& c : cases) {
        // A new player for each screen, because the old one would come back at its remembered
        // frame.
        make(false);
        ASSERT_TRUE(player->show(std::nullopt, c.visibleFrame, true));
        EXPECT_EQ(panelFrame(), c.frame);
    }
}

TEST_F(DetachedMusicPanelControllerTest, ADisplayChangeKeepsTheTallSizeAndTopLeftClamped)
{
    player->presentation().setLyricsExpanded(true);
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    ASSERT_EQ(panelFrame(), QRectF(1032, 47, 396, 500));
    // Only the area of the panel's own screen changes; mainArea keeps its old size, so
    // reposition() has to use panelVisibleFrame to get the result below.
    panelArea = QRectF(0, 0, 1024, 400);
    player->reposition();
    // The left edge moves to 1024 - 12 - 396 = 616. The height of 500 does not fit and is cut to
    // 400 - 24 = 376, which leaves 12 as the only possible top.
    EXPECT_EQ(panelFrame(), QRectF(616, 12, 396, 376));
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(QRectF(616, 12, 396, 376)));
}

TEST_F(DetachedMusicPanelControllerTest, AUserDragEndsTheSlideAndIsWhereTheNextShowPlacesThePanel)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea));
    ASSERT_TRUE(player->frameAnimator().isAnimating());
    // A press on the panel's background starts the window manager's move.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), player->panel()->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(player->panel(), &press);
    // Stands for the window manager moving the window after the press. A move without the press
    // before it would not look like a drag.
    player->panel()->move(400, 500);
    QCoreApplication::processEvents();
    EXPECT_FALSE(player->frameAnimator().isAnimating());
    // The dragged position replaces the slide's target that was recorded at show(), and the size
    // stays the full 396 x 236.
    EXPECT_EQ(player->previousFrame(), std::optional<QRectF>(QRectF(400, 500, 396, 236)));
    player->dismiss();
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    EXPECT_EQ(panelFrame(), QRectF(400, 500, 396, 236));
}

TEST_F(DetachedMusicPanelControllerTest, AWindowCloseRequestOnlyHidesThePanel)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    // close() returns false because the panel refuses the close event. The controller hides it
    // through its own path instead, so unlike after shutdown() it can be shown again.
    EXPECT_FALSE(player->panel()->close());
    EXPECT_FALSE(player->isPresented());
    EXPECT_FALSE(player->panel()->isVisible());
    EXPECT_FALSE(player->isShutDown());
    EXPECT_TRUE(player->show(notchAnchor, screenArea, true));
}

TEST_F(DetachedMusicPanelControllerTest, ReturnToNotchAsksOnlyWhilePresentedAndHidesWhenTaken)
{
    // Nothing is presented yet, so the call fails without asking the notch; the counter tells this
    // apart from a refusal by the notch.
    EXPECT_FALSE(player->returnToNotch());
    EXPECT_EQ(returns, 0);
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    notchTakesItBack = false;
    EXPECT_FALSE(player->returnToNotch());
    EXPECT_EQ(returns, 1);
    EXPECT_TRUE(player->isPresented());
    allowed = false;
    // A closed gate also stops the request before it reaches the notch, so the counter stays at 1,
    // and the player stays up for the click below.
    EXPECT_FALSE(player->returnToNotch());
    EXPECT_EQ(returns, 1);
    allowed = true;
    notchTakesItBack = true;
    // The view's return button runs the same action.
    player->view()->returnButton()->click();
    EXPECT_EQ(returns, 2);
    EXPECT_FALSE(player->isPresented());
}

TEST_F(DetachedMusicPanelControllerTest, APermissionRequestOrPresentationModeHidesThePlayer)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    notifications.post(NotificationName::permissionFocusBegan);
    EXPECT_FALSE(player->isPresented());

    // The notice alone hides the player but does not close the gate. Only an open
    // PermissionFocusSession does that, as in the permissionRequest row, so showing again works
    // here.
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    privacy.setPresentationMode(true);
    EXPECT_FALSE(player->isPresented());
    EXPECT_FALSE(player->panel()->isVisible());
    // Presentation mode is a lasting state, so unlike after the notice above a new show() is
    // refused.
    EXPECT_FALSE(player->show(notchAnchor, screenArea, true));
}

TEST_F(DetachedMusicPanelControllerTest, LiveWhileShownAndExposedAndNeverAfterDismiss)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    // The expose event arrives through the event loop, and live depends on it, so events are
    // processed before the flag is read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(player->panel()->windowHandle()->isExposed());
    EXPECT_TRUE(player->presentation().live());
    EXPECT_TRUE(player->view()->contentLive());
    // A desktop change re-reads it; the gate failing makes it false.
    allowed = false;
    notifications.post(NotificationName::spaceTransition);
    // The panel is not dismissed here, only marked as not live: once the gate opens again, the
    // next notice makes it live without another show().
    EXPECT_FALSE(player->presentation().live());
    allowed = true;
    notifications.post(NotificationName::spaceTransition);
    EXPECT_TRUE(player->presentation().live());
    player->dismiss();
    EXPECT_FALSE(player->presentation().live());
}

// The presentation goes live as for any shown player, but the view keeps its content still, so the
// two flags have to be checked separately.
TEST_F(DetachedMusicPanelControllerTest, APreviewPlayerIsNeverLiveInside)
{
    make(true);
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(player->presentation().live());
    EXPECT_FALSE(player->view()->contentLive());
}

TEST_F(DetachedMusicPanelControllerTest, ThePaletteTintsTheWashAndAnUnchangedOneChangesNothing)
{
    DetachedMusicGlassSurface* surface = player->surface();
    EXPECT_EQ(surface->washTargetStart().alpha(), 0);
    EXPECT_EQ(surface->washTargetEnd().alpha(), 0);
    // The first colour tints the start of the wash and the second its end. The palette gives no
    // alpha; the surface adds 0.22 at the start and 0.10 at the end.
    const AlbumPalette palette{{0.8, 0.2, 0.1}, {0.1, 0.3, 0.9}};
    appearance.set({false, true, false, false}); // reduced motion: at once
    service.setPalette(palette);
    EXPECT_FALSE(surface->washFading());
    EXPECT_EQ(surface->washStart(), QColor::fromRgbF(0.8f, 0.2f, 0.1f, 0.22f));
    EXPECT_EQ(surface->washEnd(), QColor::fromRgbF(0.1f, 0.3f, 0.9f, 0.10f));
    // Motion is allowed again, so that a fade would really start if the surface took the same
    // palette for a new one.
    appearance.set({});
    // The surface itself leaves an unchanged palette alone: no fade starts.
    surface->update(palette);
    EXPECT_FALSE(surface->washFading());
    EXPECT_EQ(surface->washStart(), QColor::fromRgbF(0.8f, 0.2f, 0.1f, 0.22f));
    // A new palette fades; none fades to clear.
    service.setPalette(std::nullopt);
    // Only the target is clear at this point; the colours on screen are still on their way there,
    // which is why washTargetStart() is read and not washStart().
    EXPECT_TRUE(surface->washFading());
    EXPECT_EQ(surface->washTargetStart().alpha(), 0);
}

TEST_F(DetachedMusicPanelControllerTest, ReducedTransparencyHidesTheGlass)
{
    DetachedMusicGlassSurface* surface = player->surface();
    EXPECT_TRUE(surface->glassShown());
    EXPECT_EQ(surface->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.08f));
    appearance.set({false, false, true, false});
    EXPECT_FALSE(surface->glassShown());
    // Without the glass the background has to be fully opaque, where it was a black of only 8 %
    // before.
    EXPECT_EQ(surface->backgroundColor().alpha(), 255);
}

TEST_F(DetachedMusicPanelControllerTest, TheWindowIsCutToItsRoundedOutlineWithOrWithoutACompositor)
{
    const struct {
        const char* name;
        bool running;
        bool offersBlur;
        bool reduceTransparency;
        bool shaped;
        bool blur;
    } cases[] = {
        {"noCompositor", false, false, false, true, false},
        // A compositor casts its shadow from the shape: uncut, the square
        // window would show a square shadow around the rounded glass.
        {"compositorWithoutBlur", true, false, false, true, false},
        {"compositorWithBlur", true, true, false, true, true},
        {"blurButReducedTransparency", true, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        appearance.set({false, false, c.reduceTransparency, false});
        // Declared before the surface gets its address and destroyed at the end of each round, so
        // the player is reset at the bottom of the loop while this object still exists.
        MemoryWindowCompositing compositing;
        compositing.setRunning(c.running);
        compositing.offersBlur = c.offersBlur;
        make(false);
        // Set before show(), so that the shape and the blur are already written for the window
        // when it appears.
        player->surface()->setCompositing(&compositing);
        ASSERT_TRUE(player->show(std::nullopt, screenArea, true));
        // internalWinId() only reports an existing native window, where winId() would create one,
        // so the check below proves that show() made it.
        const WId id = player->panel()->internalWinId();
        ASSERT_NE(id, WId(0));
        const std::optional<QRegion> shape = compositing.shape(id);
        EXPECT_EQ(shape.has_value(), c.shaped);
        if (shape) {
            const double scale = player->panel()->devicePixelRatioF();
            // The region is in device pixels while the widget's size is logical, so the sample
            // points are scaled first.
            const QSize size = player->panel()->size() * scale;
            EXPECT_TRUE(shape->contains(QPoint(size.width() / 2, size.height() / 2)));
            EXPECT_TRUE(shape->contains(QPoint(size.width() / 2, 1)));
            // The corners are cut.
            EXPECT_FALSE(shape->contains(QPoint(1, 1)));
            EXPECT_FALSE(shape->contains(QPoint(size.width() - 2, size.height() - 2)));
        }
        // Blur needs all three: a running compositor, one that offers blur, and transparency that
        // is not reduced. The shape depends on none of them.
        EXPECT_EQ(compositing.blurBehind(id), c.blur);
        // A compositor starting later keeps the corners cut.
        compositing.setRunning(true);
        ASSERT_TRUE(compositing.shape(id).has_value());
        EXPECT_FALSE(compositing.shape(id)->contains(QPoint(1, 1)));
        player.reset();
    }
}

TEST(DetachedMusicGlassSurfaceShape, TheCutFollowsThePaintedCornersAtEveryPixelRatio)
{
    const QSize size(300, 120);
    for (const double ratio : {1.0, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(ratio);
        const QRegion cut = DetachedMusicGlassSurface::windowShape(size, ratio);
        // Rounded to whole pixels in the same way as the expected bounding box; at a ratio of 1.5
        // the 300 x 120 window is 450 x 180.
        const QSize device = (QSizeF(size) * ratio).toSize();
        EXPECT_EQ(cut.boundingRect(), QRect(QPoint(0, 0), device));
        // The glass is painted with the logical radius, which covers
        // radius * ratio device pixels: the arc crosses the corner's
        // diagonal at about 0.29 of that.
        const double arc = DetachedMusicGlassSurface::radius * ratio * (1 - std::sqrt(0.5));
        // The two samples lie a little to each side of the arc on the corner's diagonal, to leave
        // room for rounding. An arc value of 10.5 would give pixel 8, which must be cut, and pixel
        // 13, which must be kept.
        const int outside = int(arc) - 2;
        const int inside = int(arc) + 3;
        EXPECT_FALSE(cut.contains(QPoint(outside, outside)));
        // The last pixel has the index width - 1, so subtracting from there mirrors the sample
        // exactly into the opposite corner.
        EXPECT_FALSE(cut.contains(QPoint(device.width() - 1 - outside, device.height() - 1 - outside)));
        EXPECT_TRUE(cut.contains(QPoint(inside, inside)));
        EXPECT_TRUE(cut.contains(QPoint(device.width() - 1 - inside, device.height() - 1 - inside)));
        EXPECT_TRUE(cut.contains(QPoint(device.width() / 2, 0)));
    }
    // A ratio that cannot be used cuts at the logical size.
    EXPECT_EQ(DetachedMusicGlassSurface::windowShape(size, 0), DetachedMusicGlassSurface::windowShape(size, 1));
}

TEST_F(DetachedMusicPanelControllerTest, AResizeSendsTheWindowOnlyWhatChanged)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "compositor" : "noCompositor");
        MemoryWindowCompositing compositing;
        compositing.setRunning(running);
        compositing.offersBlur = true;
        make(false);
        player->surface()->setCompositing(&compositing);
        ASSERT_TRUE(player->show(std::nullopt, screenArea, true));
        const WId id = player->panel()->internalWinId();
        ASSERT_NE(id, WId(0));
        // Taken as a baseline, because the test is about writes after the show and not about how
        // many the show itself needs.
        const int afterShow = compositing.shapeWrites(id);
        // The shown window is cut, with a compositor or without.
        EXPECT_TRUE(compositing.shape(id).has_value());
        // Settings read again at the same size send nothing new.
        player->surface()->refreshAccessibility();
        EXPECT_EQ(compositing.shapeWrites(id), afterShow);
        // A new size re-cuts it once.
        player->panel()->resize(player->panel()->size() + QSize(0, 40));
        // Exactly one more write: none would leave the old outline on the taller window, and more
        // would be repeated work for the same size.
        EXPECT_EQ(compositing.shapeWrites(id), afterShow + 1);
        EXPECT_TRUE(compositing.shape(id).has_value());
        // Blur is offered in both rounds but granted only while the compositor runs.
        EXPECT_EQ(compositing.blurBehind(id), running);
        // Blur withdrawn by the settings is withdrawn once and stays off.
        appearance.set({false, false, true, false});
        EXPECT_FALSE(compositing.blurBehind(id));
        // Done before compositing goes out of scope, and before the settings are restored, so no
        // surface reacts to that last change.
        player.reset();
        appearance.set({false, false, false, false});
    }
}

TEST_F(DetachedMusicPanelControllerTest, ShutdownIsFinal)
{
    ASSERT_TRUE(player->show(notchAnchor, screenArea, true));
    player->shutdown();
    EXPECT_TRUE(player->isShutDown());
    EXPECT_FALSE(player->isPresented());
    EXPECT_FALSE(player->panel()->isVisible());
    // The surface is gone after shutdown, so callers have to expect null here, while panel() above
    // can still be asked.
    EXPECT_EQ(player->surface(), nullptr);
    // A second call has to be harmless, since the owner may already have shut the player down.
    player->shutdown();
    EXPECT_FALSE(player->show(notchAnchor, screenArea, true));
    player->toggleLyrics();
    // The toggle is ignored just as it is for a player that was never shown, so the shared
    // presentation state stays untouched.
    EXPECT_FALSE(player->presentation().lyricsExpanded());
}

} // namespace
