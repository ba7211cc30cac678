// The dock surface against a real X server (Xvfb with openbox, started by the
// test): the panel's native window is a real 32-bit window of the test's own,
// and the surface's window requests (shape, blur) go to it through the X11
// backend. Xvfb runs no compositor until the test plays one. A compositor's
// coming and going reaches the surface as the backend's notice on the event
// loop: the tests wait for its effect (the wait only bounds a hang).

#include "dock/view/DockSurfaceView.h"
#include "platform/AppNotifications.h"
#include "platform/linux/X11WindowCompositing.h"
#include "platform/x11/X11CompositorClient.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <QHash>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11CompositorClient;
using pierlane::testsupport::XServer;

namespace {

// Sends the requests about the test's (offscreen) panel to a real X window;
// the display's compositor notices come through as they are.
class RedirectedCompositing : public WindowCompositing {
public:
    RedirectedCompositing(X11WindowCompositing& real, WId panel, WId window)
        : m_real(real)
    {
        m_windows.insert(panel, window);
        connect(&real, &WindowCompositing::compositorRunningChanged, this,
                &WindowCompositing::compositorRunningChanged);
    }

    bool compositorRunning() override { return m_real.compositorRunning(); }
    bool hasAlphaVisual(WId window) override { return m_real.hasAlphaVisual(map(window)); }
    bool blurOffered() override { return m_real.blurOffered(); }
    void setBlurBehind(WId window, bool enabled) override { m_real.setBlurBehind(map(window), enabled); }
    bool blurBehind(WId window) override { return m_real.blurBehind(map(window)); }
    void setShape(WId window, const std::optional<QRegion>& region) override { m_real.setShape(map(window), region); }
    std::optional<QRegion> shape(WId window) override { return m_real.shape(map(window)); }

private:
    WId map(WId window) const { return m_windows.value(window, window); }

    X11WindowCompositing& m_real;
    QHash<WId, WId> m_windows;
};

// The server's view of a solid panel: cut to `rounded`, no blur asked for.
void expectSolidAndRound(const DockSurfaceView& surface, X11WindowCompositing& x11, xcb_window_t window,
                         const QRegion& rounded)
{
    EXPECT_EQ(surface.provider(), DockSurfaceView::Provider::solid);
    const std::optional<QRegion> shape = x11.shape(window);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(shape->xored(rounded).isEmpty());
    EXPECT_FALSE(x11.blurBehind(window));
}

// The server's view of a frosted panel: still cut to `rounded`, which the
// compositor casts its shadow from, and blur asked for.
void expectFrostedWithBlur(const DockSurfaceView& surface, X11WindowCompositing& x11, xcb_window_t window,
                           const QRegion& rounded)
{
    EXPECT_EQ(surface.provider(), DockSurfaceView::Provider::frosted);
    const std::optional<QRegion> shape = x11.shape(window);
    ASSERT_TRUE(shape.has_value());
    EXPECT_TRUE(shape->xored(rounded).isEmpty());
    EXPECT_TRUE(x11.blurBehind(window));
}

TEST(DockSurfaceX11, ShapesThePanelWithoutACompositorAndAsksForBlurWithOne)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing x11(server.display());
    ASSERT_TRUE(x11.connected());
    const xcb_window_t window = client.window(32);

    AppNotifications notifications;
    QWidget panel;
    panel.resize(300, 60);
    panel.winId();
    RedirectedCompositing compositing(x11, panel.internalWinId(), window);
    auto* surface = new DockSurfaceView(notifications, new QWidget, &compositing);

    DockConfiguration configuration;
    configuration.shortcuts.clear();
    configuration.material = DockMaterial::frosted;
    configuration.radius = 16;
    const QRegion rounded = DockSurfaceView::roundedShape({300, 60}, 16);

    // No compositor: the frosted look falls back to solid and the window is
    // cut to the rounded outline on the server.
    surface->update(configuration, false, false);
    surface->mount(panel);
    expectSolidAndRound(*surface, x11, window, rounded);
    EXPECT_FALSE(rounded.contains(QPoint(1, 1)));

    // A compositor with blur comes: the next layout draws frosted on the
    // ARGB window, keeps it cut round and asks for blur.
    client.ownCompositorSelection(true);
    client.announceBlur();
    surface->update(configuration, false, false);
    expectFrostedWithBlur(*surface, x11, window, rounded);

    // The compositor goes: solid and shaped again, the blur request withdrawn.
    client.ownCompositorSelection(false);
    surface->update(configuration, false, false);
    expectSolidAndRound(*surface, x11, window, rounded);
}

TEST(DockSurfaceX11, FollowsACompositorThatStartsAndExitsWhileShown)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing x11(server.display());
    ASSERT_TRUE(x11.followsCompositor());
    const xcb_window_t window = client.window(32);
    client.announceBlur();

    AppNotifications notifications;
    QWidget panel;
    panel.resize(300, 60);
    panel.winId();
    RedirectedCompositing compositing(x11, panel.internalWinId(), window);
    auto* content = new QWidget;
    auto* surface = new DockSurfaceView(notifications, content, &compositing);
    DockConfiguration configuration;
    configuration.shortcuts.clear();
    configuration.material = DockMaterial::frosted;
    configuration.radius = 16;
    const QRegion rounded = DockSurfaceView::roundedShape({300, 60}, 16);
    surface->update(configuration, false, false);
    surface->mount(panel);
    panel.show();
    ASSERT_EQ(surface->provider(), DockSurfaceView::Provider::solid);
    ASSERT_TRUE(x11.shape(window).has_value());

    // A compositor starts: with no further update the panel turns frosted,
    // it stays cut round and blur is asked for.
    auto compositor = std::make_unique<X11CompositorClient>(server.display());
    ASSERT_TRUE(compositor->ready());
    compositor->ownCompositorSelection(true);
    ASSERT_TRUE(waitUntil([&] { return surface->provider() == DockSurfaceView::Provider::frosted; }));
    auto* frost = qobject_cast<DockRootFrostView*>(surface->materialView());
    ASSERT_NE(frost, nullptr);
    EXPECT_EQ(frost->parentWidget(), &panel);
    EXPECT_EQ(content->parentWidget(), frost);
    EXPECT_TRUE(content->isVisible());
    EXPECT_TRUE(surface->windowShaped());
    expectFrostedWithBlur(*surface, x11, window, rounded);

    // It exits: solid and cut round again, the blur request withdrawn.
    compositor.reset();
    ASSERT_TRUE(waitUntil([&] { return surface->provider() == DockSurfaceView::Provider::solid; }));
    EXPECT_EQ(content->parentWidget(), surface->materialView());
    EXPECT_TRUE(surface->windowShaped());
    expectSolidAndRound(*surface, x11, window, rounded);
}

TEST(DockSurfaceX11, AnOpaqueWindowIsShapedEvenWithACompositor)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    X11CompositorClient client(server.display());
    ASSERT_TRUE(client.ready());
    X11WindowCompositing x11(server.display());
    const xcb_window_t window = client.window(24);
    client.ownCompositorSelection(true);

    AppNotifications notifications;
    QWidget panel;
    panel.resize(240, 50);
    panel.winId();
    RedirectedCompositing compositing(x11, panel.internalWinId(), window);
    auto* surface = new DockSurfaceView(notifications, new QWidget, &compositing);
    DockConfiguration configuration;
    configuration.shortcuts.clear();
    configuration.material = DockMaterial::glass;
    configuration.radius = 100; // capped at half the height
    surface->update(configuration, false, false);
    surface->mount(panel);

    expectSolidAndRound(*surface, x11, window, DockSurfaceView::roundedShape({240, 50}, 25));
}

} // namespace
