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
#include <mutex>
#include <optional>
#include <vector>

namespace pierlane {

// The EWMH atoms of a display, read by the first root connection to it and
// handed to the next ones: atoms are the server's, the same for every client,
// and reading them is some ninety requests answered one by one. One is made by
// whoever builds the backends that share it.
class X11EwmhAtoms {
public:
    // Fills `ewmh` for `connection` to `displayName`: from the atoms read
    // before for that name, or by reading them (and keeping them for the next
    // connection). False when they cannot be read; `ewmh` holds nothing then.
    bool initialize(const QString& displayName, xcb_connection_t* connection, xcb_ewmh_connection_t& ewmh);

private:
    std::mutex m_lock;
    std::optional<QString> m_display;
    xcb_ewmh_connection_t m_atoms{};
    std::vector<xcb_atom_t> m_managers;
};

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

    // Connects to `displayName` (empty: $DISPLAY), reads the EWMH atoms (from
    // `atoms` when given), asks for the root window's property changes and
    // creates the notifier. False when any step fails; nothing stays open then.
    bool open(const QString& displayName, X11EwmhAtoms* atoms = nullptr);

    bool broken() const { return xcb_connection_has_error(xcb) != 0; }

    // The window manager's current desktop; nothing when it cannot be read.
    std::optional<quint64> readCurrentDesktop();
    // The window manager's active window; XCB_WINDOW_NONE when there is none.
    xcb_window_t readActive();
};

} // namespace pierlane
