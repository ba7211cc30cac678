#include "app/FeatureSettingsPages.h"

#include "notch/NotchSettings.h"
#include "settings/BehaviorSettings.h"
#include "settings/ConnectionSettings.h"
#include "settings/MusicSettings.h"
#include "settings/PermissionsSettings.h"

namespace pierlane {

void registerFeatureSettingsPages(SettingsPageRegistry& pages, NotchPreferences& notchPreferences)
{
    BehaviorSettings::registerPage(pages);
    ConnectionSettings::registerPage(pages);
    PermissionsSettings::registerPage(pages);
    MusicSettings::registerPage(pages);
    NotchSettings::registerPages(pages, notchPreferences);
}

} // namespace pierlane
