/*
 * Copies the dark flag at construction, then follows settingsChanged and emits only when the flag
 * flips, so a change to other appearance settings stays silent.
 */
#include "dock/model/DockThemeObserver.h"

#include "platform/SystemAppearance.h"

namespace pierlane {

DockThemeObserver::DockThemeObserver(SystemAppearance& appearance, QObject* parent)
    : QObject(parent)
{
    m_systemIsDark = appearance.dark();
    connect(&appearance, &SystemAppearance::settingsChanged, this,
            [this](const AppearanceSettings& settings) { setSystemIsDark(settings.dark); });
}

void DockThemeObserver::setSystemIsDark(bool dark)
{
    if (dark == m_systemIsDark)
        return;
    m_systemIsDark = dark;
    emit systemIsDarkChanged(dark);
}

} // namespace pierlane
