#pragma once

// What a view tree that draws or edits dock content is told from above: the
// configuration its widgets and rails draw instead of the store's displayed
// one, and the profile its edits change. Both are absent unless the tree's
// owner sets them (the system Dock preview sets both); views take the
// environment as a constructor or setter parameter and pass it on to the
// views they create.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockContentTarget.h"

#include <optional>

namespace pierlane {

class DockStore;

struct DockContentEnvironment {
    std::optional<DockConfiguration> configuration;
    std::optional<DockContentTarget> target;

    // What a view draws: the configuration it was given, else the
    // environment's, else the store's displayed configuration.
    DockConfiguration drawnConfiguration(const DockStore& store,
                                         const std::optional<DockConfiguration>& given = std::nullopt) const;

    // Which profile a view's edits change: the target it was given, else the
    // environment's, else `storeTarget`, the store's own choice for that kind
    // of edit (its displayed or its active content target).
    DockContentTarget editTarget(const DockContentTarget& storeTarget,
                                 const std::optional<DockContentTarget>& given = std::nullopt) const;

    friend bool operator==(const DockContentEnvironment&, const DockContentEnvironment&) = default;
};

} // namespace pierlane
