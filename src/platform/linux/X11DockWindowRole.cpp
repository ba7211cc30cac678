#include "platform/linux/X11DockWindowRole.h"

#include "platform/linux/X11PinnedWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtGui/private/qhighdpiscaling_p.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow_p.h>

#include <xcb/xcb.h>

#include <cstdlib>

namespace pierlane {

struct X11DockWindowRole::Atoms {
    xcb_connection_t* connection = nullptr;
    PinnedWindowAtoms pinned;
    xcb_atom_t marker = XCB_ATOM_NONE;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    xcb_atom_t strutPartial = XCB_ATOM_NONE;
    xcb_atom_t strut = XCB_ATOM_NONE;
};

namespace {

// Qt's own connection when the application runs on xcb and the window has a
// native window; null otherwise.
xcb_connection_t* dockRoleConnection(const QWindow& window)
{
    return window.handle() ? qtXcbConnection() : nullptr;
}

// The root window the panel lives on: the root of the X screen Qt made the
// window on, as Qt knows it, or asked of the server where Qt does not say.
xcb_window_t dockRoleRoot(xcb_connection_t* connection, const QWindow& window)
{
    QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
    if (native && window.screen()) {
        if (void* root = native->nativeResourceForScreen(QByteArrayLiteral("rootwindow"), window.screen()))
            return xcb_window_t(reinterpret_cast<quintptr>(root));
    }
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(window.winId())), nullptr);
    xcb_window_t root = tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
    std::free(tree);
    if (root == XCB_WINDOW_NONE)
        root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    return root;
}

// The desktop number the placement stands for, asked for: every desktop at
// once, or the current desktop of the root (none when it cannot be read: the
// window manager then maps the window on the current desktop by itself).
class DockRoleDesktop {
public:
    DockRoleDesktop(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t currentDesktop,
                    DockDesktopPlacement placement)
    {
        if (placement == DockDesktopPlacement::everyDesktop)
            m_everyDesktop = true;
        else
            m_current.emplace(connection, root, currentDesktop);
    }

    std::optional<uint32_t> take()
    {
        if (m_everyDesktop)
            return DockWindowRole::everyDesktopNumber;
        return m_current->take();
    }

private:
    bool m_everyDesktop = false;
    std::optional<PendingPinnedCardinal> m_current;
};

// Where `frame` (the application's global coordinates) lies in pixels of the
// root window, as Qt itself places the window there.
QRect dockRoleNativeFrame(const QWindow& window, const QRect& frame)
{
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window.screen();
    return screen ? QHighDpi::toNativePixels(frame, screen) : frame;
}

// The root window's size, asked for where a frame needs it.
class DockRoleRootGeometry {
public:
    DockRoleRootGeometry(xcb_connection_t* connection, xcb_window_t root, bool wanted)
        : m_connection(connection)
    {
        if (wanted)
            m_cookie = xcb_get_geometry(connection, root);
    }
    ~DockRoleRootGeometry()
    {
        if (m_cookie)
            xcb_discard_reply(m_connection, m_cookie->sequence);
    }
    DockRoleRootGeometry(const DockRoleRootGeometry&) = delete;
    DockRoleRootGeometry& operator=(const DockRoleRootGeometry&) = delete;

    std::optional<QRect> take()
    {
        if (!m_cookie)
            return std::nullopt;
        const xcb_get_geometry_cookie_t cookie = *m_cookie;
        m_cookie.reset();
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_connection, cookie, nullptr);
        std::optional<QRect> size;
        if (geometry)
            size = QRect(0, 0, geometry->width, geometry->height);
        std::free(geometry);
        return size;
    }

private:
    xcb_connection_t* m_connection;
    std::optional<xcb_get_geometry_cookie_t> m_cookie;
};

// Writes the strut that keeps the edge beneath `frame` (_NET_WM_STRUT_PARTIAL
// and the older _NET_WM_STRUT), measured from the edges of the root window
// (its size in `rootGeometry`, asked for when there is a frame) over the
// monitors of the window's screen; removes both where there is no frame or no
// edge can be kept.
void writeReservedEdge(xcb_connection_t* connection, xcb_atom_t strutPartial, xcb_atom_t strutWhole,
                       const QWindow& window, const std::optional<QRect>& frame, DockRoleRootGeometry& rootGeometry)
{
    const auto id = xcb_window_t(window.winId());
    if (strutPartial == XCB_ATOM_NONE || strutWhole == XCB_ATOM_NONE)
        return;
    std::optional<DockEdgeStrut> strut;
    if (frame) {
        if (const std::optional<QRect> root = rootGeometry.take()) {
            QList<QRect> monitors;
            if (const QScreen* screen = window.screen()) {
                for (const QScreen* sibling : screen->virtualSiblings()) {
                    if (const QPlatformScreen* platform = sibling->handle())
                        monitors.append(platform->geometry());
                }
            }
            strut = bottomEdgeStrut(dockRoleNativeFrame(window, *frame), *root, monitors);
        }
    }
    if (!strut) {
        for (const xcb_atom_t atom : {strutPartial, strutWhole})
            xcb_delete_property(connection, id, atom);
        return;
    }
    // left, right, top, bottom, then the start and end of each side.
    const uint32_t partial[12] = {0, 0, 0, strut->bottom, 0, 0, 0, 0, 0, 0, strut->startX, strut->endX};
    const uint32_t whole[4] = {0, 0, 0, strut->bottom};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, strutPartial, XCB_ATOM_CARDINAL, 32, 12, partial);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, strutWhole, XCB_ATOM_CARDINAL, 32, 4, whole);
}

} // namespace

X11DockWindowRole::X11DockWindowRole() = default;
X11DockWindowRole::~X11DockWindowRole() = default;

const X11DockWindowRole::Atoms& X11DockWindowRole::atoms(xcb_connection_t* connection)
{
    if (m_atoms && m_atoms->connection == connection)
        return *m_atoms;
    const PinnedWindowAtomsWithOwn answered = pinnedWindowAtomsWithOwn(
        connection, {DockWindowRole::panelMarkerName, "_NET_CURRENT_DESKTOP", "_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"});
    auto atoms = std::make_unique<Atoms>();
    atoms->pinned = answered.pinned;
    atoms->marker = answered.own[0];
    atoms->currentDesktop = answered.own[1];
    atoms->strutPartial = answered.own[2];
    atoms->strut = answered.own[3];
    // Kept only when the server answered every name; a name left without an
    // answer is asked for again by the next call.
    atoms->connection = answered.complete ? connection : nullptr;
    m_atoms = std::move(atoms);
    return *m_atoms;
}

void X11DockWindowRole::apply(QWindow& window)
{
    xcb_connection_t* connection = dockRoleConnection(window);
    using QNativeInterface::Private::QXcbWindow;
    auto* xcbWindow = window.nativeInterface<QXcbWindow>();
    if (!xcbWindow || !connection)
        return;

    // Qt puts DOCK first in _NET_WM_WINDOW_TYPE and keeps it there.
    xcbWindow->setWindowType(QXcbWindow::Dock);

    const Atoms& atoms = this->atoms(connection);
    const auto id = xcb_window_t(window.winId());
    const std::optional<QRect> edge = reservedEdge(window);
    // Everything the hints are made from is asked for before any answer is
    // waited for.
    const xcb_window_t root = dockRoleRoot(connection, window);
    DockRoleDesktop desktop(connection, root, atoms.currentDesktop, placement(window));
    PinnedWindowReads reads(connection, atoms.pinned, id, window.isVisible());
    DockRoleRootGeometry rootGeometry(connection, root, edge.has_value());

    pinWindowOnDesktop(connection, atoms.pinned, id, reads, desktop.take());
    if (atoms.marker != XCB_ATOM_NONE)
        writePinnedWindowCardinal(connection, id, atoms.marker, DockWindowRole::panelMarkerValue);
    writeReservedEdge(connection, atoms.strutPartial, atoms.strut, window, edge, rootGeometry);
    xcb_flush(connection);
}

void X11DockWindowRole::setPlacement(QWindow& window, DockDesktopPlacement placement)
{
    rememberPlacement(window, placement);
    xcb_connection_t* connection = dockRoleConnection(window);
    if (!connection)
        return;
    const Atoms& atoms = this->atoms(connection);
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = dockRoleRoot(connection, window);
    DockRoleDesktop desktop(connection, root, atoms.currentDesktop, placement);
    if (window.isVisible()) {
        // Without a current desktop to name there is nothing to ask for.
        if (const std::optional<uint32_t> number = desktop.take())
            moveMappedWindowToDesktop(connection, atoms.pinned, root, id, *number);
    } else {
        PinnedWindowReads reads(connection, atoms.pinned, id, false);
        pinWindowOnDesktop(connection, atoms.pinned, id, reads, desktop.take());
    }
    xcb_flush(connection);
}

void X11DockWindowRole::reserveEdge(QWindow& window, const std::optional<QRect>& frame)
{
    rememberReservedEdge(window, frame);
    if (xcb_connection_t* connection = dockRoleConnection(window)) {
        const Atoms& atoms = this->atoms(connection);
        DockRoleRootGeometry rootGeometry(connection, dockRoleRoot(connection, window), frame.has_value());
        writeReservedEdge(connection, atoms.strutPartial, atoms.strut, window, frame, rootGeometry);
        xcb_flush(connection);
    }
}

std::optional<quint32> X11DockWindowRole::desktop(QWindow& window)
{
    xcb_connection_t* connection = dockRoleConnection(window);
    if (!connection)
        return std::nullopt;
    return PendingPinnedCardinal(connection, xcb_window_t(window.winId()), atoms(connection).pinned.desktop).take();
}

} // namespace pierlane
