#pragma once

// A pointer driven by tests: they move it (announced only while someone
// follows it, as the system would) or place it silently, and can make
// following impossible.

#include "platform/PointerMonitor.h"

namespace pierlane {

class MemoryPointerMonitor : public PointerMonitor {
    Q_OBJECT
public:
    using PointerMonitor::PointerMonitor;
    ~MemoryPointerMonitor() override;

    std::optional<QPoint> position() const override { return m_position; }

    // Subscriptions fail from now on.
    void setAvailable(bool available) { m_available = available; }
    // The pointer moves to `position`; announced while watching.
    void moveTo(const QPoint& position);
    // The pointer is at `position` without anyone being told.
    void place(std::optional<QPoint> position) { m_position = position; }

    // How often watching the system began.
    int starts() const { return m_starts; }

protected:
    bool startWatching() override;
    void stopWatching() override {}

private:
    bool m_available = true;
    std::optional<QPoint> m_position;
    int m_starts = 0;
};

} // namespace pierlane
