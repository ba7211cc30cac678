#pragma once

// The desktop's settings through GIO's GSettings, in this process: the same
// schemas (GSETTINGS_SCHEMA_DIR, then the data folders' glib-2.0/schemas)
// and the same store (dconf, or what GSETTINGS_BACKEND names) as the
// `gsettings` program. A schema is looked up before any settings object is
// made for it, so that one that is not installed is an answer, never an
// abort. GLib reads the schema folders once per process: a schema installed
// later is seen from the next start on.

#include "platform/DesktopSettings.h"

#include <memory>

namespace pierlane {

class GioDesktopSettings final : public DesktopSettings {
public:
    GioDesktopSettings();
    ~GioDesktopSettings() override;

    GioDesktopSettings(const GioDesktopSettings&) = delete;
    GioDesktopSettings& operator=(const GioDesktopSettings&) = delete;

    DesktopSettingRead readBool(const QString& schema, const QString& key) override;
    DesktopSettingStatus writeBool(const QString& schema, const QString& key, bool value) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace pierlane
