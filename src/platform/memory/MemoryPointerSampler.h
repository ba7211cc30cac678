#pragma once

// A pointer that tests move and click by hand.

#include "platform/PointerSampler.h"

namespace pierlane {

class MemoryPointerSampler : public PointerSampler {
public:
    State state() override { return m_state; }
    quint32 primaryButtonPresses() override { return m_presses; }

    void place(std::optional<QPoint> location) { m_state.location = location; }
    // The primary button goes down (a press counted) or up.
    void press();
    void release() { m_state.primaryButtonDown = false; }
    // A press and its release between two readings.
    void click();

private:
    State m_state;
    quint32 m_presses = 0;
};

} // namespace pierlane
