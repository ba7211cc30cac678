/*
 * Hands out watches that add themselves to the monitor's list as raw pointers while they live and
 * read the path straight from it. A new path calls back the listed watches. Each watch keeps a
 * reference to the monitor, so the monitor must outlive them all.
 */
#include "platform/memory/MemoryNetworkPathMonitor.h"

namespace pierlane {

class MemoryNetworkPathMonitor::Watch final : public NetworkPathWatch {
public:
    Watch(MemoryNetworkPathMonitor& monitor, std::function<void()> changed)
        : m_monitor(monitor)
        , m_changed(std::move(changed))
    {
        m_monitor.m_watches.append(this);
    }
    ~Watch() override { m_monitor.m_watches.removeOne(this); }
    NetworkPath current() const override { return m_monitor.m_path; }
    void changed() const
    {
        if (m_changed)
            m_changed();
    }

private:
    MemoryNetworkPathMonitor& m_monitor;
    std::function<void()> m_changed;
};

MemoryNetworkPathMonitor::MemoryNetworkPathMonitor() = default;
MemoryNetworkPathMonitor::~MemoryNetworkPathMonitor() = default;

std::unique_ptr<NetworkPathWatch> MemoryNetworkPathMonitor::watch(std::function<void()> changed)
{
    if (!m_available)
        return nullptr;
    return std::make_unique<Watch>(*this, std::move(changed));
}

void MemoryNetworkPathMonitor::setPath(const NetworkPath& path)
{
    if (path == m_path)
        return;
    m_path = path;
    // A callback may create or destroy watches and so change m_watches. The loop walks a copy, and
    // a watch that has left the list before its turn is skipped rather than called through a
    // dangling pointer.
    const QList<Watch*> watches = m_watches;
    for (Watch* watch : watches) {
        if (m_watches.contains(watch))
            watch->changed();
    }
}

} // namespace pierlane
