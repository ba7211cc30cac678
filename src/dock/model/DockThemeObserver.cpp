#include "dock/model/DockThemeObserver.h"

#include "platform/SystemAppearance.h"

namespace pierlane {

DockThemeObserver::DockThemeObserver(SystemAppearance* appearance, QObject* parent)
    : QObject(parent)
{
    SystemAppearance& source = appearance ? *appearance : SystemAppearance::shared();
    m_systemIsDark = source.dark();
    connect(&source, &SystemAppearance::settingsChanged, this,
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
