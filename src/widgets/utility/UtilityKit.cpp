#include "widgets/utility/UtilityKit.h"

namespace pierlane {

UtilityKit::UtilityKit(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void UtilityKit::setActive(bool active)
{
    if (m_preview)
        return;
    m_active = active;
}

void UtilityKit::stop()
{
    setActive(false);
    ++m_stopCount;
}

void UtilityKit::setSurfaceVisible(bool visible)
{
    if (visible == m_surfaceVisible)
        return;
    m_surfaceVisible = visible;
    emit surfaceVisibleChanged();
}

void UtilityKit::setStayAwake(bool stayAwake)
{
    if (stayAwake == m_stayAwake)
        return;
    m_stayAwake = stayAwake;
    emit stayAwakeChanged();
}

} // namespace pierlane
