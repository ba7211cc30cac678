#pragma once

// A PierLane run by a test on its X server: starting and stopping the
// process, and finding its dock panel, the viewable client window that
// carries the panel's marker property (read with a connection of the test's
// own). The process runs in a process group of its own, which goes with it:
// a child it forked that never became a program of its own, or hangs, does
// not outlive the test.

#include "platform/x11/X11WindowReader.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <xcb/xcb.h>

#include <sys/types.h>
#include <csignal>
#include <unistd.h>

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

// The marked panel with its frame on the root window (a window manager's
// frame around it moves it there), while it is viewable.
inline std::optional<PanelWindow> markedPanelOnScreen(const QString& display)
{
    const std::optional<PanelWindow> panel = markedPanel(display);
    if (!panel)
        return std::nullopt;
    // The size and the origin from one moment of the server: the panel may
    // be moving or resizing meanwhile.
    const X11WindowReader reader(display);
    const QRect frame = reader.ok() ? reader.frame(panel->id) : QRect();
    if (frame.isEmpty())
        return std::nullopt;
    return PanelWindow{panel->id, frame};
}

// Where a process started by startInProcessGroup keeps the number of its group.
inline constexpr char processGroupProperty[] = "pierlaneTestProcessGroup";

// Starts the program as the leader of a process group of its own; whether it
// started.
inline bool startInProcessGroup(QProcess& process, const QString& program, const QStringList& arguments = {})
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return false;
    process.setProperty(processGroupProperty, process.processId());
    return true;
}

// Kills whatever is left of the process group of a process that
// startInProcessGroup started (the process itself has ended or is ended too).
inline void endProcessGroup(QProcess& process)
{
    const qint64 group = process.property(processGroupProperty).toLongLong();
    if (group > 1)
        ::kill(-pid_t(group), SIGKILL);
    process.setProperty(processGroupProperty, QVariant());
}

// Starts the program with its output thrown away, in a process group of its own.
inline bool startQuietly(QProcess& process, const QString& program, const QProcessEnvironment& environment)
{
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return startInProcessGroup(process, program);
}

// Asks the process to end, and kills it when it does not; then ends what is
// left of its process group.
inline void stopGently(QProcess& process)
{
    if (process.state() != QProcess::NotRunning) {
        process.terminate();
        if (!process.waitForFinished(15000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    endProcessGroup(process);
}

} // namespace pierlane::testsupport
