#include "settings/DockSettingsPages.h"

#include "settings/AppShortcutsSettings.h"
#include "settings/DockLayoutSettings.h"
#include "settings/GlassAppearanceSettings.h"
#include "settings/PresetsSettings.h"
#include "widgets/SettingsPageRegistry.h"

namespace pierlane {

void registerDockSettingsPages(SettingsPageRegistry& pages)
{
    // Appearance, Presets and Size & spacing edit the live dock whatever
    // profile the window was opened for; App shortcuts edits that profile.
    pages.add(SettingsPage::appearance, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new DockAppearanceSettings(request.store, *request.services.appearance, parent);
    });
    pages.add(SettingsPage::shortcuts, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new AppShortcutsSettings(request.store, request.target, parent);
    });
    pages.add(SettingsPage::presets, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new PresetsSettings(request.store, parent);
    });
    pages.add(SettingsPage::layout, [](const SettingsPageRequest& request, QWidget* parent) -> QWidget* {
        return new DockLayoutSettings(request.store, parent);
    });
}

} // namespace pierlane
