/*
 * Reads the switch once at construction, then answers from memory and writes real changes through
 * to the store.
 */
#include "dock/model/DockSurfacePreferences.h"

#include "platform/UserDefaults.h"

namespace pierlane {

DockSurfacePreferences::DockSurfacePreferences(UserDefaults* defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
{
    if (!m_defaults)
        return;
    // A stored `dockEnabled` wins. Otherwise `useOriginalDock` is inverted: true there gives
    // false, and with neither stored the dock is enabled.
    if (const auto enabled = m_defaults->boolValue(dockEnabledKey))
        m_dockEnabled = *enabled;
    else
        m_dockEnabled = !m_defaults->boolValue(useOriginalDockKey).value_or(false);
}

void DockSurfacePreferences::setDockEnabled(bool enabled)
{
    if (enabled == m_dockEnabled)
        return;
    m_dockEnabled = enabled;
    if (m_defaults) {
        m_defaults->setValue(dockEnabledKey, enabled);
        m_defaults->setValue(useOriginalDockKey, !enabled);
    }
    emit dockEnabledChanged(enabled);
}

} // namespace pierlane
