/*
 * Resolves the target again for each read and edit and passes it to the store, falling back to a
 * fixed configuration when the store or the target's configuration is missing.
 */
#include "settings/DockContentBinding.h"

#include "dock/model/DockStore.h"

namespace pierlane {

DockStore* DockContentBinding::store() const
{
    return m_store;
}

DockContentBinding::DockContentBinding(DockStore& store, std::optional<DockContentTarget> target)
    : m_store(&store)
    , m_target(std::move(target))
{
}

DockContentTarget DockContentBinding::target() const
{
    if (m_target)
        return *m_target;
    return m_store ? m_store->activeContentTarget() : DockContentTarget::unsaved();
}

DockConfiguration DockContentBinding::shown() const
{
    const std::optional<DockConfiguration> configuration =
        m_store ? m_store->contentConfiguration(target()) : std::nullopt;
    return configuration ? *configuration : m_fallback;
}

bool DockContentBinding::edit(const std::function<void(DockConfiguration&)>& change) const
{
    // The short circuit makes an edit after the store's destruction return false without calling
    // change.
    return m_store && m_store->updateContent(target(), change);
}

} // namespace pierlane
