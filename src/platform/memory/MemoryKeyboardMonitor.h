#pragma once

// A keyboard monitor driven by tests: they press and release keys and mouse
// buttons, and set what the system reports as held.

#include "platform/KeyboardMonitor.h"

namespace pierlane {

class MemoryKeyboardMonitor : public KeyboardMonitor {
    Q_OBJECT
public:
    // Key codes the memory keyboard uses for its Shift keys.
    static constexpr quint32 leftShiftCode = 50;
    static constexpr quint32 rightShiftCode = 62;

    using KeyboardMonitor::KeyboardMonitor;

    bool start() override;
    void stop() override;
    bool isWatching() const override { return m_watching; }
    Qt::KeyboardModifiers modifiers() const override { return m_modifiers; }
    Qt::MouseButtons mouseButtons() const override { return m_buttons; }
    QSet<quint32> heldKeys() const override { return m_held; }

    // start() fails from now on.
    void setAvailable(bool available) { m_available = available; }

    // Changes what the system reports without an event (a change the monitor
    // missed).
    void setModifiers(Qt::KeyboardModifiers modifiers) { m_modifiers = modifiers; }
    void setMouseButtons(Qt::MouseButtons buttons) { m_buttons = buttons; }

    // As the keyboard would: a Shift key (left or right) or another modifier
    // goes down or up, updating the modifiers and announcing the change.
    void pressShift(double timestamp, bool right = false);
    void releaseShift(double timestamp, bool right = false);
    void pressModifier(Qt::KeyboardModifier modifier, double timestamp);
    void releaseModifier(Qt::KeyboardModifier modifier, double timestamp);
    // A key that is not a modifier.
    void pressKey(quint32 keyCode, double timestamp);
    void releaseKey(quint32 keyCode, double timestamp);
    // A mouse button; `timestamp` in seconds of the server's clock, 0: none.
    void pressMouse(Qt::MouseButton button, double timestamp = 0);
    void releaseMouse(Qt::MouseButton button, double timestamp = 0);

private:
    void emitIfWatching(const KeyboardMonitorEvent& event);
    void modifierKey(quint32 keyCode, bool shiftKey, bool down, double timestamp);

    bool m_available = true;
    bool m_watching = false;
    Qt::KeyboardModifiers m_modifiers;
    Qt::MouseButtons m_buttons;
    QSet<quint32> m_held;
};

} // namespace pierlane
