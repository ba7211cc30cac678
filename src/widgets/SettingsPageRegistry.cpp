/*
 * Keeps one factory per page and runs it when that page's view is requested.
 */
#include "widgets/SettingsPageRegistry.h"

namespace pierlane {

void SettingsPageRegistry::add(SettingsPage page, Factory factory)
{
    m_factories[page] = std::move(factory);
}

QWidget* SettingsPageRegistry::make(const SettingsPageRequest& request, QWidget* parent) const
{
    const auto found = m_factories.find(request.page);
    // An empty factory counts as none, since calling an empty std::function throws.
    if (found == m_factories.end() || !found->second)
        return nullptr;
    return found->second(request, parent);
}

} // namespace pierlane
