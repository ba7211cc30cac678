#pragma once

// The system dock's app layout as read from its preferences: the listed
// applications (desktop entries) in order and the icon size. Pure value.

#include "dock/model/DockConfiguration.h"

#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace pierlane {

struct NativeDockSnapshot {
    std::optional<QStringList> appPaths; // standardized desktop-entry paths, file manager first
    std::optional<double> iconSize;      // points, 16...256 when present

    // Reads the layout dictionary ({"persistent-apps": [...], "tilesize": n}).
    // Never fails: what cannot be read is left absent or skipped.
    static NativeDockSnapshot fromPreferences(const QVariantMap& preferences);

    // A copy of the configuration with the snapshot merged in: the shortcuts
    // follow appPaths (keeping the id of a shortcut for the same file), the
    // icon size and the height follow iconSize. Everything else is kept.
    DockConfiguration applying(const DockConfiguration& configuration) const;

    friend bool operator==(const NativeDockSnapshot&, const NativeDockSnapshot&) = default;
};

} // namespace pierlane
