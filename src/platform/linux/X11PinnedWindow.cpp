#include "platform/linux/X11PinnedWindow.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QList>
#include <QThread>
#include <QWindow>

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

QList<xcb_atom_t> pinnedWindowAtoms(xcb_connection_t* connection, std::initializer_list<const char*> names)
{
    QList<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(qsizetype(names.size()));
    for (const char* name : names)
        cookies.append(xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name));
    QList<xcb_atom_t> atoms;
    atoms.reserve(cookies.size());
    for (const xcb_intern_atom_cookie_t& cookie : std::as_const(cookies)) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        atoms.append(reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE));
        std::free(reply);
    }
    return atoms;
}

void writePinnedWindowCardinal(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                               uint32_t value)
{
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_CARDINAL, 32, 1, &value);
}

void pinWindowOnDesktop(xcb_connection_t* connection, xcb_window_t window, std::optional<uint32_t> desktop,
                        bool windowShown)
{
    if (!windowShown)
        waitUntilPinnedWindowReleased(connection, window);
    const QList<xcb_atom_t> atoms =
        pinnedWindowAtoms(connection, {"_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_STATE_STICKY",
                                       "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR",
                                       "_NET_WM_STATE_SKIP_PAGER"});
    const xcb_atom_t state = atoms[0];
    const xcb_atom_t desktopAtom = atoms[1];
    const xcb_atom_t sticky = atoms[2];
    const bool everyDesktop = desktop == pinnedWindowEveryDesktop;

    QList<xcb_atom_t> states = readPinnedWindowAtoms(connection, window, state);
    for (const xcb_atom_t atom : atoms.mid(3)) {
        if (atom != XCB_ATOM_NONE && !states.contains(atom))
            states.append(atom);
    }
    // STICKY means "every desktop" to window managers that read the state
    // rather than the desktop number.
    if (sticky != XCB_ATOM_NONE) {
        states.removeAll(sticky);
        if (everyDesktop)
            states.append(sticky);
    }
    if (state != XCB_ATOM_NONE)
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32,
                            uint32_t(states.size()), states.constData());
    if (desktopAtom == XCB_ATOM_NONE)
        return;
    if (desktop)
        writePinnedWindowCardinal(connection, window, desktopAtom, *desktop);
    else
        xcb_delete_property(connection, window, desktopAtom);
}

void pinWindowOnEveryDesktop(xcb_connection_t* connection, xcb_window_t window, bool windowShown)
{
    pinWindowOnDesktop(connection, window, pinnedWindowEveryDesktop, windowShown);
}

void moveMappedWindowToDesktop(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                               uint32_t desktop)
{
    // A managed window's desktop and state belong to the window manager: the
    // client asks for a change with messages to the root window.
    constexpr uint32_t sourceApplication = 1;
    constexpr uint32_t stateRemove = 0;
    constexpr uint32_t stateAdd = 1;
    const auto send = [&](xcb_atom_t type, uint32_t d0, uint32_t d1, uint32_t d2, uint32_t d3) {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof(event));
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        event.data.data32[0] = d0;
        event.data.data32[1] = d1;
        event.data.data32[2] = d2;
        event.data.data32[3] = d3;
        xcb_send_event(connection, 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    };
    const QList<xcb_atom_t> atoms =
        pinnedWindowAtoms(connection, {"_NET_WM_DESKTOP", "_NET_WM_STATE", "_NET_WM_STATE_STICKY"});
    const xcb_atom_t desktopAtom = atoms[0];
    const xcb_atom_t state = atoms[1];
    const xcb_atom_t sticky = atoms[2];
    if (desktopAtom != XCB_ATOM_NONE)
        send(desktopAtom, desktop, sourceApplication, 0, 0);
    if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE)
        send(state, desktop == pinnedWindowEveryDesktop ? stateAdd : stateRemove, sticky, 0, sourceApplication);
}

std::optional<uint32_t> readPinnedWindowCardinal(xcb_connection_t* connection, xcb_window_t window,
                                                 const char* property)
{
    const xcb_atom_t atom = pinnedWindowAtom(connection, property);
    if (atom == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, atom, XCB_ATOM_CARDINAL, 0, 1),
                               nullptr);
    std::optional<uint32_t> value;
    if (reply && reply->type == XCB_ATOM_CARDINAL && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        value = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return value;
}

xcb_connection_t* qtXcbConnection()
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return application ? application->connection() : nullptr;
}

xcb_connection_t* pinQtWindowOnEveryDesktop(QWindow& window)
{
    xcb_connection_t* connection = qtXcbConnection();
    if (!connection || !window.handle())
        return nullptr;
    pinWindowOnEveryDesktop(connection, xcb_window_t(window.winId()), window.isVisible());
    xcb_flush(connection);
    return connection;
}

xcb_window_t rootOfWindow(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root =
        geometry ? geometry->root : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::free(geometry);
    return root;
}

void requestWindowActivation(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t activeAtom,
                             xcb_window_t window, uint32_t timestamp, xcb_window_t current)
{
    constexpr uint32_t pagerSource = 2;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = activeAtom;
    message.data.data32[0] = pagerSource;
    message.data.data32[1] = timestamp;
    message.data.data32[2] = current;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
}

} // namespace pierlane
