#pragma once

// HTTP exchanges through the network module (BackendModuleEntries.h): Qt
// Network and the libraries it brings are mapped the first time something is
// fetched, never by a dock that fetches nothing. Where the module cannot be
// loaded, every exchange fails as one that reached no host does (transport,
// HttpTransport::unavailableText()). Any thread.

#include "platform/BackendModule.h"
#include "platform/HttpTransport.h"

#include <QStringList>

namespace pierlane {

class ModuleHttpTransport final : public HttpTransport {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleHttpTransport(QStringList folders = {});
    ~ModuleHttpTransport() override;

    std::unique_ptr<HttpExchange> start(const HttpRequest& request, HttpHandlers handlers) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before the first exchange).
    bool isLoaded() const;

private:
    BackendModuleObject<HttpTransport> m_transport;
};

} // namespace pierlane
