/*
 * Stands in for a settings store with a hash of declared keys, a call log and one mutex over both.
 * Reads and writes log themselves first and then look the key up, so calls that fail are in the
 * log too. setKey() and key() bypass the log.
 */
#include "platform/memory/MemoryDesktopSettings.h"

namespace pierlane {

namespace {

// Builds both the hash key and the log text, so "org.x" and "dark" give "org.x dark" in each.
QString keyName(const QString& schema, const QString& key)
{
    return schema + QLatin1Char(' ') + key;
}

} // namespace

void MemoryDesktopSettings::setKey(const QString& schema, const QString& key, Key state)
{
    std::lock_guard lock(m_mutex);
    m_keys.insert(keyName(schema, key), state);
}

std::optional<MemoryDesktopSettings::Key> MemoryDesktopSettings::key(const QString& schema, const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const auto found = m_keys.constFind(keyName(schema, key));
    if (found == m_keys.cend())
        return std::nullopt;
    return *found;
}

QStringList MemoryDesktopSettings::log() const
{
    std::lock_guard lock(m_mutex);
    return m_log;
}

DesktopSettingRead MemoryDesktopSettings::readBool(const QString& schema, const QString& key)
{
    std::lock_guard lock(m_mutex);
    m_log.append(QStringLiteral("read ") + keyName(schema, key));
    const auto found = m_keys.constFind(keyName(schema, key));
    if (found == m_keys.cend())
        return {DesktopSettingStatus::noSuchKey, std::nullopt};
    if (!found->value)
        return {DesktopSettingStatus::notBoolean, std::nullopt};
    return {DesktopSettingStatus::done, found->value};
}

DesktopSettingStatus MemoryDesktopSettings::writeBool(const QString& schema, const QString& key, bool value)
{
    std::lock_guard lock(m_mutex);
    m_log.append(QStringLiteral("write ") + keyName(schema, key) + (value ? QStringLiteral(" true") : QStringLiteral(" false")));
    const auto found = m_keys.find(keyName(schema, key));
    if (found == m_keys.end())
        return DesktopSettingStatus::noSuchKey;
    // The checks run from missing to not boolean to locked, so a locked key without a boolean
    // reports notBoolean.
    if (!found->value)
        return DesktopSettingStatus::notBoolean;
    if (!found->writable)
        return DesktopSettingStatus::notWritable;
    // Changes the stored entry in place, so later reads see the new value.
    found->value = value;
    return DesktopSettingStatus::done;
}

} // namespace pierlane
