#pragma once

// The settings pages the application's features contribute, registered in
// one place so the settings window itself names no feature.

namespace pierlane {

class NotchPreferences;
class SettingsPageRegistry;

// Registers every feature's pages: Behavior, Connections, Permissions, Music
// and the notch's four pages (over `notchPreferences`, which must outlive
// the registry's use).
void registerFeatureSettingsPages(SettingsPageRegistry& pages, NotchPreferences& notchPreferences);

} // namespace pierlane
