#pragma once

// Client WebSocket connections through Qt WebSockets.

#include "platform/WebSocketClients.h"

namespace pierlane {

class QtWebSocketClients final : public WebSocketClients {
public:
    std::unique_ptr<WebSocketConnection> connection() override;
};

} // namespace pierlane
