// The entry of the network module: the application loads it the first time
// something is fetched or the network path is first watched
// (ModuleHttpTransport, ModuleNetworkPathMonitor), so that Qt Network and
// what it brings (Kerberos, libproxy, Brotli) are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/QtHttpTransport.h"
#include "platform/linux/QtNetworkPathMonitor.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::HttpTransport* pierlane_create_http_transport()
{
    return new pierlane::QtHttpTransport();
}

extern "C" Q_DECL_EXPORT pierlane::NetworkPathMonitor* pierlane_create_network_path_monitor()
{
    return new pierlane::QtNetworkPathMonitor();
}

static_assert(std::is_same_v<decltype(&pierlane_create_http_transport), pierlane::NetworkModule::TransportFactory>);
static_assert(
    std::is_same_v<decltype(&pierlane_create_network_path_monitor), pierlane::NetworkModule::PathMonitorFactory>);
