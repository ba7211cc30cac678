#include "platform/ModuleHttpTransport.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleHttpTransport::ModuleHttpTransport(QStringList folders)
    : m_transport(QString::fromLatin1(NetworkModule::fileName), NetworkModule::transportSymbol, std::move(folders))
{
}

ModuleHttpTransport::~ModuleHttpTransport() = default;

std::unique_ptr<HttpExchange> ModuleHttpTransport::start(const HttpRequest& request, HttpHandlers handlers)
{
    if (HttpTransport* transport = m_transport.get())
        return transport->start(request, std::move(handlers));
    // `handlers` is still whole here, since the move above happens only on the path that returns.
    // Only `finished` is needed.
    return unavailableHttpExchange(std::move(handlers.finished));
}

bool ModuleHttpTransport::isLoaded() const
{
    return m_transport.isLoaded();
}

} // namespace pierlane
