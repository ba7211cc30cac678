/*
 * Keeps a test's hot keys in a list, with no window system involved. A registration is logged,
 * checked against the refusals and the held keys, and then given an id. press() looks a key up in
 * that list and emits activated with its id.
 */
#include "platform/memory/MemoryGlobalHotKeys.h"

#include <algorithm>

namespace pierlane {

GlobalHotKeyRegistration MemoryGlobalHotKeys::registerHotKey(QKeyCombination key)
{
    m_attempts.append(key);
    if (const auto refused = m_refused.constFind(key.toCombined()); refused != m_refused.constEnd())
        return {std::nullopt, refused->error, refused->status};
    if (std::any_of(m_held.begin(), m_held.end(), [&](const Held& held) { return held.key == key; }))
        return {std::nullopt, GlobalHotKeyError::keyInUse};
    // Ids count up from 1, also across unregistrations, so a stale id does not match a later
    // registration.
    const quint32 id = m_nextId++;
    m_held.append({id, key});
    return {id, std::nullopt};
}

void MemoryGlobalHotKeys::unregisterHotKey(quint32 id)
{
    m_unregistrations.append(id);
    // An unknown id removes nothing, yet it is still in the log.
    m_held.removeIf([&](const Held& held) { return held.id == id; });
}

bool MemoryGlobalHotKeys::press(QKeyCombination key)
{
    for (const Held& held : std::as_const(m_held)) {
        if (held.key == key) {
            emit activated(held.id);
            return true;
        }
    }
    return false;
}

QList<QKeyCombination> MemoryGlobalHotKeys::registeredKeys() const
{
    QList<QKeyCombination> keys;
    for (const Held& held : m_held)
        keys.append(held.key);
    return keys;
}

} // namespace pierlane
