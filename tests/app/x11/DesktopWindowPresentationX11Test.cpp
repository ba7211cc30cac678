// The desktop presentation against a real window manager: Xvfb with openbox,
// a bare X client's window put in and out of full screen, desktops switched
// with xdotool. Screens and pointer are given (the test's own application is
// on the offscreen platform); the desktop and the probe are the live ones.
#include "app/DesktopWindowPresentation.h"
#include "dock/visibility/DesktopSpaceState.h"
#include "dock/visibility/WindowStateSnapshot.h"
#include "platform/linux/X11DesktopState.h"
#include "platform/x11/X11TestClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11TestClient;
using pierlane::testsupport::XServer;

namespace {

TEST(DesktopWindowPresentationX11, WaitsForTheDesktopBehindAFullScreenWindow)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";

    X11DesktopState desktop(server.display());
    ASSERT_TRUE(desktop.open());
    ASSERT_TRUE(waitUntil([&] { return desktop.currentDesktop() == 0u; }, 15000));

    const QRect root(0, 0, 1024, 768);
    constexpr quint32 otherPid = 424242;
    X11TestClient client(server.display());
    ASSERT_TRUE(client.ready());
    const xcb_window_t window = client.createWindow(QRect(50, 50, 500, 400), otherPid, "player");
    client.activate(window);
    client.setFullscreen(window, true);
    ASSERT_TRUE(client.waitUntilHandled([&] {
        const std::optional<DesktopWindow> active = desktop.activeWindow();
        return active && active->id == window && active->fullscreen;
    }));

    // The probes on their own.
    EXPECT_EQ(DesktopSpaceState::read(root, desktop), (DesktopSpace{0, true}));
    EXPECT_EQ(WindowStateSnapshot::read(root, QRect(), otherPid, std::nullopt, false, desktop),
              (WindowStateSnapshot{true, false, std::nullopt, false}));

    std::vector<DesktopWindowTarget> shown;
    int deferrals = 0;
    DesktopPresentationEnvironment environment;
    environment.desktop = &desktop;
    const DesktopScreen screen{nullptr, root, root};
    environment.screens = [&] { return QList<DesktopScreen>{screen}; };
    environment.mainScreen = [&] { return screen; };
    environment.pointer = [] { return QPoint(10, 10); };
    DesktopWindowPresentation presentation(
        [&](DesktopWindowTarget target, const DesktopScreen&) { shown.push_back(target); }, [&] { ++deferrals; },
        environment);

    presentation.present(DesktopWindowTarget::settings);
    ASSERT_TRUE(waitUntil([&] { return deferrals == 1; }));
    EXPECT_TRUE(shown.empty());

    // Leaving full screen is the way back to the desktop.
    client.setFullscreen(window, false);
    ASSERT_TRUE(client.waitUntilHandled([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, std::vector<DesktopWindowTarget>{DesktopWindowTarget::settings});

    // Full screen again; switching to another desktop shows the customizer.
    client.setFullscreen(window, true);
    ASSERT_TRUE(client.waitUntilHandled([&] { return desktop.activeWindow() && desktop.activeWindow()->fullscreen; }));
    presentation.present(DesktopWindowTarget::customizer);
    ASSERT_TRUE(waitUntil([&] { return deferrals >= 2; }));
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_TRUE(server.setDesktop(1));
    ASSERT_TRUE(waitUntil([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.back(), DesktopWindowTarget::customizer);
    EXPECT_EQ(DesktopSpaceState::read(root, desktop), (DesktopSpace{1, false}));
}

} // namespace
