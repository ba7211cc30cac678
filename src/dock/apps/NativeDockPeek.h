#pragma once

// The Shift-hold peek at the system Dock's layout: holding Shift alone shows
// the system Dock preview in the dock. The recognition of Shift held alone is
// not built yet, so a started peek never becomes active; start, stop and
// cancel keep their contract (stop and cancel report the end of an active
// peek).

#include <QObject>

#include <functional>

namespace pierlane {

class NativeDockPeek : public QObject {
    Q_OBJECT

public:
    // The live state the gesture reads; absent members read the live state.
    struct Readers {
        std::function<Qt::KeyboardModifiers()> modifierFlags;
        std::function<Qt::MouseButtons()> pressedMouseButtons;
        std::function<double()> monotonicTime; // seconds
    };

    explicit NativeDockPeek(Readers readers = {}, QObject* parent = nullptr);

    // Nothing when already running. `enabled`: whether the peek may work at
    // all; `canBegin`: whether a peek may start now; `changed`: the peek
    // became active (true) or ended (false).
    void start(std::function<bool()> enabled, std::function<bool()> canBegin, std::function<void(bool)> changed);
    // Stops watching and reports the end of an active peek.
    void stop();
    // Ends a peek in progress, reporting it when one was active.
    void cancel();

    bool isRunning() const { return m_running; }
    bool isActive() const { return m_active; }
    const Readers& readers() const { return m_readers; }

private:
    Readers m_readers;
    std::function<bool()> m_enabled;
    std::function<bool()> m_canBegin;
    std::function<void(bool)> m_changed;
    bool m_running = false;
    bool m_active = false;
};

} // namespace pierlane
