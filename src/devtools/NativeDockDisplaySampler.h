#pragma once

// The frame sampler of the live exercise: samples the dock panel once per
// displayed frame while an exercise measures it. No exercise runs yet, so
// the sampler is created idle and never starts.

namespace pierlane {

class NativeDockDisplaySampler {
public:
    NativeDockDisplaySampler() = default;

    bool isRunning() const { return m_running; }
    // Ends the sampling.
    void stop() { m_running = false; }

private:
    bool m_running = false;
};

} // namespace pierlane
