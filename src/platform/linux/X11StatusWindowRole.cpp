#include "platform/linux/X11StatusWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>

namespace pierlane {

void X11StatusWindowRole::apply(QWindow& window)
{
    auto* application = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = application ? application->connection() : nullptr;
    if (!connection || !window.handle())
        return;
    const auto id = xcb_window_t(window.winId());
    pinWindowOnEveryDesktop(connection, id, window.isVisible());
    const xcb_atom_t marker = pinnedWindowAtom(connection, StatusWindowRole::markerName);
    if (marker != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, id, marker, StatusWindowRole::markerValue);
    xcb_flush(connection);
}

} // namespace pierlane
