#pragma once

// Holds off the machine's sleep while a take is busy, so that a sleep that
// comes during a take waits for it to be stopped and its file saved (the
// session stops a busy take when the sleep is announced). The delay is asked
// for when the session's phase turns busy and released as soon as it rests
// again, saved or failed: it is never held while no take is busy, and each
// take asks for one of its own, once.

#include <QObject>
#include <QString>

#include <memory>

namespace pierlane {

class RecordingSession;
class SessionState;
class SleepDelayLock;

class RecordingSleepGuard : public QObject {
    Q_OBJECT

public:
    // What the system shows where it lists who delays a sleep.
    static inline const QString reason = QStringLiteral("Saving the screen recording");

    // Follows `session`; `login` grants the delays (none: sleep is never
    // delayed). Both outlive the guard.
    RecordingSleepGuard(RecordingSession& session, SessionState* login, QObject* parent = nullptr);
    ~RecordingSleepGuard() override;

    // Whether a delay is held now.
    bool holding() const { return m_lock != nullptr; }

private:
    void follow();

    RecordingSession& m_session;
    SessionState* m_login;
    // The busy take asked for its delay (once, granted or not).
    bool m_asked = false;
    std::unique_ptr<SleepDelayLock> m_lock;
};

} // namespace pierlane
