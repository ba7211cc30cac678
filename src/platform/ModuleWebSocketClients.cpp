/*
 * Makes WebSocket connections through the backend that m_clients yields, and gives the holder's
 * error text when there is none.
 */
#include "platform/ModuleWebSocketClients.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleWebSocketClients::ModuleWebSocketClients(QStringList folders)
    : m_clients(QString::fromLatin1(WebSocketClientsModule::fileName), WebSocketClientsModule::clientsSymbol,
                std::move(folders))
{
}

ModuleWebSocketClients::~ModuleWebSocketClients() = default;

std::unique_ptr<WebSocketConnection> ModuleWebSocketClients::connection()
{
    if (WebSocketClients* clients = m_clients.get())
        return clients->connection();
    return nullptr;
}

QString ModuleWebSocketClients::errorString() const
{
    // This doesn't ask for the backend, so the text is of use after connection() has returned
    // null.
    return m_clients.errorString();
}

} // namespace pierlane
