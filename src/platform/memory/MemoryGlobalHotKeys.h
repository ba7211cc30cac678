#pragma once

// Global hot keys driven by tests: they choose which combinations are refused
// (and why) and press registered combinations.

#include "platform/GlobalHotKeys.h"

#include <QHash>
#include <QList>

namespace pierlane {

class MemoryGlobalHotKeys : public GlobalHotKeys {
    Q_OBJECT
public:
    using GlobalHotKeys::GlobalHotKeys;

    GlobalHotKeyRegistration registerHotKey(QKeyCombination key) override;
    void unregisterHotKey(quint32 id) override;

    // Registrations of `key` fail with `error` (and the window system's
    // `status`) from now on.
    void refuse(QKeyCombination key, GlobalHotKeyError error, int status = 0)
    {
        m_refused.insert(key.toCombined(), {error, status});
    }

    // Emits `activated` for the registration holding `key`, as a key press
    // would; answers whether one held it.
    bool press(QKeyCombination key);

    // The combinations held now, in registration order.
    QList<QKeyCombination> registeredKeys() const;
    // Every registration attempt, in order, successful or not.
    QList<QKeyCombination> attempts() const { return m_attempts; }
    QList<quint32> unregistrations() const { return m_unregistrations; }

private:
    struct Held {
        quint32 id;
        QKeyCombination key;
    };

    struct Refusal {
        GlobalHotKeyError error;
        int status;
    };

    QHash<int, Refusal> m_refused;
    QList<Held> m_held;
    QList<QKeyCombination> m_attempts;
    QList<quint32> m_unregistrations;
    quint32 m_nextId = 1;
};

} // namespace pierlane
