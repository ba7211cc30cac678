#pragma once

// Session conditions that tests set by hand. It starts ready with an awake,
// active and unlocked session unless told otherwise. Sleep delays are
// granted at once and counted while held; a test can refuse them.

#include "platform/SessionState.h"

#include <QStringList>

#include <memory>

namespace pierlane {

class MemorySessionState final : public SessionState {
    Q_OBJECT

public:
    explicit MemorySessionState(const SessionConditions& conditions = {}, bool ready = true,
                                QObject* parent = nullptr)
        : SessionState(parent)
    {
        publish(conditions);
        if (ready)
            markReady();
    }

    void set(const SessionConditions& conditions) { publish(conditions); }
    void setReady() { markReady(); }
    // The login manager's notice of a sleep starting or ending, as the
    // system backend takes it: the sleeping condition follows, then the
    // notice is passed on.
    void announceSleep(bool starting)
    {
        SessionConditions next = conditions();
        next.sleeping = starting;
        publish(next);
        noticeSleep(starting);
    }

    std::unique_ptr<SleepDelayLock> delaySleep(const QString& reason) override
    {
        m_delayReasons.append(reason);
        if (!m_delaysGranted)
            return nullptr;
        return std::make_unique<Lock>(m_delaysHeld);
    }
    // The sleep delays held now, and the reason of every one asked for.
    int sleepDelaysHeld() const { return *m_delaysHeld; }
    const QStringList& sleepDelayReasons() const { return m_delayReasons; }
    // Whether a delay asked for is granted (the default).
    void setSleepDelaysGranted(bool granted) { m_delaysGranted = granted; }

private:
    // Counted while it lives; the count may outlive the session state.
    class Lock final : public SleepDelayLock {
    public:
        explicit Lock(std::shared_ptr<int> held)
            : m_held(std::move(held))
        {
            ++*m_held;
        }
        ~Lock() override { --*m_held; }

    private:
        std::shared_ptr<int> m_held;
    };

    std::shared_ptr<int> m_delaysHeld = std::make_shared<int>(0);
    QStringList m_delayReasons;
    bool m_delaysGranted = true;
};

} // namespace pierlane
