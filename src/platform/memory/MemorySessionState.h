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
};

} // namespace pierlane
