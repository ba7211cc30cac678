#pragma once

// Window events of one process on an EWMH window manager. Each registration
// opens a connection of its own (xcb connections may be used from any
// thread, so it is built off the main thread) and, once installed, reads it
// through a socket notifier created on the main thread.
//
// - The process's windows: the clients of _NET_CLIENT_LIST whose _NET_WM_PID
//   is the process, front first by the stacking order.
// - Window-level events come from StructureNotify on the client window: a
//   ConfigureNotify (a reparenting window manager sends a synthetic one when
//   it moves the frame) is a resize when the size changed and a move
//   otherwise; UnmapNotify is a minimise, MapNotify a restore.
// - "AXWindowCreated" is _NET_CLIENT_LIST growing by a window of the process,
//   "AXFocusedWindowChanged" _NET_ACTIVE_WINDOW naming one of its windows.
// - The overview ("AXExpose…") events do not exist on X11: asking for them
//   fails, so an overview registration is never made here.
//
// The window manager answers for every client, so the process is always
// trusted and no request waits on the application itself.

#include "platform/WindowEvents.h"

#include <QString>

namespace pierlane {

class X11WindowEvents : public WindowEvents {
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11WindowEvents(const QString& displayName = {});

    bool trusted() const override { return true; }
    std::unique_ptr<WindowEventRegistration> createObserver(qint64 pid, double requestTimeout) override;

private:
    QString m_displayName;
};

} // namespace pierlane
