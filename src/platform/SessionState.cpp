/*
 * Stores session conditions and a one-way ready flag, signalling only on change, while sleep
 * notices pass through unfiltered.
 */
#include "platform/SessionState.h"

namespace pierlane {

SessionState::SessionState(QObject* parent)
    : QObject(parent)
{
}

std::unique_ptr<SleepDelayLock> SessionState::delaySleep(const QString&)
{
    return nullptr;
}

void SessionState::publish(const SessionConditions& conditions)
{
    if (m_conditions == conditions)
        return;
    // Stored before the signal, so a slot calling conditions() already reads the new value.
    m_conditions = conditions;
    emit conditionsChanged(m_conditions);
}

void SessionState::markReady()
{
    if (m_ready)
        return;
    m_ready = true;
    emit readyChanged(true);
}

void SessionState::noticeSleep(bool starting)
{
    if (starting)
        emit willSleep();
    else
        emit didWake();
}

} // namespace pierlane
