#pragma once

// A network path set by tests; without a source (setAvailable(false)) no
// watch is made.

#include "platform/NetworkPathMonitor.h"

#include <QList>

namespace pierlane {

class MemoryNetworkPathMonitor final : public NetworkPathMonitor {
public:
    MemoryNetworkPathMonitor();
    ~MemoryNetworkPathMonitor() override;

    std::unique_ptr<NetworkPathWatch> watch(std::function<void()> changed) override;

    void setAvailable(bool available) { m_available = available; }
    // Sets the path; each live watch hears of a change.
    void setPath(const NetworkPath& path);
    NetworkPath path() const { return m_path; }
    int watchCount() const { return int(m_watches.size()); }

private:
    class Watch;
    bool m_available = true;
    NetworkPath m_path;
    QList<Watch*> m_watches;
};

} // namespace pierlane
