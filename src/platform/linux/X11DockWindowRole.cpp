#include "platform/linux/X11DockWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformscreen.h>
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

// Where `frame` (the application's global coordinates) lies in pixels of the
// root window, as Qt itself places the window there.
QRect dockRoleNativeFrame(const QWindow& window, const QRect& frame)
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window.screen();
    return screen ? QHighDpi::toNativePixels(frame, screen) : frame;
}

// Writes the strut that keeps the edge beneath `frame` (_NET_WM_STRUT_PARTIAL
// and the older _NET_WM_STRUT), measured from the edges of the root window
// over the monitors of the window's screen; removes both where there is no
// frame or no edge can be kept.
void writeReservedEdge(xcb_connection_t* connection, const QWindow& window, const std::optional<QRect>& frame)
{
    const auto id = xcb_window_t(window.winId());
    const QList<xcb_atom_t> atoms = pinnedWindowAtoms(connection, {"_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"});
    if (atoms.size() != 2 || atoms.contains(XCB_ATOM_NONE))
        return;
    std::optional<DockEdgeStrut> strut;
    if (frame) {
        const xcb_window_t root = dockRoleRoot(connection, id);
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, root), nullptr);
        if (geometry) {
            QList<QRect> monitors;
            if (const QScreen* screen = window.screen()) {
                for (const QScreen* sibling : screen->virtualSiblings()) {
                    if (const QPlatformScreen* platform = sibling->handle())
                        monitors.append(platform->geometry());
                }
            }
            strut = bottomEdgeStrut(dockRoleNativeFrame(window, *frame),
                                    QRect(0, 0, geometry->width, geometry->height), monitors);
        }
        std::free(geometry);
    }
    if (!strut) {
        for (const xcb_atom_t atom : atoms)
            xcb_delete_property(connection, id, atom);
        return;
    }
    // left, right, top, bottom, then the start and end of each side.
    const uint32_t partial[12] = {0, 0, 0, strut->bottom, 0, 0, 0, 0, 0, 0, strut->startX, strut->endX};
    const uint32_t whole[4] = {0, 0, 0, strut->bottom};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[0], XCB_ATOM_CARDINAL, 32, 12, partial);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atoms[1], XCB_ATOM_CARDINAL, 32, 4, whole);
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
    writeReservedEdge(connection, window, reservedEdge(window));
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

void X11DockWindowRole::reserveEdge(QWindow& window, const std::optional<QRect>& frame)
{
    rememberReservedEdge(window, frame);
    if (xcb_connection_t* connection = dockRoleConnection(window)) {
        writeReservedEdge(connection, window, frame);
        xcb_flush(connection);
    }
}

std::optional<quint32> X11DockWindowRole::desktop(QWindow& window)
{
    xcb_connection_t* connection = dockRoleConnection(window);
    if (!connection)
        return std::nullopt;
    return readPinnedWindowCardinal(connection, xcb_window_t(window.winId()), "_NET_WM_DESKTOP");
}

} // namespace pierlane
