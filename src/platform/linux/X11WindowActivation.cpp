#include "platform/linux/X11WindowActivation.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane {

namespace {

constexpr uint32_t userRequestSource = 2; // _NET_ACTIVE_WINDOW source: a pager, the user's request

xcb_window_t rootWindowOf(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const xcb_window_t root =
        geometry ? geometry->root : xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::free(geometry);
    return root;
}

// The server time of the last event Qt took from the server (the user's
// click or key that asked for the window); 0, the current time, without one.
uint32_t lastEventTime(QWindow& window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (!native || !window.screen())
        return XCB_CURRENT_TIME;
    return uint32_t(reinterpret_cast<quintptr>(
        native->nativeResourceForScreen(QByteArrayLiteral("apptime"), window.screen())));
}

} // namespace

bool X11WindowActivation::activate(QWindow& window)
{
    xcb_connection_t* connection = window.handle() ? qtXcbConnection() : nullptr;
    if (!connection || !window.isVisible())
        return false;
    const auto id = xcb_window_t(window.winId());
    xcb_map_window(connection, id);
    const xcb_atom_t activeAtom = pinnedWindowAtom(connection, "_NET_ACTIVE_WINDOW");
    if (activeAtom != XCB_ATOM_NONE) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = id;
        message.type = activeAtom;
        message.data.data32[0] = userRequestSource;
        message.data.data32[1] = lastEventTime(window);
        message.data.data32[2] = XCB_WINDOW_NONE;
        xcb_send_event(connection, 0, rootWindowOf(connection, id),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
    }
    xcb_flush(connection);
    return true;
}

} // namespace pierlane
