#include "platform/linux/X11DockWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QWindow>
#include <qpa/qplatformwindow_p.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane {

namespace {

// Qt's own connection when the application runs on xcb and the window has a
// native window; null otherwise.
xcb_connection_t* dockRoleConnection(const QWindow& window)
{
    return window.handle() ? qtXcbConnection() : nullptr;
}

xcb_window_t dockRoleRoot(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    if (root == XCB_WINDOW_NONE)
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return root;
}

// The desktop number the placement stands for right now; none when the
// current desktop cannot be read (the window manager then maps the window
// on the current desktop by itself).
std::optional<uint32_t> dockRoleDesktop(xcb_connection_t* connection, xcb_window_t window,
                                        DockDesktopPlacement placement)
{
    if (placement == DockDesktopPlacement::everyDesktop)
        return DockWindowRole::everyDesktopNumber;
    return readPinnedWindowCardinal(connection, dockRoleRoot(connection, window), "_NET_CURRENT_DESKTOP");
}

} // namespace

void X11DockWindowRole::apply(QWindow& window)
{
    xcb_connection_t* connection = dockRoleConnection(window);
    using QNativeInterface::Private::QXcbWindow;
    auto* xcbWindow = window.nativeInterface<QXcbWindow>();
    if (!xcbWindow || !connection)
        return;

    // Qt puts DOCK first in _NET_WM_WINDOW_TYPE and keeps it there.
    xcbWindow->setWindowType(QXcbWindow::Dock);

    const auto id = xcb_window_t(window.winId());
    pinWindowOnDesktop(connection, id, dockRoleDesktop(connection, id, placement(window)), window.isVisible());
    const xcb_atom_t marker = pinnedWindowAtom(connection, DockWindowRole::panelMarkerName);
    if (marker != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, id, marker, DockWindowRole::panelMarkerValue);
    xcb_flush(connection);
}

void X11DockWindowRole::setPlacement(QWindow& window, DockDesktopPlacement placement)
{
    rememberPlacement(window, placement);
    xcb_connection_t* connection = dockRoleConnection(window);
    if (!connection)
        return;
    const auto id = xcb_window_t(window.winId());
    const std::optional<uint32_t> desktop = dockRoleDesktop(connection, id, placement);
    if (window.isVisible()) {
        // Without a current desktop to name there is nothing to ask for.
        if (desktop)
            moveMappedWindowToDesktop(connection, dockRoleRoot(connection, id), id, *desktop);
    } else {
        pinWindowOnDesktop(connection, id, desktop, false);
    }
    xcb_flush(connection);
}

std::optional<quint32> X11DockWindowRole::desktop(QWindow& window)
{
    xcb_connection_t* connection = dockRoleConnection(window);
    if (!connection)
        return std::nullopt;
    return readPinnedWindowCardinal(connection, xcb_window_t(window.winId()), "_NET_WM_DESKTOP");
}

} // namespace pierlane
