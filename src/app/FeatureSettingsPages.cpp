/*
 * Hands one registry to each feature's registration function in turn, and keeps nothing itself. To
 * contribute another page, a feature needs its own call here.
 */
#include "app/FeatureSettingsPages.h"

#include "dock/view/MusicSettings.h"
#include "dock/visibility/BehaviorSettings.h"
#include "notch/NotchSettings.h"
#include "settings/PermissionsSettings.h"
#include "settings/DockSettingsPages.h"
#include "widgets/ConnectionSettings.h"
#include "widgets/WebSearchSettings.h"

namespace pierlane {

void registerFeatureSettingsPages(SettingsPageRegistry& pages, SystemDockManager& systemDock,
                                  NotchPreferences& notchPreferences)
{
    registerDockSettingsPages(pages);
    // Besides the registry, this call and the notch one also receive an object that the caller
    // owns.
    BehaviorSettings::registerPage(pages, systemDock);
    ConnectionSettings::registerPage(pages);
    PermissionsSettings::registerPage(pages);
    MusicSettings::registerPage(pages);
    WebSearchSettings::registerPage(pages);
    NotchSettings::registerPages(pages, notchPreferences);
}

} // namespace pierlane
