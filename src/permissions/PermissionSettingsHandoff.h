#pragma once

#include <QString>

namespace pierlane {

// The hand-off to the desktop's settings for a permission. Linux/X11 has no
// privacy panes to open, so the hand-off stays idle and reports that it could
// not open one.
class PermissionSettingsHandoff {
public:
    enum class Phase { idle, opening, inSettings };
    struct State {
        Phase phase = Phase::idle;
    };

    static PermissionSettingsHandoff& shared();
    static bool open(const QString& destination);

    const State& state() const { return m_state; }
    // For the in-memory picture in tests.
    void setPhase(Phase phase) { m_state.phase = phase; }

private:
    State m_state;
};

} // namespace pierlane
