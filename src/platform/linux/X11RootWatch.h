#pragma once

// A connection of our own to an X display that follows the properties of the
// root window (the window manager's desktops, clients and active window live
// there). The backends that read them keep their connection state in a type
// derived from this one.

#include <QSocketNotifier>
#include <QString>

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

#include <memory>
#include <optional>

namespace pierlane {

struct X11RootConnection {
    xcb_connection_t* xcb = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    xcb_window_t root = XCB_WINDOW_NONE;
    // Reads the connection; the owner connects it to its event handler.
    std::unique_ptr<QSocketNotifier> notifier;

    X11RootConnection() = default;
    X11RootConnection(const X11RootConnection&) = delete;
    X11RootConnection& operator=(const X11RootConnection&) = delete;
    virtual ~X11RootConnection();

    // Connects to `displayName` (empty: $DISPLAY), reads the EWMH atoms, asks
    // for the root window's property changes and creates the notifier. False
    // when any step fails; nothing stays open then.
    bool open(const QString& displayName);

    bool broken() const { return xcb_connection_has_error(xcb) != 0; }

    // The window manager's current desktop; nothing when it cannot be read.
    std::optional<quint64> readCurrentDesktop();
    // The window manager's active window; XCB_WINDOW_NONE when there is none.
    xcb_window_t readActive();
};

} // namespace pierlane
