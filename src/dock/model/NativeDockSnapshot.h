#pragma once

// The system Dock's app layout as read from its preferences: the pinned
// applications (desktop entries) in order and the icon size. Pure value.

#include "dock/model/DockConfiguration.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace pierlane {

struct NativeDockSnapshot {
    // Absolute desktop-entry paths in the Dock's order, the file manager
    // first, no two with the same standardized path; absent when the
    // preferences hold no usable list.
    std::optional<QStringList> appPaths;
    std::optional<double> iconSize; // points, 16...256 when present

    // Reads the preferences dictionary ({"persistent-apps": [...],
    // "tilesize": n}). Never fails: what cannot be used is left absent.
    // `fileManager` leads the apps, as Finder leads the Dock (empty: no file
    // manager is installed, and none leads).
    static NativeDockSnapshot fromPreferences(const QVariantMap& preferences,
                                              const QString& fileManager = PlatformApps().finder());

    // The paths of the tiles that name a local desktop entry, in order, after
    // the file manager; a tile that reaches an application already listed
    // (also through a symbolic link) is dropped.
    static QStringList decodePaths(const QList<QVariantMap>& tiles,
                                   const QString& fileManager = PlatformApps().finder());

    // A copy of the configuration with the snapshot merged in: the shortcuts
    // follow appPaths (keeping the id of a shortcut for the same
    // application), the icon size and the height follow iconSize. Everything
    // else is kept.
    DockConfiguration applying(const DockConfiguration& configuration) const;

    friend bool operator==(const NativeDockSnapshot&, const NativeDockSnapshot&) = default;
};

} // namespace pierlane
