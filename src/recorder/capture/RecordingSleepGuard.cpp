/*
 * Keeps at most one sleep delay in step with the session's phase, which follow reads afresh each
 * time it runs.
 */
#include "recorder/capture/RecordingSleepGuard.h"

#include "platform/SessionState.h"
#include "recorder/capture/RecordingSession.h"

namespace pierlane {

RecordingSleepGuard::RecordingSleepGuard(RecordingSession& session, SessionState* login, QObject* parent)
    : QObject(parent)
    , m_session(session)
    , m_login(login)
{
    connect(&m_session, &RecordingSession::phaseChanged, this, &RecordingSleepGuard::follow);
    // A session already busy sends no signal for that, so its phase is read once here.
    follow();
}

RecordingSleepGuard::~RecordingSleepGuard() = default;

void RecordingSleepGuard::follow()
{
    if (!RecordingSession::isBusy(m_session.phase())) {
        m_lock.reset();
        m_asked = false;
        return;
    }
    if (m_asked || !m_login)
        return;
    // Set before asking, so a refusal is not retried.
    m_asked = true;
    m_lock = m_login->delaySleep(reason);
}

} // namespace pierlane
