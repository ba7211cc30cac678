/*
 * Boolean settings are read and written through the backend that m_settings supplies; without one,
 * both calls answer noStore.
 */
#include "platform/ModuleDesktopSettings.h"

#include "platform/BackendModuleEntries.h"

namespace pierlane {

ModuleDesktopSettings::ModuleDesktopSettings(QStringList folders)
    : m_settings(QString::fromLatin1(DesktopSettingsModule::fileName), DesktopSettingsModule::settingsSymbol,
                 std::move(folders))
{
}

ModuleDesktopSettings::~ModuleDesktopSettings() = default;

DesktopSettingRead ModuleDesktopSettings::readBool(const QString& schema, const QString& key)
{
    if (DesktopSettings* settings = m_settings.get())
        return settings->readBool(schema, key);
    // The status carries the reason and the value stays unset, so a caller can tell a missing
    // store from a setting that is false. The next call asks m_settings again.
    return {DesktopSettingStatus::noStore, std::nullopt};
}

DesktopSettingStatus ModuleDesktopSettings::writeBool(const QString& schema, const QString& key, bool value)
{
    if (DesktopSettings* settings = m_settings.get())
        return settings->writeBool(schema, key, value);
    return DesktopSettingStatus::noStore;
}

bool ModuleDesktopSettings::isLoaded() const
{
    return m_settings.isLoaded();
}

} // namespace pierlane
