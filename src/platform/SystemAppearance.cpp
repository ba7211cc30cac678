/*
 * Stores appearance settings and signals changes; the dark variant mirrors a source with dark
 * forced on.
 */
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

DarkSystemAppearance::DarkSystemAppearance(const SystemAppearance& source, QObject* parent)
    : SystemAppearance(parent)
{
    const auto follow = [this](AppearanceSettings settings) {
        settings.dark = true;
        // When only the source's dark flips, the copy equals the stored settings and no signal
        // follows.
        publish(settings);
    };
    follow(source.settings());
    connect(&source, &SystemAppearance::settingsChanged, this, follow);
}

} // namespace pierlane
