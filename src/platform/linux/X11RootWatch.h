#pragma once

// A connection of our own to an X display that follows the properties of the
// root window (the window manager's desktops and active window live there).

#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <optional>

namespace pierlane {

struct X11RootWatch {
    xcb_connection_t* xcb = nullptr;
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
};

// Connects to `displayName` (empty: $DISPLAY), reads the EWMH atoms into
// `ewmh` and asks for the root window's property changes. Nothing when any
// step fails; the connection is closed then.
std::optional<X11RootWatch> watchRootProperties(const QString& displayName, xcb_ewmh_connection_t& ewmh);

} // namespace pierlane
