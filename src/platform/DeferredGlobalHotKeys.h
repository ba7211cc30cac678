#pragma once

// Global hot keys whose backend is made only when open() is called: the X
// connection and its keyboard tables cost a few milliseconds that the dock's
// first frame does not need, so the application opens them once the dock is
// on screen. A combination registered before then is held here and claimed
// from the backend as it opens; its id stays the same, and a claim the
// backend refuses then is told through `registrationFailed`. From open() on,
// every call goes straight to the backend and answers as it does.

#include "platform/GlobalHotKeys.h"

#include <QHash>

#include <functional>
#include <memory>
#include <vector>

namespace pierlane {

class DeferredGlobalHotKeys : public GlobalHotKeys {
    Q_OBJECT
public:
    // Makes the backend; nothing (or no factory) means no display to
    // register with.
    using Factory = std::function<std::unique_ptr<GlobalHotKeys>()>;

    explicit DeferredGlobalHotKeys(Factory makeBackend, QObject* parent = nullptr);
    ~DeferredGlobalHotKeys() override;

    // Makes the backend and claims the combinations held so far, in the
    // order they were registered. Only the first call does anything.
    void open();
    bool opened() const { return m_opened; }

    GlobalHotKeyRegistration registerHotKey(QKeyCombination key) override;
    void unregisterHotKey(quint32 id) override;

signals:
    // A combination registered before open() that the backend refused as it
    // opened; `id` no longer names anything.
    void registrationFailed(quint32 id, GlobalHotKeyError error, int status);

private:
    struct Held {
        quint32 id = 0;
        QKeyCombination key;
    };

    void forwardActivation(quint32 backendId);

    Factory m_makeBackend;
    std::unique_ptr<GlobalHotKeys> m_backend;
    bool m_opened = false;
    std::vector<Held> m_waiting;
    // This object's ids and the backend's for the same registration.
    QHash<quint32, quint32> m_backendIds;
    quint32 m_nextId = 1;
};

} // namespace pierlane
