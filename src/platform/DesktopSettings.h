#pragma once

// The desktop's own settings store (GNOME's GSettings here): boolean keys of
// the installed schemas, read and written inside this process, so that a
// reading the dock repeats never costs a program start.
//
// Any thread. A read is quick; a write returns once the store took it.

#include <QString>

#include <optional>

namespace pierlane {

enum class DesktopSettingStatus {
    done,
    // There is no settings store to ask (its library is not there).
    noStore,
    // The schema is not installed, or it has no such key.
    noSuchKey,
    // The key holds something other than a boolean.
    notBoolean,
    // The store refused the write (the key is locked).
    notWritable,
};

struct DesktopSettingRead {
    DesktopSettingStatus status = DesktopSettingStatus::noStore;
    // Present exactly when done.
    std::optional<bool> value;
    bool operator==(const DesktopSettingRead&) const = default;
};

class DesktopSettings {
public:
    virtual ~DesktopSettings() = default;

    // `schema` is a schema's identifier ("org.gnome.desktop.notifications"),
    // `key` one of its keys ("show-banners").
    virtual DesktopSettingRead readBool(const QString& schema, const QString& key) = 0;
    virtual DesktopSettingStatus writeBool(const QString& schema, const QString& key, bool value) = 0;
};

} // namespace pierlane
