#pragma once

// Session conditions that tests set by hand. It starts ready with an awake,
// active and unlocked session unless told otherwise.

#include "platform/SessionState.h"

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
};

} // namespace pierlane
