#pragma once

// Whether the window state of the dock's screen is known, so that the
// controller may decide to show the dock. The controller does not read
// window state yet: a layout that places the panel on a screen makes it ready.

namespace pierlane {

class WindowStateGate {
public:
    bool ready() const { return m_ready; }
    // Raised each time the state is invalidated; a late answer for an older
    // generation is dropped.
    int generation() const { return m_generation; }

    void accept() { m_ready = true; }
    void invalidate()
    {
        m_ready = false;
        ++m_generation;
    }

private:
    bool m_ready = false;
    int m_generation = 0;
};

} // namespace pierlane
