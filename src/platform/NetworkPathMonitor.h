#pragma once

// The network path: whether the machine is online and over which medium,
// followed while a watch lives. The system's source (NetworkManager here) is
// in the network module, so nothing of it is mapped before a face that shows
// the path first asks (ModuleNetworkPathMonitor).

#include <functional>
#include <memory>

namespace pierlane {

enum class NetworkReachability { unknown, disconnected, local, site, online };
enum class NetworkMedium { unknown, ethernet, cellular, wifi, bluetooth };

struct NetworkPath {
    NetworkReachability reachability = NetworkReachability::unknown;
    NetworkMedium medium = NetworkMedium::unknown;

    bool operator==(const NetworkPath&) const = default;
};

class NetworkPathWatch {
public:
    virtual ~NetworkPathWatch() = default;
    virtual NetworkPath current() const = 0;
};

class NetworkPathMonitor {
public:
    virtual ~NetworkPathMonitor() = default;
    // A watch that calls `changed` on the calling (main) thread after each
    // change of the path; null where the system offers no source for it.
    virtual std::unique_ptr<NetworkPathWatch> watch(std::function<void()> changed) = 0;
};

} // namespace pierlane
