#pragma once

// The dock's own settings pages besides "My dock": "Appearance", "App
// shortcuts", "Presets" and "Size & spacing", contributed to the settings
// window through its page registry.

namespace pierlane {

class SettingsPageRegistry;

void registerDockSettingsPages(SettingsPageRegistry& pages);

} // namespace pierlane
