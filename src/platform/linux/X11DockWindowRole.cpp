#include "platform/linux/X11DockWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformwindow_p.h>

#include <xcb/xcb.h>

namespace pierlane {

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
    pinWindowOnEveryDesktop(connection, id, window.isVisible());
    const xcb_atom_t marker = pinnedWindowAtom(connection, DockWindowRole::panelMarkerName);
    if (marker != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, id, marker, DockWindowRole::panelMarkerValue);
    xcb_flush(connection);
}

DockWindowRole& DockWindowRole::system()
{
    static X11DockWindowRole role;
    return role;
}

} // namespace pierlane
