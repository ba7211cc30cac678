/*
 * Queues registrations until open() makes the backend, then claims them there and translates
 * between two sets of ids. Before open() a registration lives in m_waiting; once claimed, it lives
 * in m_backendIds, which maps this object's id to the backend's. Activations run the other way,
 * from the backend's id back to the caller's.
 */
#include "platform/DeferredGlobalHotKeys.h"

#include <algorithm>

namespace pierlane {

DeferredGlobalHotKeys::DeferredGlobalHotKeys(Factory makeBackend, QObject* parent)
    : GlobalHotKeys(parent)
    , m_makeBackend(std::move(makeBackend))
{
}

DeferredGlobalHotKeys::~DeferredGlobalHotKeys() = default;

void DeferredGlobalHotKeys::open()
{
    if (m_opened)
        return;
    // Set before the factory runs and signals go out, so a slot that calls open() again returns at
    // once.
    m_opened = true;
    if (m_makeBackend)
        m_backend = m_makeBackend();
    m_makeBackend = nullptr;
    if (m_backend)
        connect(m_backend.get(), &GlobalHotKeys::activated, this, &DeferredGlobalHotKeys::forwardActivation);

    // The loop runs over a local list, so a slot of registrationFailed that changes m_waiting
    // cannot invalidate it.
    const std::vector<Held> waiting = std::move(m_waiting);
    m_waiting.clear();
    for (const Held& held : waiting) {
        const GlobalHotKeyRegistration claimed =
            m_backend ? m_backend->registerHotKey(held.key)
                      : GlobalHotKeyRegistration{std::nullopt, GlobalHotKeyError::noDisplay};
        if (claimed.ok())
            m_backendIds.insert(held.id, *claimed.id);
        else
            emit registrationFailed(held.id, claimed.error.value_or(GlobalHotKeyError::noDisplay), claimed.status);
    }
}

GlobalHotKeyRegistration DeferredGlobalHotKeys::registerHotKey(QKeyCombination key)
{
    if (!m_opened) {
        // The backends refuse a combination they already hold; so does the
        // list that waits for one.
        const bool held = std::any_of(m_waiting.begin(), m_waiting.end(),
                                      [&](const Held& other) { return other.key == key; });
        if (held)
            return {std::nullopt, GlobalHotKeyError::keyInUse};
        // Ids come from this object's own counter. If 1 and 2 wait, 1 is refused and the backend
        // numbers the other 1, the map holds 2 -> 1.
        const quint32 id = m_nextId++;
        m_waiting.push_back({id, key});
        return {id, std::nullopt};
    }
    if (!m_backend)
        return {std::nullopt, GlobalHotKeyError::noDisplay};
    GlobalHotKeyRegistration claimed = m_backend->registerHotKey(key);
    if (!claimed.ok())
        return claimed;
    const quint32 id = m_nextId++;
    m_backendIds.insert(id, *claimed.id);
    return {id, std::nullopt};
}

void DeferredGlobalHotKeys::unregisterHotKey(quint32 id)
{
    m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(), [&](const Held& held) { return held.id == id; }),
                    m_waiting.end());
    // An id that was still waiting, was refused or is unknown has no entry here, so the backend is
    // not called.
    const auto found = m_backendIds.constFind(id);
    if (found == m_backendIds.constEnd())
        return;
    const quint32 backendId = *found;
    m_backendIds.erase(found);
    if (m_backend)
        m_backend->unregisterHotKey(backendId);
}

void DeferredGlobalHotKeys::forwardActivation(quint32 backendId)
{
    for (auto it = m_backendIds.constBegin(); it != m_backendIds.constEnd(); ++it) {
        if (*it == backendId) {
            emit activated(it.key());
            return;
        }
    }
}

} // namespace pierlane
