// Runs against a real X server: Xvfb with openbox, started by the test. A
// bare X client of the test's own makes the windows and asks openbox to
// activate them and to put them in full screen; the desktop is switched with
// xdotool.
#include "platform/linux/X11DesktopState.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

const QRect rootFrame(0, 0, 1024, 768);

TEST(X11DesktopState, FollowsTheDesktopTheActiveWindowAndItsFullScreenState)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    X11DesktopState state(server.display());
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.currentDesktop(), std::nullopt);
    ASSERT_TRUE(state.open());
    ASSERT_TRUE(state.open());
    EXPECT_TRUE(state.isOpen());
    // openbox publishes its desktops once it has started; that first
    // publication may reach the backend after it opened.
    ASSERT_TRUE(waitUntil([&] { return state.currentDesktop() == 0u; }, 15000));
    pierlane::testsupport::spinFor(200);

    int desktopChanges = 0;
    int activeChanges = 0;
    int stateChanges = 0;
    QObject::connect(&state, &DesktopState::currentDesktopChanged, [&] { ++desktopChanges; });
    QObject::connect(&state, &DesktopState::activeWindowChanged, [&] { ++activeChanges; });
    QObject::connect(&state, &DesktopState::activeWindowStateChanged, [&] { ++stateChanges; });

    X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    const auto pid = quint32(QCoreApplication::applicationPid());
    const xcb_window_t first = client.createWindow(QRect(100, 80, 400, 300), pid, "first");
    client.activate(first);
    ASSERT_TRUE(client.waitUntilHandled([&] {
        const std::optional<DesktopWindow> active = state.activeWindow();
        return active && active->id == first && activeChanges > 0;
    }));
    std::optional<DesktopWindow> active = state.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_EQ(active->pid, qint64(pid));
    EXPECT_FALSE(active->fullscreen);
    EXPECT_FALSE(active->hidden);
    EXPECT_EQ(active->desktop, 0u);
    EXPECT_TRUE(active->isOnDesktop(0));
    // The frame holds the 400 by 300 client area and openbox's decorations.
    EXPECT_GE(active->frame.width(), 400);
    EXPECT_GT(active->frame.height(), 300);
    EXPECT_TRUE(rootFrame.contains(active->frame)) << active->frame.x() << "," << active->frame.y();

    // The window list has it, with the same facts.
    const QList<DesktopWindow> windows = state.windows();
    ASSERT_FALSE(windows.isEmpty());
    EXPECT_EQ(windows.last(), *active);

    // Full screen: the same window, a new state, the whole screen.
    const int activeBefore = activeChanges;
    client.setFullscreen(first, true);
    // openbox announces the state before it has resized the window.
    ASSERT_TRUE(client.waitUntilHandled([&] {
        const std::optional<DesktopWindow> now = state.activeWindow();
        return stateChanges == 1 && now && now->frame == rootFrame;
    }));
    active = state.activeWindow();
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->fullscreen);
    EXPECT_EQ(active->frame, rootFrame);
    EXPECT_EQ(activeChanges, activeBefore);

    // The readers work from another thread while events come in.
    std::future<std::optional<DesktopWindow>> elsewhere =
        std::async(std::launch::async, [&state] { return state.activeWindow(); });
    ASSERT_TRUE(waitUntil([&] { return elsewhere.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    const std::optional<DesktopWindow> read = elsewhere.get();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->id, first);
    EXPECT_TRUE(read->fullscreen);

    client.setFullscreen(first, false);
    ASSERT_TRUE(client.waitUntilHandled([&] { return stateChanges == 2; }));
    EXPECT_FALSE(state.activeWindow()->fullscreen);

    // Another window becomes active: an active-window change, not a state
    // change, even though it is not full screen either.
    const xcb_window_t second = client.createWindow(QRect(200, 200, 300, 200), pid, "second");
    client.activate(second);
    ASSERT_TRUE(client.waitUntilHandled([&] {
        const std::optional<DesktopWindow> now = state.activeWindow();
        return now && now->id == second && activeChanges > activeBefore;
    }));
    EXPECT_EQ(stateChanges, 2);
    ASSERT_TRUE(waitUntil([&] { return state.windows().size() == 2; }));
    EXPECT_EQ(state.windows().last().id, second);

    // The state of a window that is not active is no state change (should
    // openbox activate it, that is an active-window change).
    client.setFullscreen(first, true);
    ASSERT_TRUE(client.waitUntilHandled([&] {
        const QList<DesktopWindow> now = state.windows();
        return !now.isEmpty() && std::any_of(now.begin(), now.end(), [&](const DesktopWindow& window) {
            return window.id == first && window.fullscreen;
        });
    }));
    pierlane::testsupport::spinFor(100);
    EXPECT_EQ(stateChanges, 2);

    // A desktop switch.
    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(waitUntil([&] { return desktopChanges == 1 && state.currentDesktop() == 1u; }));
    for (const DesktopWindow& window : state.windows()) {
        EXPECT_EQ(window.desktop, 0u);
        EXPECT_FALSE(window.isOnDesktop(1));
    }
    // Rewriting the desktop it already shows is no change.
    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(server.setDesktop(0));
    ASSERT_TRUE(waitUntil([&] { return desktopChanges == 2 && state.currentDesktop() == 0u; }));

    // Closed: the readers answer nothing and no signal comes.
    state.close();
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.currentDesktop(), std::nullopt);
    EXPECT_EQ(state.activeWindow(), std::nullopt);
    EXPECT_TRUE(state.windows().isEmpty());
    ASSERT_TRUE(server.setDesktop(2));
    pierlane::testsupport::spinFor(200);
    EXPECT_EQ(desktopChanges, 2);

    // Reopened, it follows again.
    ASSERT_TRUE(state.open());
    EXPECT_EQ(state.currentDesktop(), 2u);
    ASSERT_TRUE(server.setDesktop(3));
    ASSERT_TRUE(waitUntil([&] { return desktopChanges == 3; }));
}

// The root's desktop and active window as another client sets them, with no
// window manager in between: each read must answer the server's value at
// once, however it was last read or announced.
TEST(X11DesktopState, EveryReadAnswersWhatAnotherClientJustSet)
{
    XServer server(XServer::WindowManager::none);
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11TestClient writer(server.display());
    ASSERT_TRUE(writer.ready());
    writer.writeCurrentDesktop(3);

    X11DesktopState state(server.display());
    ASSERT_TRUE(state.open());
    int desktopChanges = 0;
    int activeChanges = 0;
    QObject::connect(&state, &DesktopState::currentDesktopChanged, [&] { ++desktopChanges; });
    QObject::connect(&state, &DesktopState::activeWindowChanged, [&] { ++activeChanges; });
    EXPECT_EQ(state.currentDesktop(), 3u);
    EXPECT_EQ(state.currentDesktop(), 3u);

    // No event is handled between a change and the read that follows it.
    for (const uint32_t desktop : {5u, 0u, 7u, 7u, 2u}) {
        writer.writeCurrentDesktop(desktop);
        EXPECT_EQ(state.currentDesktop(), quint64(desktop));
        EXPECT_EQ(state.currentDesktop(), quint64(desktop)) << "read twice";
    }
    writer.writeCurrentDesktop(std::nullopt);
    EXPECT_EQ(state.currentDesktop(), std::nullopt);
    writer.writeCurrentDesktop(4);
    EXPECT_EQ(state.currentDesktop(), 4u);

    const auto pid = quint32(QCoreApplication::applicationPid());
    const xcb_window_t first = writer.createWindow(QRect(10, 10, 100, 80), pid, "first");
    const xcb_window_t second = writer.createWindow(QRect(40, 40, 100, 80), pid, "second");
    writer.sync();
    for (const xcb_window_t window : {first, second, first}) {
        writer.writeActiveWindow(window);
        const std::optional<DesktopWindow> active = state.activeWindow();
        ASSERT_TRUE(active);
        EXPECT_EQ(active->id, window);
    }

    // The readers took the change events first: they are still announced.
    EXPECT_TRUE(waitUntil([&] { return desktopChanges > 0 && activeChanges > 0; }));
    pierlane::testsupport::spinFor(100);
    EXPECT_EQ(state.currentDesktop(), 4u);
    const int desktopsSeen = desktopChanges;
    writer.writeCurrentDesktop(6);
    EXPECT_TRUE(waitUntil([&] { return desktopChanges == desktopsSeen + 1; }));
    EXPECT_EQ(state.currentDesktop(), 6u);
}

TEST(X11DesktopState, OpenFailsWithoutAServer)
{
    X11DesktopState state(QStringLiteral(":9999"));
    EXPECT_FALSE(state.open());
    EXPECT_FALSE(state.isOpen());
    EXPECT_EQ(state.activeWindow(), std::nullopt);
}

} // namespace
