#include "platform/linux/X11PinnedWindow.h"

#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

// How long a window manager gets to let a withdrawn window go.
constexpr int pinnedWindowReleaseTimeoutMs = 500;
constexpr uint32_t pinnedWindowWithdrawnState = 0; // WM_STATE of a window the manager has let go
constexpr uint32_t pinnedWindowEveryDesktop = 0xFFFFFFFFu;

QList<xcb_atom_t> readPinnedWindowAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    QList<xcb_atom_t> atoms;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 1024);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
    if (!reply)
        return atoms;
    if (reply->type == XCB_ATOM_ATOM && reply->format == 32) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i)
            atoms.append(values[i]);
    }
    std::free(reply);
    return atoms;
}

// ICCCM asks a client that maps a window again right after withdrawing it to
// wait until the window manager has let it go (WM_STATE removed or
// Withdrawn): the manager's clean-up of the old mapping erases the desktop
// and state properties, also those written for the new one.
void waitUntilPinnedWindowReleased(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t wmState = pinnedWindowAtom(connection, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return;
    const QDeadlineTimer deadline(pinnedWindowReleaseTimeoutMs);
    for (;;) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, wmState, wmState, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        const bool managed = reply && reply->type == wmState && reply->format == 32
            && xcb_get_property_value_length(reply) >= 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != pinnedWindowWithdrawnState;
        std::free(reply);
        if (!managed || deadline.hasExpired())
            return;
        QThread::msleep(2);
    }
}

} // namespace

xcb_atom_t pinnedWindowAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

void writePinnedWindowCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                               uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

void pinWindowOnEveryDesktop(xcb_connection_t* connection, xcb_window_t window, bool windowShown)
{
    if (!windowShown)
        waitUntilPinnedWindowReleased(connection, window);
    const xcb_atom_t state = pinnedWindowAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t desktop = pinnedWindowAtom(connection, "_NET_WM_DESKTOP");

    QList<xcb_atom_t> states = readPinnedWindowAtoms(connection, window, state);
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                             "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = pinnedWindowAtom(connection, name);
        if (atom != XCB_ATOM_NONE && !states.contains(atom))
            states.append(atom);
    }
    if (state != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
    if (desktop != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, window, desktop, pinnedWindowEveryDesktop);
}

} // namespace pierlane
