#pragma once

// HTTP exchanges over Qt Network: a network manager of its own for each
// exchange, on the thread that starts it, set up so that nothing is kept or
// shared between exchanges (no cookie jar, no cache, no connection another
// exchange opened) and nothing is followed or answered on the caller's
// behalf (redirects, authentication challenges).

#include "platform/HttpTransport.h"

namespace pierlane {

class QtHttpTransport final : public HttpTransport {
public:
    std::unique_ptr<HttpExchange> start(const HttpRequest& request, HttpHandlers handlers) override;
};

} // namespace pierlane
