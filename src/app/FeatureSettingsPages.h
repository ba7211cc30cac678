#pragma once

// The settings pages the application's features contribute, registered in
// one place so the settings window itself names no feature.

namespace pierlane {

class NotchPreferences;
class SettingsPageRegistry;
class SystemDockManager;

// Registers every feature's pages: Behavior from the dock's visibility
// (over `systemDock`), Connections from the widgets, Permissions from the
// onboarding, Music from the dock's view, Search from the widgets and the notch's four pages (over
// `notchPreferences`); both must outlive the registry's use.
void registerFeatureSettingsPages(SettingsPageRegistry& pages, SystemDockManager& systemDock,
                                  NotchPreferences& notchPreferences);

} // namespace pierlane
