/*
 * Settles what a view draws and which profile it edits by taking the first value present, in the
 * order argument, environment, fallback; the store is asked for its displayed configuration only
 * when the first two are absent.
 */
#include "dock/apps/DockContentEnvironment.h"

#include "dock/model/DockStore.h"

namespace pierlane {

DockConfiguration DockContentEnvironment::drawnConfiguration(const DockStore& store,
                                                             const std::optional<DockConfiguration>& given) const
{
    if (given)
        return *given;
    if (configuration)
        return *configuration;
    return store.displayedConfiguration();
}

DockContentTarget DockContentEnvironment::editTarget(const DockContentTarget& storeTarget,
                                                     const std::optional<DockContentTarget>& given) const
{
    if (given)
        return *given;
    return target.value_or(storeTarget);
}

} // namespace pierlane
