#pragma once

// The keyboard monitor on X11: raw key and button events of the input
// extension (XInput 2) selected on the root window. Raw events reach every
// client that selects them, whichever window has the focus, and take nothing
// from anyone: no grab is made. The monitor keeps a connection of its own.
//
// Modifier keys are told apart by their keysyms (Shift_L and Shift_R are the
// Shift keys; Control, Alt, Meta, Super, Hyper and AltGr the others); wheel
// steps, which X reports as buttons 4 to 7, are not mouse buttons.

#include "platform/KeyboardMonitor.h"

#include <QString>

#include <memory>

namespace pierlane {

class X11KeyboardMonitor : public KeyboardMonitor {
    Q_OBJECT
public:
    // Connects to `displayName` (":0"; empty: $DISPLAY). Without a display
    // start() fails and the readers answer nothing held.
    explicit X11KeyboardMonitor(const QString& displayName = {}, QObject* parent = nullptr);
    ~X11KeyboardMonitor() override;

    bool hasDisplay() const { return m_connection != nullptr; }

    bool start() override;
    void stop() override;
    bool isWatching() const override { return m_watching; }
    Qt::KeyboardModifiers modifiers() const override;
    Qt::MouseButtons mouseButtons() const override;
    QSet<quint32> heldKeys() const override { return m_held; }

private:
    struct Connection;

    void readEvents();
    void handleRaw(quint16 type, quint32 detail, quint32 flags, quint32 time);
    // The key and button mask of the core pointer, with the modifier bits.
    quint16 pointerMask() const;
    Qt::KeyboardModifiers heldModifiers() const;

    std::unique_ptr<Connection> m_connection;
    bool m_watching = false;
    QSet<quint32> m_held;
};

} // namespace pierlane
