// The entry of the WebSocket module: the application loads it the first time
// a reply is sent to the agent host (ModuleWebSocketClients), so that Qt
// WebSockets is mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/QtWebSocketClients.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::WebSocketClients* pierlane_create_web_socket_clients()
{
    return new pierlane::QtWebSocketClients();
}

static_assert(std::is_same_v<decltype(&pierlane_create_web_socket_clients),
                             pierlane::WebSocketClientsModule::ClientsFactory>);
