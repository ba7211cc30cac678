/*
 * Runs an action through a chain of one-shot timers, each arming the next after its run. The
 * generation number ties a timer to the start() that armed it.
 */
#include "dock/visibility/DockRecoverySchedule.h"

#include <QPointer>

#include <iterator>

namespace pierlane {

DockRecoverySchedule::DockRecoverySchedule(DockScheduler schedule, QObject* parent)
    : QObject(parent)
    , m_schedule(std::move(schedule))
{
}

void DockRecoverySchedule::start(std::function<void()> action)
{
    stop();
    m_action = std::move(action);
    m_running = true;
    runAfter(0, m_generation);
}

void DockRecoverySchedule::stop()
{
    // Timers already handed out are not cancelled; they find a newer generation and do nothing.
    ++m_generation;
    m_running = false;
    m_action = nullptr;
}

void DockRecoverySchedule::runAfter(int index, int generation)
{
    if (index >= static_cast<int>(std::size(delays))) {
        m_running = false;
        return;
    }
    QPointer<DockRecoverySchedule> self(this);
    // Each delay counts from the previous run, so the runs fall about 0.15, 0.55, 1.35 and 2.85
    // seconds after start().
    m_schedule(delays[index], this, [self, index, generation] {
        if (!self || self->m_generation != generation)
            return;
        // The action may stop or restart the schedule.
        const std::function<void()> action = self->m_action;
        if (action)
            action();
        if (self && self->m_generation == generation)
            self->runAfter(index + 1, generation);
    });
}

} // namespace pierlane
