// The dock panel on a real X server with an EWMH window manager (Xvfb and
// openbox): a probe process shows a configured panel on the xcb platform, and
// the test reads back what the window manager and other clients see.

#include "platform/DockWindowRole.h"
#include "platform/x11/X11WindowProbe.h"
#include "platform/x11/X11WindowReader.h"
#include "platform/x11/XServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

using namespace pierlane;
using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11WindowProbe;
using pierlane::testsupport::X11WindowReader;
using pierlane::testsupport::XServer;

namespace {

class Connection : public X11WindowReader {
public:
    using X11WindowReader::X11WindowReader;

    bool waitForWindowManager() const
    {
        return waitUntil([&] { return !values(root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(); }, 15000);
    }

    std::optional<xcb_window_t> activeWindow() const
    {
        const QList<quint32> active = values(root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        if (active.isEmpty())
            return std::nullopt;
        return xcb_window_t(active.first());
    }


    // An ordinary window, mapped and managed by the window manager, or none.
    // A window mapped while the window manager is still starting up is never
    // managed (openbox announces itself before it handles map requests), so
    // an unmanaged window is dropped and a new one tried. A window that does
    // not accept the input focus is never focused by the window manager.
    std::optional<xcb_window_t> mapWindow(int x, bool acceptsFocus)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(get())).data;
        const xcb_atom_t wmState = atom("WM_STATE");
        for (int attempt = 0; attempt < 10; ++attempt) {
            const xcb_window_t window = xcb_generate_id(get());
            xcb_create_window(get(), XCB_COPY_FROM_PARENT, window, root(), int16_t(x), 50, 200, 150, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
            const uint32_t hints[9] = {1u, acceptsFocus ? 1u : 0u}; // flags: input given; input
            xcb_change_property(get(), XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                                32, 9, hints);
            xcb_map_window(get(), window);
            xcb_flush(get());
            if (waitUntil([&] { return !values(window, "WM_STATE", wmState).isEmpty(); }, 1000))
                return window;
            xcb_destroy_window(get(), window);
        }
        return std::nullopt;
    }

    // Asks the window manager to activate a window, as a pager does (it
    // does not focus every new window by itself); answers whether it did.
    bool activate(xcb_window_t window)
    {
        xcb_client_message_event_t request{};
        request.response_type = XCB_CLIENT_MESSAGE;
        request.format = 32;
        request.window = window;
        request.type = atom("_NET_ACTIVE_WINDOW");
        request.data.data32[0] = 2; // from a pager
        request.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(get(), 0, root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&request));
        xcb_flush(get());
        return waitUntil([&] { return activeWindow() == window; }, 10000);
    }

};

// Makes an ordinary window active, then shows the probe's window, then maps
// a second ordinary window that does not take the focus and waits until the
// window manager manages it: it handles its clients in order, so by then it
// has made every focus decision about the probe's window.
struct Showing {
    std::optional<xcb_window_t> before;
    std::optional<xcb_window_t> window;
    std::optional<xcb_window_t> barrier;
    std::optional<xcb_window_t> activeAfterwards;
    std::unique_ptr<X11WindowProbe> probe;
};

Showing show(const XServer& server, Connection& x, const QRect& geometry, const QString& option)
{
    Showing showing;
    showing.before = x.mapWindow(600, true);
    if (!showing.before || !x.activate(*showing.before))
        return showing;
    QStringList arguments{QString::number(geometry.x()), QString::number(geometry.y()),
                          QString::number(geometry.width()), QString::number(geometry.height())};
    if (!option.isEmpty())
        arguments.append(option);
    showing.probe = std::make_unique<X11WindowProbe>(server, "pierlane_dock_panel_probe", arguments);
    showing.window = showing.probe->waitForWindow();
    if (!showing.window)
        return showing;
    showing.barrier = x.mapWindow(700, false);
    showing.activeAfterwards = x.activeWindow();
    return showing;
}

} // namespace

// Shown once, or ordered out and at once front again (the window manager
// forgets a withdrawn window's desktop and state).
class FloatingDockPanelX11 : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(ShownOnceOrAgain, FloatingDockPanelX11, ::testing::Values("", "--reshow"));

TEST_P(FloatingDockPanelX11, ShowsAsAnUnfocusedDockAboveEveryWindowOnEveryDesktop)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    Connection x(server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.waitForWindowManager()) << "openbox did not take the screen";

    // Centred on the 1024 x 768 screen and resting on its bottom edge.
    const QRect geometry(312, 708, 400, 60);
    const Showing showing = show(server, x, geometry, QString::fromLatin1(GetParam()));
    ASSERT_TRUE(showing.before) << "no ordinary window became active";
    ASSERT_TRUE(showing.window) << "the panel was not mapped";
    ASSERT_TRUE(showing.barrier) << "the window manager stopped managing windows";
    const xcb_window_t panel = *showing.window;

    // The window type: DOCK first, so every window manager takes it as such.
    const QList<quint32> types = x.values(panel, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    ASSERT_FALSE(types.isEmpty());
    EXPECT_EQ(types.first(), x.atom("_NET_WM_WINDOW_TYPE_DOCK"));

    // The state as the window manager keeps it after managing the window.
    const QList<quint32> states = x.values(panel, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(states.contains(x.atom(name))) << name;

    // On every desktop.
    const QList<quint32> desktop = x.values(panel, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    EXPECT_TRUE(desktop == QList<quint32>{0xFFFFFFFFu} || states.contains(x.atom("_NET_WM_STATE_STICKY")))
        << "desktop " << (desktop.isEmpty() ? -1 : qint64(desktop.first()));

    // Marked as PierLane's panel, where another process can find it.
    EXPECT_EQ(x.values(panel, DockWindowRole::panelMarkerName, XCB_ATOM_CARDINAL),
              QList<quint32>{DockWindowRole::panelMarkerValue});

    // Never offered the focus, and never made active.
    const QList<quint32> hints = x.values(panel, "WM_HINTS", XCB_ATOM_WM_HINTS);
    ASSERT_GE(hints.size(), 2);
    EXPECT_TRUE(hints.at(0) & 1u) << "the input hint is given";
    EXPECT_EQ(hints.at(1), 0u) << "input false";
    EXPECT_EQ(showing.activeAfterwards, showing.before) << "the panel took the focus";

    EXPECT_EQ(x.frame(panel), geometry);
}

TEST(FloatingDockPanelX11Control, AnOrdinaryWindowShownTheSameWayIsNoneOfThat)
{
    // The same checks on a plain frameless window: each of them tells it apart.
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    Connection x(server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.waitForWindowManager()) << "openbox did not take the screen";

    const Showing showing = show(server, x, QRect(312, 708, 400, 60), QStringLiteral("--plain"));
    ASSERT_TRUE(showing.before) << "no ordinary window became active";
    ASSERT_TRUE(showing.window) << "the window was not mapped";
    ASSERT_TRUE(showing.barrier) << "the window manager stopped managing windows";
    const xcb_window_t window = *showing.window;

    const QList<quint32> types = x.values(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM);
    EXPECT_FALSE(!types.isEmpty() && types.first() == x.atom("_NET_WM_WINDOW_TYPE_DOCK"));
    const QList<quint32> states = x.values(window, "_NET_WM_STATE", XCB_ATOM_ATOM);
    EXPECT_FALSE(states.contains(x.atom("_NET_WM_STATE_ABOVE")));
    EXPECT_FALSE(states.contains(x.atom("_NET_WM_STATE_SKIP_TASKBAR")));
    EXPECT_NE(x.values(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL), QList<quint32>{0xFFFFFFFFu});
    EXPECT_TRUE(x.values(window, DockWindowRole::panelMarkerName, XCB_ATOM_CARDINAL).isEmpty());
    EXPECT_EQ(showing.activeAfterwards, window) << "the window manager focused the ordinary window";
}
