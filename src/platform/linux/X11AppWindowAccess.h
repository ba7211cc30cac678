#pragma once

// The windows of one application under an EWMH window manager: the clients
// of _NET_CLIENT_LIST whose _NET_WM_PID is the process (on this host), with
// their names, state and the actions the window manager allows. The actions
// are the requests a pager sends. The backend opens its own connection to the
// X server on first use; every call waits for its answers at most as long as
// it is told, so a stalled server cannot hold the caller.

#include "platform/AppWindowAccess.h"

#include <QMutex>
#include <QString>

#include <functional>

#include <memory>

namespace pierlane {

class X11EwmhAtoms;

class X11AppWindowAccess : public AppWindowAccess {
public:
    // `displayName` like ":0"; empty means $DISPLAY. `hostName` is this
    // machine's name as clients write it into WM_CLIENT_MACHINE; empty means
    // the system's host name.
    explicit X11AppWindowAccess(const QString& displayName = {}, const QString& hostName = {},
                                std::shared_ptr<X11EwmhAtoms> atoms = {});
    ~X11AppWindowAccess() override;

    X11AppWindowAccess(const X11AppWindowAccess&) = delete;
    X11AppWindowAccess& operator=(const X11AppWindowAccess&) = delete;

    // X11 lets every client read and manage every window.
    bool isTrusted() override { return true; }
    std::optional<QList<quint32>> windows(qint32 pid, std::chrono::milliseconds timeout) override;
    AppWindowFacts window(quint32 id, std::chrono::milliseconds timeout) override;
    // Minimising asks for the iconic state (WM_CHANGE_STATE); restoring asks
    // the window manager to activate the window, which maps it again.
    AppWindowAccessResult setMinimized(quint32 id, bool minimized) override;
    AppWindowAccessResult raise(quint32 id) override;
    // X11 has no main window apart from the focused one: raise() does that.
    AppWindowAccessResult setMain(quint32 id) override;
    AppWindowAccessResult pressClose(quint32 id) override;

private:
    struct Connection;

    // The open connection, opened now when needed; nullptr when the server
    // cannot be reached. Called with the mutex held.
    struct ActionTarget;
    Connection* connection();
    // Runs `request` on the window `id` under the lock, once the window is
    // known to exist and to answer.
    AppWindowAccessResult act(quint32 id,
                              const std::function<AppWindowAccessResult(Connection&, const ActionTarget&)>& request);

    QMutex m_mutex;
    QString m_displayName;
    // The EWMH atoms shared with the session's other root connections.
    std::shared_ptr<X11EwmhAtoms> m_atoms;
    QString m_hostName;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
