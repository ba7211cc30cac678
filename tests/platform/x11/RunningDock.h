#pragma once

// A PierLane run by a test on its X server: starting and stopping the
// process, and finding its dock panel, the viewable client window that
// carries the panel's marker property (read with a connection of the test's
// own).

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace pierlane::testsupport {

struct PanelWindow {
    uint32_t id = 0;
    QRect frame;
};

// The viewable client window that carries PierLane's panel marker.
inline std::optional<PanelWindow> markedPanel(const QString& display)
{
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::optional<PanelWindow> found;
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return found;
    }
    const auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t marker = atom("_PIERLANE_DOCK_PANEL");
    xcb_get_property_reply_t* clients = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 1024), nullptr);
    const int count = clients ? xcb_get_property_value_length(clients) / 4 : 0;
    for (int i = 0; i < count && !found; ++i) {
        const xcb_window_t window = static_cast<const xcb_window_t*>(xcb_get_property_value(clients))[i];
        xcb_get_property_reply_t* mark = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, marker, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        const bool marked = mark && xcb_get_property_value_length(mark) == 4
            && *static_cast<const uint32_t*>(xcb_get_property_value(mark)) == 1;
        std::free(mark);
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!marked || !viewable)
            continue;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        if (geometry && geometry->width > 0 && geometry->height > 0)
            found = PanelWindow{window, QRect(geometry->x, geometry->y, geometry->width, geometry->height)};
        std::free(geometry);
    }
    std::free(clients);
    xcb_disconnect(connection);
    return found;
}

// Starts the program with its output thrown away.
inline bool startQuietly(QProcess& process, const QString& program, const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    return process.waitForStarted(10000);
}

// Asks the process to end, and kills it when it does not.
inline void stopGently(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

} // namespace pierlane::testsupport
