#pragma once

// The network path through the network module (BackendModuleEntries.h),
// loaded the first time a path is watched. Without the module there is no
// source: watch() is null.

#include "platform/BackendModule.h"
#include "platform/NetworkPathMonitor.h"

#include <QStringList>

namespace pierlane {

class ModuleNetworkPathMonitor final : public NetworkPathMonitor {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleNetworkPathMonitor(QStringList folders = {});
    ~ModuleNetworkPathMonitor() override;

    std::unique_ptr<NetworkPathWatch> watch(std::function<void()> changed) override;

    bool isLoaded() const;

private:
    BackendModuleObject<NetworkPathMonitor> m_monitor;
};

} // namespace pierlane
