#pragma once

// Global hot keys on X11: each combination is grabbed as a passive key grab on
// the root window (XGrabKey semantics), once for every state of the Lock,
// NumLock and ScrollLock modifiers, so that the lock keys do not change what
// the user has to press. The X server refuses a grab that another client
// holds (BadAccess); the registration then fails and leaves nothing grabbed.
//
// The application's own connection is Qt's (xcb platform); the key presses of
// the grabs then arrive through Qt's native event filter. A backend opened on
// a display name keeps a connection of its own and reads its events itself,
// passing them through the same filter.

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QString>

#include <memory>
#include <vector>

namespace pierlane {

class X11GlobalHotKeys : public GlobalHotKeys, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Uses the application's X connection; without one (not on the xcb
    // platform) every registration fails with noDisplay.
    explicit X11GlobalHotKeys(QObject* parent = nullptr);
    // Opens a connection of its own to `displayName` (":0"; empty: $DISPLAY).
    // When that fails, registrations fail with noDisplay.
    X11GlobalHotKeys(const QString& displayName, QObject* parent);
    ~X11GlobalHotKeys() override;

    bool hasDisplay() const { return m_connection != nullptr; }

    GlobalHotKeyRegistration registerHotKey(QKeyCombination key) override;
    void unregisterHotKey(quint32 id) override;

    // Consumes the key presses and releases of the registered combinations
    // ("xcb_generic_event_t" events); everything else passes.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    // The X keysym for a Qt key: Latin-1 characters and F1 to F35; 0 for
    // keys this backend cannot grab.
    static quint32 keysymForKey(Qt::Key key);

private:
    struct Connection;
    struct Grab {
        quint32 id = 0;
        quint16 modifiers = 0;
        quint32 keysym = 0;
        std::vector<quint8> keycodes;
    };

    void readOwnEvents();
    void ungrab(const Grab& grab);

    std::unique_ptr<Connection> m_connection;
    std::vector<Grab> m_grabs;
    quint32 m_nextId = 1;
    bool m_filterInstalled = false;
};

} // namespace pierlane
