// The floating music player on a real X server with an EWMH window manager
// (Xvfb and openbox): a probe process shows the player on the xcb platform,
// and the test reads back what the window manager and other clients see.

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
#include <optional>

using pierlane::testsupport::waitUntil;
using pierlane::testsupport::X11WindowProbe;
using pierlane::testsupport::XServer;

namespace {

using PlayerConnection = pierlane::testsupport::X11WindowReader;

TEST(DetachedMusicPlayerX11, IsAFramelessManagedWindowAboveEveryWindowOnEveryDesktop)
{
    XServer server;
    ASSERT_FALSE(server.display().isEmpty()) << "Xvfb did not start";
    ASSERT_TRUE(server.windowManagerRunning()) << "openbox did not start";
    PlayerConnection x(server.display());
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(waitUntil([&] { return !x.values(x.root(), "_NET_SUPPORTING_WM_CHECK", XCB_ATOM_WINDOW).isEmpty(); },
                          15000));

    X11WindowProbe probe(server, "pierlane_detached_player_probe", {},
                         [](QProcessEnvironment& environment) {
                             environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
                         });
    const std::optional<xcb_window_t> shown = probe.waitForWindow();
    ASSERT_TRUE(shown) << "the player was not mapped";
    const xcb_window_t player = *shown;

    // Mapped, and left to the window manager (not override-redirect).
    const std::optional<PlayerConnection::Attributes> attributes = x.attributes(player);
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(attributes->viewable);
    EXPECT_FALSE(attributes->overrideRedirect);
    // Managed: the window manager put WM_STATE on it.
    EXPECT_TRUE(waitUntil([&] { return !x.values(player, "WM_STATE", x.atom("WM_STATE")).isEmpty(); }, 5000));

    // Above, out of taskbars and pagers, as the window manager keeps the
    // state once it manages the window.
    EXPECT_TRUE(waitUntil([&] {
        return x.values(player, "_NET_WM_STATE", XCB_ATOM_ATOM).contains(x.atom("_NET_WM_STATE_ABOVE"));
    }, 5000));
    const QList<quint32> states = x.values(player, "_NET_WM_STATE", XCB_ATOM_ATOM);
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        EXPECT_TRUE(states.contains(x.atom(name))) << name;
    // Sticky: on every desktop. openbox keeps that as the desktop number
    // 0xFFFFFFFF and drops the STICKY state it was mapped with; other window
    // managers keep the state.
    const QList<quint32> desktop = x.values(player, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL);
    EXPECT_TRUE(desktop == QList<quint32>{0xFFFFFFFFu} || states.contains(x.atom("_NET_WM_STATE_STICKY")))
        << "desktop " << (desktop.isEmpty() ? -1 : qint64(desktop.first()));

    // No decorations: the Motif hints ask for none, and the window manager's
    // frame adds no border (the window's frame is its own size).
    const QList<quint32> motif = x.values(player, "_MOTIF_WM_HINTS", XCB_ATOM_ANY);
    ASSERT_GE(motif.size(), 3);
    EXPECT_TRUE(motif.at(0) & 2u) << "decorations flag";
    EXPECT_EQ(motif.at(2), 0u) << "no decorations";
    const QList<quint32> extents = x.values(player, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL);
    if (!extents.isEmpty()) {
        EXPECT_EQ(extents, (QList<quint32>{0, 0, 0, 0}));
    }

    // Named "Music", and placed at the top right of the 1024 x 768 screen,
    // 12 + 12 below its top and 12 from its right edge, at the short size.
    EXPECT_EQ(x.text(player, "_NET_WM_NAME"), QByteArray("Music"));
    EXPECT_EQ(x.frame(player), QRect(1024 - 12 - 396, 24, 396, 236));
}

} // namespace
