#include "dock/visibility/DockFullscreenMonitor.h"

namespace pierlane {

DockFullscreenMonitor::DockFullscreenMonitor(DockScheduler schedule, QObject* context)
    : m_schedule(std::move(schedule))
    , m_context(context)
{
}

DockFullscreenMonitor::~DockFullscreenMonitor()
{
    *m_alive = false;
    if (m_trailing)
        *m_trailing = false;
}

void DockFullscreenMonitor::start(double windowInterval, std::function<double()> now,
                                  std::function<void()> refreshSpace, std::function<void()> refreshWindows)
{
    m_windowInterval = windowInterval;
    m_now = std::move(now);
    m_refreshSpace = std::move(refreshSpace);
    m_refreshWindows = std::move(refreshWindows);
    m_running = true;
}

void DockFullscreenMonitor::tick()
{
    if (!m_running)
        return;
    // The callbacks may stop or restart the monitor; keep them alive here.
    const std::function<void()> refreshSpace = m_refreshSpace;
    if (refreshSpace)
        refreshSpace();
    if (!m_running || !m_now)
        return;
    const double now = m_now();
    // A tick scheduled for the end of the interval counts as at its end.
    if (now - m_lastWindowRead >= m_windowInterval - 1e-9) {
        m_lastWindowRead = now;
        if (m_trailing) {
            *m_trailing = false;
            m_trailing.reset();
        }
        const std::function<void()> refreshWindows = m_refreshWindows;
        if (refreshWindows)
            refreshWindows();
        return;
    }
    // Throttled: one trailing tick brings the last change in.
    if (m_trailing || !m_schedule)
        return;
    auto live = std::make_shared<bool>(true);
    m_trailing = live;
    std::shared_ptr<bool> alive = m_alive;
    m_schedule(m_lastWindowRead + m_windowInterval - now, m_context, [this, live, alive] {
        if (!*alive || !*live)
            return;
        m_trailing.reset();
        tick();
    });
}

void DockFullscreenMonitor::stop()
{
    m_running = false;
    m_refreshSpace = nullptr;
    m_refreshWindows = nullptr;
    m_now = nullptr;
    m_lastWindowRead = -std::numeric_limits<double>::infinity();
    if (m_trailing) {
        *m_trailing = false;
        m_trailing.reset();
    }
}

} // namespace pierlane
