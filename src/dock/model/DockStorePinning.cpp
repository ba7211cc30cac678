// Pinning and unpinning an application from its menu in the dock. Paths are
// compared in their standardized form, so a pin made through a symbolic link
// and one made through the real path name the same application.

#include "dock/model/DockStore.h"

#include "foundation/StandardizedPath.h"

#include <algorithm>

namespace pierlane {

void DockStore::setPinned(const QString& path, bool pinned, const std::optional<DockContentTarget>& target)
{
    const QString standardized = standardizedPath(path);
    const auto matches = [&](const AppShortcut& shortcut) { return standardizedPath(shortcut.path) == standardized; };

    updateContent(target.value_or(displayedContentTarget()), [&](DockConfiguration& configuration) {
        // A mirrored app list follows the system Dock; pinning does not edit it.
        if (configuration.mirrorNativeDock.value_or(false))
            return;
        if (!pinned) {
            configuration.shortcuts.removeIf(matches);
            return;
        }
        if (configuration.shortcuts.size() >= maximumShortcuts
            || std::any_of(configuration.shortcuts.cbegin(), configuration.shortcuts.cend(), matches))
            return;
        const qsizetype before = configuration.shortcuts.size();
        configuration.shortcuts.append(AppShortcut::create(path));
        // When the rail was already full, raise its limit so the new pin is
        // shown rather than folded into the overflow.
        if (before >= configuration.maximumPinnedApps())
            configuration.pinnedAppLimit = int(configuration.shortcuts.size());
    });
}

} // namespace pierlane
