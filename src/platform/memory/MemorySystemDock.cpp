/*
 * Serves the layout and the single preferences from one map, so a change made through either shows
 * in the other. Reads depend on m_readable and writes on m_writeFailure, independently: a write to
 * an unreadable domain still succeeds and shows in domain().
 */
#include "platform/memory/MemorySystemDock.h"

namespace pierlane {

QVariant MemorySystemDock::preference(const QString& key) const
{
    if (!m_readable)
        return {};
    return m_domain.value(key);
}

FileStatus MemorySystemDock::setPreference(const QString& key, const QVariant& value)
{
    if (!m_writeFailure.isEmpty())
        return FileStatus::failure(m_writeFailure);
    m_domain.insert(key, value);
    return FileStatus::success();
}

FileStatus MemorySystemDock::removePreference(const QString& key)
{
    if (!m_writeFailure.isEmpty())
        return FileStatus::failure(m_writeFailure);
    m_domain.remove(key);
    return FileStatus::success();
}

std::optional<QVariantMap> MemorySystemDock::readLayout() const
{
    if (!m_readable)
        return std::nullopt;
    return m_domain;
}

void MemorySystemDock::setLayout(const std::optional<QVariantMap>& layout)
{
    // An empty map still counts as readable; only nullopt does not.
    m_readable = layout.has_value();
    if (layout)
        m_domain = *layout;
}

} // namespace pierlane
