#pragma once

// The desktop's settings through the GIO backend built as a loadable module:
// GIO is mapped the first time a setting is read or written, never by a
// process that asks none. Without the module there is no store to ask.

#include "platform/BackendModule.h"
#include "platform/DesktopSettings.h"

#include <QStringList>

namespace pierlane {

class ModuleDesktopSettings final : public DesktopSettings {
public:
    // Empty `folders`: the running executable's folder.
    explicit ModuleDesktopSettings(QStringList folders = {});
    ~ModuleDesktopSettings() override;

    DesktopSettingRead readBool(const QString& schema, const QString& key) override;
    DesktopSettingStatus writeBool(const QString& schema, const QString& key, bool value) override;

    // Whether the module has been loaded (for checks that nothing is mapped
    // before the first setting is asked for).
    bool isLoaded() const;

private:
    BackendModuleObject<DesktopSettings> m_settings;
};

} // namespace pierlane
