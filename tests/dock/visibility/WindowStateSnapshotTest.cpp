#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowStateSnapshot.h"
#include "platform/memory/MemoryDesktopState.h"

#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

using namespace pierlane;

namespace {

const QRect leftScreen(0, 0, 1440, 900);
const QRect rightScreen(1440, 0, 1280, 800);
constexpr qint64 self = 100;
constexpr qint64 front = 200;
constexpr qint64 other = 300;

DesktopWindow window(quint32 id, qint64 pid, const QRect& frame, bool fullscreen = false,
                     std::optional<quint32> desktop = 1u, bool hidden = false)
{
    return DesktopWindow{id, pid, frame, fullscreen, hidden, desktop};
}

TEST(DesktopSpaceState, ReadsTheDesktopAndAFullScreenActiveWindowOnTheDisplay)
{
    struct Case {
        const char* name;
        QRect display;
        std::optional<quint64> desktop;
        std::optional<DesktopWindow> active;
        std::optional<DesktopSpace> expected;
    };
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

    MemoryDesktopState closed;
    closed.setCurrentDesktop(1);
    EXPECT_EQ(DesktopSpaceState::read(leftScreen, closed), std::nullopt);
}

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
    const QRect dock(400, 820, 640, 80);
    struct Case {
        const char* name;
        std::optional<quint64> desktop;
        std::optional<DesktopWindow> active;
        QList<DesktopWindow> windows;
        std::optional<qint64> frontPID;
        bool displayKnown;
        bool detectOverlap;
        WindowStateSnapshot expected;
    };
    const DesktopWindow fullFront = window(1, front, leftScreen, true);
    const std::vector<Case> cases{
        {"Space known: its answer holds", 1, fullFront, {}, front, true, false, {true, false, 1, true}},
        {"Space known and a desktop, though a window list says full screen", 1, std::nullopt, {fullFront}, front,
         true, false, {false, false, 1, true}},
        {"no display: the window list decides", 1, std::nullopt, {fullFront}, front, false, false,
         {true, false, std::nullopt, false}},
        {"desktop unknown: the window list decides", std::nullopt, std::nullopt, {fullFront}, front, true, false,
         {true, false, std::nullopt, false}},
        {"our own full-screen window is ignored", 1, std::nullopt, {window(1, self, leftScreen, true)}, std::nullopt,
         false, false, {}},
        {"a full-screen window of another application", 1, std::nullopt, {window(1, other, leftScreen, true)}, front,
         false, false, {}},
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
        const std::optional<QRect> display = c.displayKnown ? std::optional(leftScreen) : std::nullopt;
        EXPECT_EQ(WindowStateSnapshot::read(leftScreen, dock, c.frontPID, display, c.detectOverlap, desktop, self),
                  c.expected)
            << c.name;
    }
}

TEST(WindowStateSnapshot, NeverFailsWithoutAWindowManager)
{
    MemoryDesktopState desktop;
    ASSERT_FALSE(desktop.isOpen());
    desktop.setCurrentDesktop(1);
    desktop.setActiveWindow(window(1, front, leftScreen, true));
    desktop.setWindows({window(1, front, leftScreen, true)});
    EXPECT_EQ(WindowStateSnapshot::read(leftScreen, QRect(0, 850, 100, 50), front, leftScreen, true, desktop),
              WindowStateSnapshot{});
}

TEST(WindowStateSnapshot, AKnownSpaceWithoutOverlapNeedsNoWindowList)
{
    MemoryDesktopState desktop;
    desktop.open();
    desktop.setCurrentDesktop(1);
    const int before = desktop.readCount();
    WindowStateSnapshot::read(leftScreen, QRect(), front, leftScreen, false, desktop, self);
    // The desktop and the active window, nothing else.
    EXPECT_EQ(desktop.readCount() - before, 2);
}

} // namespace
