#include "platform/SystemAppearance.h"

#include <QPointer>

namespace pierlane {

namespace {

QPointer<SystemAppearance>& installed()
{
    static QPointer<SystemAppearance> appearance;
    return appearance;
}

} // namespace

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

SystemAppearance& SystemAppearance::shared()
{
    if (SystemAppearance* appearance = installed().data())
        return *appearance;
    static MemorySystemAppearance fallback;
    return fallback;
}

void SystemAppearance::setShared(SystemAppearance* appearance)
{
    installed() = appearance;
}

} // namespace pierlane
