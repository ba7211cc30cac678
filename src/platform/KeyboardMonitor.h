#pragma once

// Watches the keyboard and the mouse buttons of the whole desktop without
// taking them from anyone: every key and button is seen while it still goes
// to whichever window has the focus. Only which keys are held is kept; no key
// is ever written anywhere. Events come on the thread that owns the object.

#include <QObject>
#include <QSet>

namespace pierlane {

struct KeyboardMonitorEvent {
    enum class Type {
        keyDown,          // a key that is not a modifier went down
        keyUp,            // ... and up
        modifiersChanged, // a modifier key (Shift, Control, Alt, Super) went down or up
        mouseDown,        // a mouse button went down (wheel steps do not count)
        mouseUp,
    };

    Type type = Type::keyDown;
    // The key's code on this keyboard (keys only).
    quint32 keyCode = 0;
    // The key is a Shift key, left or right (keys only).
    bool shiftKey = false;
    // The modifiers held after the change (modifiersChanged only).
    Qt::KeyboardModifiers modifiers;
    // Seconds on the system's own clock; 0 when the event carries no time.
    double timestamp = 0;

    bool operator==(const KeyboardMonitorEvent&) const = default;
};

class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Begins watching; false when this backend cannot (no display, no input
    // extension). Starting a started monitor answers true.
    virtual bool start() = 0;
    // Stops watching and forgets the held keys. Safe when stopped.
    virtual void stop() = 0;
    virtual bool isWatching() const = 0;

    // The modifiers held now, read from the system rather than from the
    // events seen.
    virtual Qt::KeyboardModifiers modifiers() const = 0;
    // The mouse buttons held now, read from the system.
    virtual Qt::MouseButtons mouseButtons() const = 0;
    // The codes of the keys seen going down and not yet up.
    virtual QSet<quint32> heldKeys() const = 0;

signals:
    void event(const pierlane::KeyboardMonitorEvent& event);
};

} // namespace pierlane
