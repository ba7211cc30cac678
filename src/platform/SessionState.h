#pragma once

// The state of the login session that decides whether what the user does
// may be watched: whether the machine is going to sleep, whether the
// displays are powered down, whether this session is the seat's active one
// and whether the screen is locked. A backend reads the initial states when
// it starts and follows every change; `ready()` turns true once the initial
// reads have answered (or given up), so a reader can wait for a state that
// is known rather than assumed. Beside the states, the login manager's
// notices around a sleep are passed on one by one, for readers that act on
// the moment of going to sleep or waking rather than on the state; a reader
// with work to save first holds the sleep off for a moment (delaySleep).

#include <QObject>
#include <QString>

#include <memory>

namespace pierlane {

struct SessionConditions {
    bool sleeping = false;      // the machine prepares for sleep or sleeps
    bool displayAsleep = false; // the displays are powered down
    bool sessionActive = true;  // this login session is the active one on its seat
    bool locked = false;        // the screen is locked or the screen saver covers it

    friend bool operator==(const SessionConditions&, const SessionConditions&) = default;
};

// A hold on the machine's next sleep: while it is held, the login manager
// that announced a sleep waits (for a short while it bounds itself) before
// the machine sleeps, so that work under way can be saved first. Releasing
// it (destroying it) lets the sleep go on.
class SleepDelayLock {
public:
    virtual ~SleepDelayLock() = default;
};

class SessionState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit SessionState(QObject* parent = nullptr);

    const SessionConditions& conditions() const { return m_conditions; }
    bool ready() const { return m_ready; }

    // Holds off the machine's sleep until the lock is released; `reason`
    // is what the system shows where it lists who delays a sleep. Quick on
    // the main thread: a backend that has to ask a service asks in the
    // background and holds from its answer on. None where this session
    // cannot delay a sleep.
    virtual std::unique_ptr<SleepDelayLock> delaySleep(const QString& reason);

signals:
    void conditionsChanged(const pierlane::SessionConditions& conditions);
    void readyChanged(bool ready);
    // The login manager announced a sleep, or its end. Every notice is passed
    // on, a repeated one too, and only once the conditions have taken it in;
    // the state read at start is not a notice.
    void willSleep();
    void didWake();

protected:
    // Publishes `conditions`; a call that changes nothing is silent.
    void publish(const SessionConditions& conditions);
    // The initial states are known; later calls change nothing.
    void markReady();
    // Passes on the login manager's notice of a sleep starting or ending.
    void noticeSleep(bool starting);

private:
    SessionConditions m_conditions;
    bool m_ready = false;
};

// The login session's state as logind, the screen saver and the X display's
// DPMS level give it; for the composition root.
std::unique_ptr<SessionState> makeLoginSessionState();

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::SessionConditions)
