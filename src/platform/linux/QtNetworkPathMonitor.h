#pragma once

// The network path from Qt's network information (NetworkManager here).

#include "platform/NetworkPathMonitor.h"

namespace pierlane {

class QtNetworkPathMonitor final : public NetworkPathMonitor {
public:
    std::unique_ptr<NetworkPathWatch> watch(std::function<void()> changed) override;
};

} // namespace pierlane
