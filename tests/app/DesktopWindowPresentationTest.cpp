/*
 * Checks where a desktop window is placed and when a requested window is shown. The prepare tests
 * feed rectangles to allowedArea and placement, then run prepare on real widgets. The request
 * tests drive a presentation built by PresentationFixture: present starts a probe on a worker
 * thread, and its answer shows the window, counts a deferral, or does nothing when the request or
 * its screen has gone. While a request is pending, desktop and active-window events look again.
 * The presentation's callbacks point into the fixture, so a test creates the fixture first and the
 * presentation is destroyed before it.
 */
#include "app/DesktopWindowPresentation.h"
#include "platform/AppNotifications.h"
#include "platform/PermissionFocusSession.h"
#include "platform/PermissionSettingsHandoff.h"
#include "platform/memory/MemoryDesktopState.h"
#include "support/TestEnvironment.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QWidget>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>

using namespace pierlane;
using pierlane::testsupport::spinFor;
using pierlane::testsupport::waitUntil;

namespace {

// Full screen is off by default because several tests need only some new active window as an
// event. Tests about full screen pass the flag themselves.
DesktopWindow activeWindow(quint32 id, qint64 pid, const QRect& frame, bool fullscreen = false)
{
    return DesktopWindow{id, pid, frame, fullscreen, false, std::nullopt};
}

// ---- prepare ----

struct AreaCase {
    const char* name;
    QRect available;
    // The dock's frame, or none when there is no dock to keep clear of.
    std::optional<QRect> avoiding;
    QRect expected;
};

// Without a dock, 16 points come off each side: 1440 - 32 = 1408 and 900 - 32 = 868. A frame
// shortens the area only if it lies on this screen and its bottom is within 24 points of the
// screen's lower edge.
TEST(DesktopWindowPresentationPrepare, AllowedAreaKeepsClearOfTheDockAlongTheBottom)
{
    const QRect screen(0, 0, 1440, 900);
    // In the offset case the screen ends at 30 + 770 = 800, exactly where the dock ends. The
    // dock's top at 740 less the 16 point gap gives 724, and the area starts at 30 + 16 = 46, so
    // its height is 724 - 46 = 678.
    const std::vector<AreaCase> cases{
        {"no dock", screen, std::nullopt, QRect(16, 16, 1408, 868)},
        // Dock top at 820: the area ends 16 above it.
        {"dock on the bottom edge", screen, QRect(400, 820, 640, 80), QRect(16, 16, 1408, 788)},
        // Bottom 880 is within 24 of 900: still the dock.
        {"dock floating 20 above the edge", screen, QRect(400, 800, 640, 80), QRect(16, 16, 1408, 768)},
        // Bottom 870 is 30 above the edge: not the dock.
        {"frame higher up", screen, QRect(400, 790, 640, 80), QRect(16, 16, 1408, 868)},
        {"frame on another screen", screen, QRect(1500, 820, 640, 80), QRect(16, 16, 1408, 868)},
        // A very tall dock: the area keeps 100 points below its top.
        {"tall dock", screen, QRect(0, 60, 1440, 840), QRect(16, 16, 1408, 100)},
        // The available geometry of a second screen that lies to the right,
        // below a panel: the rule follows its own edges.
        {"offset screen", QRect(1440, 30, 1280, 770), QRect(1800, 740, 500, 60), QRect(1456, 46, 1248, 678)},
    };
    for (const AreaCase& c : cases)
        EXPECT_EQ(DesktopWindowPresentation::allowedArea(c.available, c.avoiding), c.expected) << c.name;
}

struct PlacementCase {
    const char* name;
    QRect frame;
    bool visible;
    // An empty value differs from a move to the same place: it says that the window must not be
    // touched at all.
    std::optional<QRect> expected; // none: left as it is
};

// Hidden windows are centred wherever they were: for 1040 by 760, x is 16 + (1408 - 1040) / 2 =
// 200 and y is 16 + (788 - 760) / 2 = 30. Visible ones move only as far as needed: a window 640
// high at y 500 would end at 1140, so it rises to 804 - 640 = 164. A side longer than the area is
// cut to the area's length first.
TEST(DesktopWindowPresentationPrepare, PlacesHiddenWindowsCentredAndVisibleOnesInside)
{
    // The area left by a dock whose top is at 820, the first dock case above. It ends at x 1424
    // and y 804.
    const QRect area(16, 16, 1408, 788);
    const std::vector<PlacementCase> cases{
        {"hidden: centred", QRect(0, 0, 1040, 760), false, QRect(200, 30, 1040, 760)},
        {"hidden elsewhere: centred", QRect(3000, -500, 620, 640), false, QRect(410, 90, 620, 640)},
        {"hidden, too big: shrunk to the area", QRect(0, 0, 2000, 1000), false, area},
        {"hidden, too wide only", QRect(0, 0, 1600, 400), false, QRect(16, 210, 1408, 400)},
        {"visible inside: untouched", QRect(100, 100, 620, 640), true, std::nullopt},
        {"visible on the area's edges: untouched", QRect(16, 16, 1408, 788), true, std::nullopt},
        {"visible over the dock: lifted", QRect(100, 500, 620, 640), true, QRect(100, 164, 620, 640)},
        {"visible off the left: pulled in", QRect(-300, 100, 620, 640), true, QRect(16, 100, 620, 640)},
        {"visible off the right and top", QRect(1200, -40, 620, 300), true, QRect(804, 16, 620, 300)},
        {"visible too tall: shrunk, top kept inside", QRect(300, 200, 620, 900), true, QRect(300, 16, 620, 788)},
    };
    for (const PlacementCase& c : cases)
        EXPECT_EQ(DesktopWindowPresentation::placement(c.frame, c.visible, area), c.expected) << c.name;
}

TEST(DesktopWindowPresentationPrepare, MovesRealWindows)
{
    const QRect available(0, 0, 1440, 900);
    const QRect dock(400, 820, 640, 80);

    // A hidden window is centred in the area above the dock.
    QWidget hidden;
    // Only the size is set here; the position checked below comes entirely from prepare.
    hidden.resize(1040, 760);
    DesktopWindowPresentation::prepare(&hidden, available, dock);
    EXPECT_FALSE(hidden.isVisible());
    EXPECT_EQ(hidden.frameGeometry(), QRect(200, 30, 1040, 760));

    // A visible window already inside keeps its place; one that reaches
    // into the dock is moved up.
    QWidget shown;
    shown.setGeometry(100, 100, 620, 640);
    shown.show();
    // Taken after show, so it includes whatever frame the platform puts around the window. The
    // checks below compare frames with frames.
    const QRect before = shown.frameGeometry();
    DesktopWindowPresentation::prepare(&shown, available, std::nullopt);
    EXPECT_EQ(shown.frameGeometry(), before);
    // Moves only the top edge, so the window now reaches past 820 and into the dock, while x stays
    // valid.
    shown.move(shown.x(), 500);
    DesktopWindowPresentation::prepare(&shown, available, dock);
    // QRect::bottom() is the last row inside the rectangle, one less than y plus height. Adding 1
    // gives the edge itself, which must be 804, and the size must survive the move.
    EXPECT_EQ(shown.frameGeometry().bottom() + 1, 820 - 16);
    EXPECT_EQ(shown.frameGeometry().size(), before.size());
}

// ---- requests ----

// Fake screens, pointer and probe. The probe runs on the presentation's
// worker thread: what it reads is locked, and it can be held at a gate.
class PresentationFixture {
public:
    // Both frames are the same rectangle, and no QScreen stands behind them. Tests tell screens
    // apart by these frames.
    static DesktopScreen screen(const QRect& frame) { return DesktopScreen{nullptr, frame, frame}; }

    // Two screens side by side: the first covers x 0 to 1439, the second x 1440 to 2719 and is 100
    // points shorter. The desktop starts at 1, and the tests switch to other numbers to cause a
    // change.
    PresentationFixture()
    {
        desktop.open();
        desktop.setCurrentDesktop(1);
        screens = {screen(QRect(0, 0, 1440, 900)), screen(QRect(1440, 0, 1280, 800))};
        main = screens.front();
    }

    // The lambdas read the fixture's members at each call, so a test can move the pointer or
    // remove a screen after the presentation has been made.
    DesktopPresentationEnvironment environment()
    {
        DesktopPresentationEnvironment environment;
        environment.desktop = &desktop;
        environment.notifications = &notifications;
        environment.permissionHandoff = &handoff;
        environment.screens = [this] { return screens; };
        environment.mainScreen = [this] { return main; };
        environment.pointer = [this] { return pointer; };
        environment.frontmostProcess = [this] { return frontPID; };
        environment.probe = [this](const DesktopProbe& probe) {
            // The gate comes before the lock. A held probe therefore doesn't block setFullscreen
            // or probesSeen, and it picks its answer when it is released, not when it started.
            if (gated)
                gate.acquire();
            bool answer = false;
            {
                QMutexLocker lock(&mutex);
                probes.push_back(probe);
                // Queued answers are used up first, in order; after that every probe gets the
                // lasting fullscreen value.
                if (!answers.empty()) {
                    answer = answers.front();
                    answers.pop_front();
                } else {
                    answer = fullscreen;
                }
            }
            // Counted only after the probe is recorded and its answer chosen, so a test that sees
            // the new count also finds the probe in probesSeen.
            ++probesDone;
            return answer;
        };
        return environment;
    }

    // Showing and deferring are only recorded here, so the tests can count them and check their
    // order. The returned object must not outlive the fixture.
    std::unique_ptr<DesktopWindowPresentation> make()
    {
        return std::make_unique<DesktopWindowPresentation>(
            [this](DesktopWindowTarget target, const DesktopScreen& on) { shown.push_back({target, on}); },
            [this] { ++deferrals; }, environment());
    }

    // Lets a held probe run, then lets its answer arrive.
    void release()
    {
        // The count is read before the gate opens; read afterwards, it might already include the
        // released probe, and the wait would never end well. The counter moves while the probe is
        // still returning, so the extra spin gives the answer time to reach the presentation. One
        // call lets one probe through.
        const int before = probesDone;
        gate.release();
        ASSERT_TRUE(waitUntil([&] { return probesDone > before; }));
        spinFor(100);
    }

    void setFullscreen(bool on)
    {
        QMutexLocker lock(&mutex);
        fullscreen = on;
    }
    void queueAnswers(std::initializer_list<bool> list)
    {
        QMutexLocker lock(&mutex);
        answers.insert(answers.end(), list);
    }
    // Returns a copy made under the lock, which stays valid while the worker adds more probes.
    std::vector<DesktopProbe> probesSeen()
    {
        QMutexLocker lock(&mutex);
        return probes;
    }

    AppNotifications notifications;
    MemoryDesktopState desktop;
    PermissionSettingsHandoff handoff;
    QList<DesktopScreen> screens;
    std::optional<DesktopScreen> main;
    // On the first screen, so tests that don't care about the pointer expect screens[0].
    QPoint pointer{700, 400};
    std::optional<qint64> frontPID = 4242;

    // Read by the worker as each probe begins. Turning it off doesn't free a probe already
    // waiting; that takes release.
    std::atomic<bool> gated = false;
    QSemaphore gate;
    std::atomic<int> probesDone = 0;

    std::vector<std::pair<DesktopWindowTarget, DesktopScreen>> shown;
    int deferrals = 0;

private:
    // Guards the three members below, which both the test and the worker thread use. They are
    // private so that tests reach them only through the locking methods.
    QMutex mutex;
    bool fullscreen = false;
    std::deque<bool> answers;
    std::vector<DesktopProbe> probes;
};

// The pointer at x 2000 lies on the second screen while the main screen is the first, so the
// result can't come from the main-screen fallback.
TEST(DesktopWindowPresentation, ShowsOnceOnTheScreenUnderThePointer)
{
    PresentationFixture f;
    f.pointer = QPoint(2000, 300);
    auto presentation = f.make();
    // Before any call the request has no target. Each accepted present raises the revision by one,
    // so the first makes it 1, and showing the window clears the target.
    EXPECT_EQ(presentation->request(), DesktopPresentationRequest{});

    presentation->present(DesktopWindowTarget::settings);
    EXPECT_EQ(presentation->request().revision, 1);
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::settings);
    EXPECT_EQ(f.shown[0].second, f.screens[1]);
    EXPECT_EQ(presentation->request().target, std::nullopt);
    EXPECT_EQ(f.deferrals, 0);

    // The probe was asked about that screen, with the frontmost process.
    const std::vector<DesktopProbe> probes = f.probesSeen();
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0].screen, f.screens[1].displayFrame);
    EXPECT_EQ(probes[0].display, f.screens[1].displayFrame);
    EXPECT_EQ(probes[0].frontPID, 4242);

    // Later events find nothing pending.
    f.desktop.setCurrentDesktop(2);
    f.desktop.setActiveWindow(activeWindow(7, 99, QRect(0, 0, 10, 10)));
    spinFor(200);
    EXPECT_EQ(f.shown.size(), 1u);
    // Still one probe: without a pending request, events don't even start a check.
    EXPECT_EQ(f.probesSeen().size(), 1u);
}

TEST(DesktopWindowPresentation, ANewerRequestReplacesThePendingOne)
{
    PresentationFixture f;
    auto presentation = f.make();
    presentation->present(DesktopWindowTarget::settings);
    presentation->present(DesktopWindowTarget::customizer);
    EXPECT_EQ(presentation->request().revision, 2);
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    // Time for the replaced request to show up wrongly; without it the count below could be read
    // too early.
    spinFor(100);
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::customizer);

    // The same with the first check still running when the second comes.
    f.shown.clear();
    f.gated = true;
    presentation->present(DesktopWindowTarget::customizer);
    presentation->present(DesktopWindowTarget::settings);
    // Both presents have started a probe that is held at the gate, so two releases are needed. The
    // answer to the older one must be dropped although it says the desktop is free.
    f.release();
    f.release();
    ASSERT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::settings);
}

TEST(DesktopWindowPresentation, WaitsThroughFullScreenAndShowsAfterADesktopChange)
{
    PresentationFixture f;
    // Set before the request, so its first probe already finds full screen.
    f.setFullscreen(true);
    auto presentation = f.make();
    presentation->present(DesktopWindowTarget::settings);
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 1; }));
    spinFor(100);
    EXPECT_TRUE(f.shown.empty());
    // A deferral keeps the target: the request stays pending until it is shown, replaced or
    // discarded.
    EXPECT_EQ(presentation->request().target, DesktopWindowTarget::settings);

    // Another application in front, still full screen: told again, still
    // waiting.
    f.desktop.setActiveWindow(activeWindow(9, 77, QRect(0, 0, 1440, 900), true));
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 2; }));
    EXPECT_TRUE(f.shown.empty());

    // Back on an ordinary desktop: the change shows the window.
    f.setFullscreen(false);
    f.desktop.setCurrentDesktop(3);
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::settings);
    EXPECT_EQ(f.shown[0].second, f.screens[0]);
    EXPECT_EQ(presentation->request().target, std::nullopt);
}

// One look after a transition can come too early, while the full-screen space is still on display.
// The queue holds three yes answers, for the request, the activation and the first look; the
// fourth probe falls back to false and shows the window without any further event.
TEST(DesktopWindowPresentation, TheSecondLookAfterATransitionShowsTheWindow)
{
    PresentationFixture f;
    // Full screen at the request, at the activation and still at the first
    // look after the transition; the desktop shows only by the second look.
    f.queueAnswers({true, true, true});
    auto presentation = f.make();
    presentation->present(DesktopWindowTarget::customizer);
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 1; }));
    f.desktop.setActiveWindow(activeWindow(9, 77, QRect(0, 0, 1440, 900), true));
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 2; }));

    // The active window leaving full screen is a transition.
    f.desktop.setActiveWindow(activeWindow(9, 77, QRect(0, 0, 1440, 900), false));
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 3; }));
    EXPECT_TRUE(f.shown.empty());
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::customizer);
    EXPECT_EQ(f.deferrals, 3);
    // Request, activation, the transition's first look, its second look.
    EXPECT_EQ(f.probesSeen().size(), 4u);
}

TEST(DesktopWindowPresentation, APermissionTripDiscardsTheRequest)
{
    PresentationFixture f;
    auto presentation = f.make();

    // A permission request begins while the check runs: nothing shows.
    f.gated = true;
    presentation->present(DesktopWindowTarget::settings);
    {
        PermissionFocusSession session(f.handoff, f.notifications);
        // present made the revision 1 and the start of the session made it 2 while clearing the
        // target. The revision stays 2 below, which proves that the ignored calls changed nothing.
        EXPECT_EQ(presentation->request(), (DesktopPresentationRequest{std::nullopt, 2}));
        // The held probe answers that the desktop is free, which would normally show the window;
        // the request it belonged to no longer exists.
        f.release();
        EXPECT_TRUE(f.shown.empty());
        EXPECT_EQ(f.deferrals, 0);

        // Asking during the trip is ignored.
        presentation->present(DesktopWindowTarget::customizer);
        EXPECT_EQ(presentation->request(), (DesktopPresentationRequest{std::nullopt, 2}));
    }
    f.gated = false;

    // So is asking while the settings hand-off is under way.
    f.handoff.setPhase(PermissionSettingsHandoff::Phase::inSettings);
    presentation->present(DesktopWindowTarget::customizer);
    f.handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    EXPECT_EQ(presentation->request().revision, 2);
    spinFor(100);
    EXPECT_TRUE(f.shown.empty());

    // Back from the trip, a request works again.
    presentation->present(DesktopWindowTarget::customizer);
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    EXPECT_EQ(f.shown[0].first, DesktopWindowTarget::customizer);
}

TEST(DesktopWindowPresentation, AHandOffThatBeginsDuringAWaitDiscardsTheRequestAtTheNextCheck)
{
    PresentationFixture f;
    f.setFullscreen(true);
    auto presentation = f.make();
    presentation->present(DesktopWindowTarget::settings);
    ASSERT_TRUE(waitUntil([&] { return f.deferrals == 1; }));

    f.handoff.setPhase(PermissionSettingsHandoff::Phase::opening);
    f.setFullscreen(false);
    f.desktop.setCurrentDesktop(5);
    f.handoff.setPhase(PermissionSettingsHandoff::Phase::idle);
    // Nothing waits between the desktop change and this check, so the request must have been
    // dropped at once. Returning to idle doesn't bring it back.
    EXPECT_EQ(presentation->request(), (DesktopPresentationRequest{std::nullopt, 2}));
    // The longest wait in these tests, to give a delayed second look the chance to show the window
    // wrongly.
    spinFor(800);
    EXPECT_TRUE(f.shown.empty());
}

// A screen's far edges are outside it: (1440, 799) is the first column and last row of the second
// screen, while (1500, 850) is below its 800 rows and falls back to the main screen. With an empty
// screen list even a known main screen isn't used.
TEST(DesktopWindowPresentation, ChoosesTheScreenUnderThePointerElseTheMainScreen)
{
    struct Case {
        const char* name;
        QPoint pointer;
        int mainIndex;
        int expected; // -1: nothing is shown
        bool noScreens = false;
    };
    const std::vector<Case> cases{
        {"on the first screen", QPoint(10, 10), 1, 0},
        {"on the second screen", QPoint(1440, 799), 0, 1},
        {"outside every screen", QPoint(5000, 5000), 1, 1},
        {"below the second screen", QPoint(1500, 850), 0, 0},
        {"no main screen and outside", QPoint(-10, -10), -1, -1},
        {"no screens", QPoint(10, 10), 0, -1, true},
    };
    for (const Case& c : cases) {
        PresentationFixture f;
        f.pointer = c.pointer;
        f.main = c.mainIndex >= 0 ? std::optional(f.screens[c.mainIndex]) : std::nullopt;
        // Copied before the list may be cleared, so the expected screen can still be looked up by
        // its index.
        const QList<DesktopScreen> screens = f.screens;
        if (c.noScreens)
            f.screens.clear();
        auto presentation = f.make();
        presentation->present(DesktopWindowTarget::settings);
        if (c.expected < 0) {
            spinFor(100);
            EXPECT_TRUE(f.shown.empty()) << c.name;
            // Without a screen there is nothing to ask about: no probe runs, and the request stays
            // pending.
            EXPECT_TRUE(f.probesSeen().empty()) << c.name;
            EXPECT_EQ(presentation->request().target, DesktopWindowTarget::settings) << c.name;
            continue;
        }
        ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); })) << c.name;
        EXPECT_EQ(f.shown[0].second, screens[c.expected]) << c.name;
    }
}

TEST(DesktopWindowPresentation, AScreenRemovedBeforeTheProbeReturnsShowsNothing)
{
    PresentationFixture f;
    f.pointer = QPoint(2000, 300);
    f.gated = true;
    auto presentation = f.make();
    presentation->present(DesktopWindowTarget::settings);
    // Removed while the probe for it is held. The answer then names a screen that is no longer
    // connected, which must count neither as shown nor as deferred.
    f.screens.removeAt(1);
    f.release();
    EXPECT_TRUE(f.shown.empty());
    EXPECT_EQ(f.deferrals, 0);

    // The request still waits; the next event finds the remaining screen.
    EXPECT_EQ(presentation->request().target, DesktopWindowTarget::settings);
    f.gated = false;
    f.desktop.setActiveWindow(activeWindow(3, 1, QRect(0, 0, 100, 100)));
    ASSERT_TRUE(waitUntil([&] { return !f.shown.empty(); }));
    // The pointer is still at x 2000, now outside the remaining screen, so the main screen is
    // chosen.
    EXPECT_EQ(f.shown[0].second, f.screens[0]);
}

// Full screen counts only on the screen that was asked about: a full-screen window on the right
// leaves the left one free. The probe is called directly here, without a presentation or a worker
// thread.
TEST(DesktopWindowPresentation, TheLiveProbeReadsTheDesktop)
{
    MemoryDesktopState desktop;
    desktop.open();
    desktop.setCurrentDesktop(0);
    const DesktopPresentationEnvironment live = DesktopWindowPresentation::systemEnvironment(desktop);
    const QRect left(0, 0, 1440, 900);
    const QRect right(1440, 0, 1280, 800);

    struct Case {
        const char* name;
        std::optional<DesktopWindow> active;
        QRect screen;
        bool expected;
    };
    const std::vector<Case> cases{
        {"no active window", std::nullopt, left, false},
        {"windowed", activeWindow(1, 10, QRect(20, 20, 600, 400)), left, false},
        {"full screen here", activeWindow(1, 10, left, true), left, true},
        {"full screen on the other screen", activeWindow(1, 10, right, true), left, false},
        {"full screen there", activeWindow(1, 10, right, true), right, true},
    };
    for (const Case& c : cases) {
        desktop.setActiveWindow(c.active);
        EXPECT_EQ(live.probe(DesktopProbe{c.screen, 10, c.screen}), c.expected) << c.name;
    }
    desktop.setActiveWindow(activeWindow(1, 10, QRect(20, 20, 600, 400), false));
    // The frontmost process is the process id of the active window, here 10, even when that window
    // isn't full screen.
    EXPECT_EQ(live.frontmostProcess(), 10);
}

} // namespace
