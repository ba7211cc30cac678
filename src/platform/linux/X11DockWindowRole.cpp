#include "platform/linux/X11DockWindowRole.h"

#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>
#include <QWindow>
#include <qpa/qplatformwindow_p.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pierlane {

namespace {

// How long a window manager gets to let a withdrawn window go.
constexpr int releaseTimeoutMs = 500;
constexpr uint32_t withdrawnState = 0; // WM_STATE of a window the manager has let go

xcb_atom_t roleInternAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply)
        return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    return atom;
}

QList<xcb_atom_t> readAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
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
void waitUntilReleased(xcb_connection_t* connection, xcb_window_t window)
{
    const xcb_atom_t wmState = roleInternAtom(connection, "WM_STATE");
    if (wmState == XCB_ATOM_NONE)
        return;
    const QDeadlineTimer deadline(releaseTimeoutMs);
    for (;;) {
        const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, wmState, wmState, 0, 1);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr);
        const bool managed = reply && reply->type == wmState && reply->format == 32
            && xcb_get_property_value_length(reply) >= 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(reply)) != withdrawnState;
        std::free(reply);
        if (!managed || deadline.hasExpired())
            return;
        QThread::msleep(2);
    }
}

void writeCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

} // namespace

void X11DockWindowRole::apply(QWindow& window)
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!application)
        return;
    using QNativeInterface::Private::QXcbWindow;
    auto* xcbWindow = window.nativeInterface<QXcbWindow>();
    xcb_connection_t* connection = application->connection();
    if (!xcbWindow || !connection)
        return;

    // Qt puts DOCK first in _NET_WM_WINDOW_TYPE and keeps it there.
    xcbWindow->setWindowType(QXcbWindow::Dock);

    const auto id = xcb_window_t(window.winId());
    if (!window.isVisible())
        waitUntilReleased(connection, id);
    const xcb_atom_t state = roleInternAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t desktop = roleInternAtom(connection, "_NET_WM_DESKTOP");
    const xcb_atom_t marker = roleInternAtom(connection, DockWindowRole::panelMarkerName);

    QList<xcb_atom_t> states = readAtoms(connection, id, state);
    for (const char* name : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR",
                             "_NET_WM_STATE_SKIP_PAGER"}) {
        const xcb_atom_t atom = roleInternAtom(connection, name);
        if (atom != XCB_ATOM_NONE && !states.contains(atom))
            states.append(atom);
    }
    if (state != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
    if (desktop != XCB_ATOM_NONE)
        writeCardinal(connection, id, desktop, 0xFFFFFFFFu);
    if (marker != XCB_ATOM_NONE)
        writeCardinal(connection, id, marker, DockWindowRole::panelMarkerValue);
    xcb_flush(connection);
}

DockWindowRole& DockWindowRole::system()
{
    static X11DockWindowRole role;
    return role;
}

} // namespace pierlane
