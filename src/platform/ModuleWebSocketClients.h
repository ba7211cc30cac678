#pragma once

// Client WebSocket connections through the WebSocket module
// (BackendModuleEntries.h): Qt WebSockets is mapped only once the first
// connection is asked for, never while the application starts and never by
// a dock that sends nothing over one. A module that cannot be loaded makes
// no connection, and errorString() says why. Any thread; each connection
// lives on the thread that asked for it.

#include "platform/BackendModule.h"
#include "platform/WebSocketClients.h"

#include <QStringList>

namespace pierlane {

class ModuleWebSocketClients final : public WebSocketClients {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleWebSocketClients(QStringList folders = {});
    ~ModuleWebSocketClients() override;

    std::unique_ptr<WebSocketConnection> connection() override;
    QString errorString() const override;

    // Whether the module's maker is there (for checks that nothing is mapped
    // before the first connection).
    bool isLoaded() const { return m_clients.isLoaded(); }

private:
    BackendModuleObject<WebSocketClients> m_clients;
};

} // namespace pierlane
