#include "platform/linux/X11WindowActivation.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformnativeinterface.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane {

namespace {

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
    if (activeAtom != XCB_ATOM_NONE)
        requestWindowActivation(connection, rootOfWindow(connection, id), activeAtom, id, lastEventTime(window),
                                XCB_WINDOW_NONE);
    xcb_flush(connection);
    return true;
}

} // namespace pierlane
