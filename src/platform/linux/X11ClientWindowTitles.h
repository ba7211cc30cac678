#pragma once

// The titles of an EWMH window manager's client windows: the clients of
// _NET_CLIENT_LIST_STACKING (or, from a manager that keeps no stacking list,
// _NET_CLIENT_LIST) with their _NET_WM_PID, WM_CLASS and _NET_WM_NAME (or
// WM_NAME). Each read opens its own short connection and closes it again, so
// reads on several threads share nothing.

#include "platform/ClientWindowTitles.h"

namespace pierlane {

class X11ClientWindowTitles : public ClientWindowTitles {
public:
    // `displayName` like ":0"; empty means $DISPLAY. `hostName` is this
    // machine's name as clients write it into WM_CLIENT_MACHINE; empty means
    // the system's host name.
    explicit X11ClientWindowTitles(const QString& displayName = {}, const QString& hostName = {});

    std::optional<QList<ClientWindowTitle>> read(std::chrono::milliseconds timeout) override;

private:
    QString m_displayName;
    QString m_hostName;
};

} // namespace pierlane
