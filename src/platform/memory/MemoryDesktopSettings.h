#pragma once

// Desktop settings held in memory, for tests: the keys a test declares, each
// a boolean or not, writable or locked. Every call is logged
// ("read org.x key", "write org.x key true").

#include "platform/DesktopSettings.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace pierlane {

class MemoryDesktopSettings final : public DesktopSettings {
public:
    struct Key {
        // None: the key holds something other than a boolean.
        std::optional<bool> value;
        bool writable = true;
    };

    void setKey(const QString& schema, const QString& key, Key state);
    // The key's state; none when it was never declared.
    std::optional<Key> key(const QString& schema, const QString& key) const;
    QStringList log() const;

    DesktopSettingRead readBool(const QString& schema, const QString& key) override;
    DesktopSettingStatus writeBool(const QString& schema, const QString& key, bool value) override;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Key> m_keys; // by "schema key"
    QStringList m_log;
};

} // namespace pierlane
