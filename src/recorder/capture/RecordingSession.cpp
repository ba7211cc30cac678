#include "recorder/capture/RecordingSession.h"

#include <QMetaObject>

namespace pierlane {

RecordingSession::RecordingSession(QObject* parent)
    : QObject(parent)
{
}

bool RecordingSession::isBusy(RecordingPhase phase)
{
    switch (phase) {
    case RecordingPhase::preparing:
    case RecordingPhase::countdown:
    case RecordingPhase::starting:
    case RecordingPhase::recording:
    case RecordingPhase::stopping:
        return true;
    case RecordingPhase::idle:
    case RecordingPhase::ready:
    case RecordingPhase::failed:
        return false;
    }
    return false;
}

void RecordingSession::shutdown(std::function<void(bool)> done)
{
    m_shuttingDown = true;
    if (done)
        m_shutdownWaiters.append(std::move(done));
    if (m_shutdownInFlight)
        return;
    m_shutdownInFlight = true;
    if (m_shutdownHangs)
        return;
    QMetaObject::invokeMethod(this, &RecordingSession::finishShutdown, Qt::QueuedConnection);
}

void RecordingSession::finishShutdown()
{
    if (isBusy(m_phase))
        setPhase(m_takeSaves ? RecordingPhase::ready : RecordingPhase::failed);
    const bool mayQuit = m_phase != RecordingPhase::failed;
    m_shutdownInFlight = false;
    const QList<std::function<void(bool)>> waiters = std::exchange(m_shutdownWaiters, {});
    for (const std::function<void(bool)>& done : waiters)
        done(mayQuit);
}

void RecordingSession::resumeAfterCancelledTermination()
{
    if (isBusy(m_phase))
        return;
    m_shuttingDown = false;
    m_shutdownInFlight = false;
    m_shutdownWaiters.clear();
}

void RecordingSession::stop()
{
}

void RecordingSession::setStateForTesting(RecordingPhase phase, std::optional<QString> error)
{
    m_error = std::move(error);
    setPhase(phase);
}

void RecordingSession::setPhase(RecordingPhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit phaseChanged(phase);
}

} // namespace pierlane
