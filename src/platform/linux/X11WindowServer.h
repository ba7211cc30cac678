#pragma once

// The window list of an EWMH window manager. The backend opens its own
// connection to the X server, reads _NET_CLIENT_LIST_STACKING (or
// _NET_CLIENT_LIST) and each client's properties, and follows the root
// window's list and active window and every client's name, state and
// desktop. The actions are the client messages a pager sends.

#include "platform/WindowServer.h"

#include <QString>

#include <memory>

namespace pierlane {

class X11EwmhAtoms;

class X11WindowServer : public WindowServer {
    Q_OBJECT
public:
    // `displayName` like ":0"; empty means $DISPLAY.
    explicit X11WindowServer(const QString& displayName = {}, QObject* parent = nullptr,
                             std::shared_ptr<X11EwmhAtoms> atoms = {});
    ~X11WindowServer() override;

    bool open() override;
    void close() override;
    bool isOpen() const override;

    QList<ServerWindow> windows() const override;
    std::optional<quint32> activeWindow() const override;

    bool activate(quint32 id) override;
    bool minimize(quint32 id) override;
    bool close(quint32 id) override;

private:
    struct Connection;

    void processEvents();
    void scheduleProcessing() const;

    QString m_displayName;
    // The EWMH atoms shared with the session's other root connections.
    std::shared_ptr<X11EwmhAtoms> m_atoms;
    std::unique_ptr<Connection> m_connection;
};

} // namespace pierlane
