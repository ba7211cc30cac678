// The entry of the desktop settings module: the application loads it the
// first time a desktop setting is read or written (ModuleDesktopSettings),
// so that GIO and the GLib object stack it brings (gobject, gmodule, the
// store's own module) are mapped only from then on.

#include "platform/BackendModuleEntries.h"
#include "platform/linux/GioDesktopSettings.h"

#include <type_traits>

extern "C" Q_DECL_EXPORT pierlane::DesktopSettings* pierlane_create_desktop_settings()
{
    return new pierlane::GioDesktopSettings();
}

static_assert(std::is_same_v<decltype(&pierlane_create_desktop_settings),
                             pierlane::DesktopSettingsModule::SettingsFactory>);
