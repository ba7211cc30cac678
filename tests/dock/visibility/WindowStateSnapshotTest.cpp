/*
 * Feeds an in-memory desktop with windows and checks what is concluded about the space, full
 * screen and dock overlap. With a known display and desktop, DesktopSpaceState decides from the
 * active window alone and the snapshot takes over its answer. Without that, the snapshot falls
 * back to the window list and may ask the owner of a screen-sized window whether it is full
 * screen, a question that WindowAccess answers by process and frame. The desktop has to be opened
 * before it gives any answers; until then the readers return empty results.
 */
#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowAccess.h"
#include "dock/visibility/WindowStateSnapshot.h"
#include "platform/memory/MemoryDesktopState.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// The two screens lie side by side: the right one begins at x = 1440, where the left one ends, so
// a window that fills one does not touch the other.
const QRect leftScreen(0, 0, 1440, 900);
const QRect rightScreen(1440, 0, 1280, 800);
// Stands for our own process, whose windows must count neither as full screen nor as overlap.
constexpr qint64 self = 100;
constexpr qint64 front = 200;
constexpr qint64 other = 300;

// By default a visible, windowed window on desktop 1, so a case spells out only what differs.
DesktopWindow window(quint32 id, qint64 pid, const QRect& frame, bool fullscreen = false,
                     std::optional<quint32> desktop = 1u, bool hidden = false)
{
    // The struct takes hidden before desktop, the reverse of the parameters above.
    return DesktopWindow{id, pid, frame, fullscreen, hidden, desktop};
}

TEST(DesktopSpaceState, ReadsTheDesktopAndAFullScreenActiveWindowOnTheDisplay)
{
    struct Case {
        const char* name;
        // An empty rectangle stands for a display that is not known.
        QRect display;
        std::optional<quint64> desktop;
        std::optional<DesktopWindow> active;
        // No value means that nothing can be said about the space, which is different from a known
        // desktop without a full-screen window.
        std::optional<DesktopSpace> expected;
    };
    // Full screen counts only if the active window is on this display, is not minimised and is on
    // the current desktop. A window on all desktops or with no desktop given passes the last test.
    // Desktop 0 is a valid number and must not be taken for a missing one.
    const std::vector<Case> cases{
        {"unknown display", QRect(), 1, std::nullopt, std::nullopt},
        {"desktop unknown", leftScreen, std::nullopt, window(1, front, leftScreen, true), std::nullopt},
        {"no active window", leftScreen, 1, std::nullopt, DesktopSpace{1, false}},
        {"windowed", leftScreen, 1, window(1, front, QRect(10, 10, 500, 400)), DesktopSpace{1, false}},
        {"full screen here", leftScreen, 1, window(1, front, leftScreen, true), DesktopSpace{1, true}},
        {"full screen on the other display", leftScreen, 1, window(1, front, rightScreen, true), DesktopSpace{1, false}},
        {"full screen, seen from that display", rightScreen, 4, window(1, front, rightScreen, true, 4u),
         DesktopSpace{4, true}},
        {"full screen but minimised", leftScreen, 1, window(1, front, leftScreen, true, 1u, true), DesktopSpace{1, false}},
        {"full screen on another desktop", leftScreen, 1, window(1, front, leftScreen, true, 2u), DesktopSpace{1, false}},
        {"full screen and sticky", leftScreen, 1, window(1, front, leftScreen, true, DesktopState::allDesktops),
         DesktopSpace{1, true}},
        {"full screen, desktop not given", leftScreen, 0, window(1, front, leftScreen, true, std::nullopt),
         DesktopSpace{0, true}},
    };
    for (const Case& c : cases) {
        MemoryDesktopState desktop;
        desktop.open();
        desktop.setCurrentDesktop(c.desktop);
        desktop.setActiveWindow(c.active);
        EXPECT_EQ(DesktopSpaceState::read(c.display, desktop), c.expected) << c.name;
    }

    // Never opened: although a current desktop is set, the read has to come back empty.
    MemoryDesktopState closed;
    closed.setCurrentDesktop(1);
    EXPECT_EQ(DesktopSpaceState::read(leftScreen, closed), std::nullopt);
}

// Only the size is scaled by the pixel ratio. A 1440 × 900 screen at ratio 2 gives 2880 × 1800,
// with the top left corner left as it is.
TEST(DesktopSpaceState, DisplayFrameOfAScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect frame = DesktopSpaceState::displayFrame(screen);
    EXPECT_EQ(frame.topLeft(), screen->geometry().topLeft());
    EXPECT_EQ(frame.size(), (QSizeF(screen->geometry().size()) * screen->devicePixelRatio()).toSize());
    EXPECT_EQ(DesktopSpaceState::displayFrame(nullptr), QRect());
}

TEST(WindowStateSnapshot, ReadsFullScreenAndOverlap)
{
    // Covers x 400 to 1040 and y 820 to 900. The window at (300, 500) sized 600 × 400 reaches down
    // to y = 900 and so lies over it; the same window at y = 100 ends at 500 and is clear.
    const QRect dock(400, 820, 640, 80);
    struct Case {
        const char* name;
        std::optional<quint64> desktop;
        std::optional<DesktopWindow> active;
        QList<DesktopWindow> windows;
        // Restricts the overlap to one application. It does not restrict full screen, where a
        // window of any process but our own takes the screen.
        std::optional<qint64> frontPID;
        // False passes no display, which rules out a known space and leaves the decision to the
        // window list.
        bool displayKnown;
        bool detectOverlap;
        // The values are full screen, overlap, space id and whether the space is verified. An
        // empty pair of braces is the result when nothing was found.
        WindowStateSnapshot expected;
    };
    const DesktopWindow fullFront = window(1, front, leftScreen, true);
    const std::vector<Case> cases{
        {"Space known: its answer holds", 1, fullFront, {}, front, true, false, {true, false, 1, true}},
        {"Space known and a desktop, though a window list says full screen", 1, std::nullopt, {fullFront}, front,
         true, false, {false, false, 1, true}},
        // Without a Space the list also gives the overlap, asked for or not.
        {"no display: the window list decides", 1, std::nullopt, {fullFront}, front, false, false,
         {true, true, std::nullopt, false}},
        {"desktop unknown: the window list decides", std::nullopt, std::nullopt, {fullFront}, front, true, false,
         {true, true, std::nullopt, false}},
        {"our own full-screen window is ignored", 1, std::nullopt, {window(1, self, leftScreen, true)}, std::nullopt,
         false, false, {}},
        {"a full-screen window of another application takes the screen too", 1, std::nullopt,
         {window(1, other, leftScreen, true)}, front, false, false, {true, false, std::nullopt, false}},
        {"frontmost unknown: any other application counts", 1, std::nullopt, {window(1, other, leftScreen, true)},
         std::nullopt, false, false, {true, false, std::nullopt, false}},
        {"full screen on another screen", 1, std::nullopt, {window(1, front, rightScreen, true)}, front, false, false,
         {}},
        {"full screen on another desktop", 1, std::nullopt, {window(1, front, leftScreen, true, 2u)}, front, false,
         false, {}},
        {"a window over the dock", 1, std::nullopt, {window(1, front, QRect(300, 500, 600, 400))}, front, true, true,
         {false, true, 1, true}},
        {"overlap not asked for", 1, std::nullopt, {window(1, front, QRect(300, 500, 600, 400))}, front, true, false,
         {false, false, 1, true}},
        {"a window clear of the dock", 1, std::nullopt, {window(1, front, QRect(300, 100, 600, 400))}, front, true,
         true, {false, false, 1, true}},
        {"a minimised window over the dock", 1, std::nullopt,
         {window(1, front, QRect(300, 500, 600, 400), false, 1u, true)}, front, true, true, {false, false, 1, true}},
        {"our own window over the dock", 1, std::nullopt, {window(1, self, QRect(300, 500, 600, 400))}, std::nullopt,
         true, true, {false, false, 1, true}},
        {"another application's window over the dock", 1, std::nullopt, {window(1, other, QRect(300, 500, 600, 400))},
         front, true, true, {false, false, 1, true}},
        {"over the dock on another desktop", 1, std::nullopt, {window(1, front, QRect(300, 500, 600, 400), false, 3u)},
         front, true, true, {false, false, 1, true}},
    };
    for (const Case& c : cases) {
        MemoryDesktopState desktop;
        desktop.open();
        desktop.setCurrentDesktop(c.desktop);
        desktop.setActiveWindow(c.active);
        desktop.setWindows(c.windows);
        // The screen frame is passed in every case; only the display used for finding the space
        // can be missing.
        const std::optional<QRect> display = c.displayKnown ? std::optional(leftScreen) : std::nullopt;
        EXPECT_EQ(WindowStateSnapshot::read(leftScreen, dock, c.frontPID, display, c.detectOverlap, desktop, self),
                  c.expected)
            << c.name;
    }
}

// A window may fill the screen without being marked full screen. If its frame is within 2 px of
// the screen, its application is asked, and only a clear no prevents it from counting as full
// screen.
TEST(WindowStateSnapshot, WithoutASpaceAScreenSizedWindowIsAskedWhetherItIsFullScreen)
{
    const QRect dock(400, 820, 640, 80);
    struct Case {
        const char* name;
        DesktopWindow window;
        // Empty when the application gives no answer, which counts as full screen because the
        // frame already matches.
        std::optional<bool> answer; // what the window's application says
        bool expectedFullscreen;
        // Kept apart from the result, since a window can be rejected without the question being
        // asked at all.
        bool expectedAsked;
    };
    // The tolerance holds for position and size alike: a width of 1438 still matches 1440, but
    // 1437 does not. The last four windows have the right frame and are still passed over, because
    // of their owner, their minimised state or their desktop.
    const std::vector<Case> cases{
        {"exactly the screen, full screen", window(1, front, leftScreen), true, true, true},
        {"exactly the screen, not full screen", window(1, front, leftScreen), false, false, true},
        {"exactly the screen, no answer", window(1, front, leftScreen), std::nullopt, true, true},
        {"2 px narrower still matches", window(1, front, leftScreen.adjusted(0, 0, -2, 0)), std::nullopt, true, true},
        {"2 px off to the right still matches", window(1, front, leftScreen.translated(2, 0)), true, true, true},
        {"3 px narrower does not", window(1, front, leftScreen.adjusted(0, 0, -3, 0)), std::nullopt, false, false},
        {"3 px lower does not", window(1, front, leftScreen.translated(0, 3)), true, false, false},
        {"3 px taller does not", window(1, front, leftScreen.adjusted(0, 0, 0, 3)), true, false, false},
        {"our own screen-sized window", window(1, self, leftScreen), true, false, false},
        {"a window without owner", DesktopWindow{1, std::nullopt, leftScreen, true, false, 1u}, true, false, false},
        {"a minimised screen-sized window", window(1, front, leftScreen, true, 1u, true), true, false, false},
        {"another desktop's screen-sized window", window(1, front, leftScreen, true, 2u), true, false, false},
    };
    for (const Case& c : cases) {
        MemoryDesktopState desktop;
        desktop.open();
        desktop.setCurrentDesktop(1);
        desktop.setWindows({c.window});
        bool asked = false;
        // Stands in for the question to the application. It gets the window's owner and the frame
        // of the screen, not the slightly different frame of the window.
        const auto query = [&](qint64 pid, const QRect& target) {
            asked = true;
            EXPECT_EQ(pid, front) << c.name;
            EXPECT_EQ(target, leftScreen) << c.name;
            return c.answer;
        };
        // No display is passed, so the window list has to decide, and the query given here
        // replaces the default one.
        const WindowStateSnapshot snapshot =
            WindowStateSnapshot::read(leftScreen, dock, front, std::nullopt, false, desktop, self, query);
        EXPECT_EQ(snapshot.fullscreen, c.expectedFullscreen) << c.name;
        EXPECT_EQ(asked, c.expectedAsked) << c.name;
        // An answer from the application settles full screen only; the space stays unknown.
        EXPECT_FALSE(snapshot.spaceVerified) << c.name;
        EXPECT_EQ(snapshot.spaceID, std::nullopt) << c.name;
    }
}

// With the space known and overlap asked for, only windows of the front process count, whatever
// their place in the list. Our own window is left out even when we are the front process.
TEST(WindowStateSnapshot, OnlyTheFrontApplicationsWindowsOverlap)
{
    const QRect dock(400, 820, 640, 80);
    const QRect overDock(300, 500, 600, 400);
    struct Case {
        const char* name;
        QList<DesktopWindow> windows;
        // Without a front process nothing overlaps, whereas for full screen an unknown front
        // process lets other applications count.
        std::optional<qint64> frontPID;
        bool expectedOverlap;
    };
    const std::vector<Case> cases{
        {"front window over the dock", {window(1, front, overDock)}, front, true},
        {"front window beside the dock", {window(1, front, QRect(0, 0, 300, 300))}, front, false},
        {"other application over the dock", {window(1, other, overDock)}, front, false},
        {"own window over the dock, even as the front process", {window(1, self, overDock)}, self, false},
        {"front unknown", {window(1, front, overDock)}, std::nullopt, false},
        {"other below, front clear", {window(1, other, overDock), window(2, front, QRect(0, 0, 50, 50))}, front,
         false},
        {"other clear, front over", {window(1, other, QRect(0, 0, 50, 50)), window(2, front, overDock)}, front, true},
    };
    for (const Case& c : cases) {
        MemoryDesktopState desktop;
        desktop.open();
        desktop.setCurrentDesktop(1);
        desktop.setWindows(c.windows);
        EXPECT_EQ(WindowStateSnapshot::read(leftScreen, dock, c.frontPID, leftScreen, true, desktop, self).overlap,
                  c.expectedOverlap)
            << c.name;
    }
}

// Looks for the first window of the process whose frame is within 2 px of the target, and returns
// that window's own state.
TEST(WindowAccess, FullScreenStateOfTheWindowAtAFrame)
{
    struct Case {
        const char* name;
        QList<DesktopWindow> windows;
        qint64 pid;
        QRect target;
        // Empty means that no window matched, while false means that a matching window is not full
        // screen.
        std::optional<bool> expected;
    };
    // In the case with three windows, the first is too small and skipped, the second matches and
    // answers false, and the third, which is full screen, is no longer looked at.
    const std::vector<Case> cases{
        {"full-screen window at the frame", {window(1, front, leftScreen, true)}, front, leftScreen, true},
        {"windowed window at the frame", {window(1, front, leftScreen, false)}, front, leftScreen, false},
        {"2 px off in height", {window(1, front, leftScreen.adjusted(0, 0, 0, 2), true)}, front, leftScreen, true},
        {"3 px off in x", {window(1, front, leftScreen.translated(3, 0), true)}, front, leftScreen, std::nullopt},
        {"3 px off in width", {window(1, front, leftScreen.adjusted(0, 0, 3, 0), true)}, front, leftScreen,
         std::nullopt},
        {"another process's window", {window(1, other, leftScreen, true)}, front, leftScreen, std::nullopt},
        {"the first matching window answers",
         {window(1, front, QRect(0, 0, 10, 10), true), window(2, front, leftScreen, false),
          window(3, front, leftScreen, true)},
         front, leftScreen, false},
        {"no windows", {}, front, leftScreen, std::nullopt},
    };
    for (const Case& c : cases) {
        MemoryDesktopState desktop;
        desktop.open();
        desktop.setWindows(c.windows);
        EXPECT_EQ(WindowAccess::fullscreen(c.pid, c.target, desktop), c.expected) << c.name;
    }
    MemoryDesktopState closed;
    // This window would match on an open desktop, so the empty answer comes from the desktop being
    // closed.
    closed.setWindows({window(1, front, leftScreen, true)});
    EXPECT_EQ(WindowAccess::fullscreen(front, leftScreen, closed), std::nullopt);
}

TEST(WindowStateSnapshot, NeverFailsWithoutAWindowManager)
{
    MemoryDesktopState desktop;
    // Makes sure that the starting point holds, as the values set below would otherwise give a
    // full-screen result.
    ASSERT_FALSE(desktop.isOpen());
    desktop.setCurrentDesktop(1);
    desktop.setActiveWindow(window(1, front, leftScreen, true));
    desktop.setWindows({window(1, front, leftScreen, true)});
    // The dock lies inside the front window, so either full screen or overlap would show here if
    // the closed desktop were read after all.
    EXPECT_EQ(WindowStateSnapshot::read(leftScreen, QRect(0, 850, 100, 50), front, leftScreen, true, desktop),
              WindowStateSnapshot{});
}

TEST(WindowStateSnapshot, AKnownSpaceWithoutOverlapNeedsNoWindowList)
{
    MemoryDesktopState desktop;
    desktop.open();
    desktop.setCurrentDesktop(1);
    // Read as a difference, so that reads made while setting up do not count.
    const int before = desktop.readCount();
    // The result is not needed, only the number of reads it took. Overlap is not asked for, and
    // asking for it would call for the window list as well.
    WindowStateSnapshot::read(leftScreen, QRect(), front, leftScreen, false, desktop, self);
    // The desktop and the active window, nothing else.
    EXPECT_EQ(desktop.readCount() - before, 2);
}

} // namespace
