#include "platform/SystemAppearance.h"

namespace pierlane {

SystemAppearance::SystemAppearance(QObject* parent)
    : QObject(parent)
{
}

void SystemAppearance::publish(const AppearanceSettings& settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged(m_settings);
}

} // namespace pierlane
