/*
 * Hands the caller's callback to the monitor that m_monitor yields and returns the watch made
 * there.
 */
#include "platform/ModuleNetworkPathMonitor.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleNetworkPathMonitor::ModuleNetworkPathMonitor(QStringList folders)
    : m_monitor(QString::fromLatin1(NetworkModule::fileName), NetworkModule::pathMonitorSymbol, std::move(folders))
{
}

ModuleNetworkPathMonitor::~ModuleNetworkPathMonitor() = default;

std::unique_ptr<NetworkPathWatch> ModuleNetworkPathMonitor::watch(std::function<void()> changed)
{
    if (NetworkPathMonitor* monitor = m_monitor.get())
        return monitor->watch(std::move(changed));
    // `changed` is dropped without being called, so the caller must test for null before using the
    // watch.
    return nullptr;
}

bool ModuleNetworkPathMonitor::isLoaded() const
{
    return m_monitor.isLoaded();
}

} // namespace pierlane
