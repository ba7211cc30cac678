#pragma once

// Re-runs one recovery step after a desktop change, four times at growing
// intervals (0.15, 0.4, 0.8 and 1.5 seconds apart), until stopped.

#include "dock/visibility/DockVisibilityEnvironment.h"

#include <QObject>

#include <functional>

namespace pierlane {

class DockRecoverySchedule : public QObject {
    Q_OBJECT
public:
    static constexpr double delays[] = {0.15, 0.4, 0.8, 1.5};

    explicit DockRecoverySchedule(DockScheduler schedule, QObject* parent = nullptr);

    // Replaces any running schedule.
    void start(std::function<void()> action);
    void stop();
    bool isRunning() const { return m_running; }
    int generation() const { return m_generation; }

private:
    void runAfter(int index, int generation);

    DockScheduler m_schedule;
    std::function<void()> m_action;
    int m_generation = 0;
    bool m_running = false;
};

} // namespace pierlane
