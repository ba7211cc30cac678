/*
 * Keeps the values in a hash and emits changed() after the hash is updated, so a listener reads
 * the new state.
 */
#include "platform/memory/MemoryUserDefaults.h"

namespace pierlane {

QVariant MemoryUserDefaults::value(const QString& key) const
{
    return m_values.value(key);
}

bool MemoryUserDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

void MemoryUserDefaults::setValue(const QString& key, const QVariant& value)
{
    if (key.isEmpty())
        return;
    if (!value.isValid()) {
        remove(key);
        return;
    }
    const auto it = m_values.constFind(key);
    // The type is compared too, since QVariant finds int 1 and double 1.0 equal; replacing one
    // with the other is still a change.
    if (it != m_values.constEnd() && *it == value && it->typeId() == value.typeId())
        return;
    m_values.insert(key, value);
    emit changed(key);
}

void MemoryUserDefaults::remove(const QString& key)
{
    if (m_values.remove(key) > 0)
        emit changed(key);
}

QStringList MemoryUserDefaults::keys() const
{
    return m_values.keys();
}

} // namespace pierlane
