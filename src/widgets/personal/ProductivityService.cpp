#include "widgets/personal/ProductivityService.h"

namespace pierlane {

ProductivityService::ProductivityService(bool preview, QObject* parent)
    : QObject(parent)
    , m_preview(preview)
{
}

void ProductivityService::setStatus(const std::optional<QString>& status)
{
    if (status == m_status)
        return;
    m_status = status;
    emit statusChanged();
}

void ProductivityService::cancelWater()
{
    ++m_cancelWaterCount;
}

void ProductivityService::setMetersVisible(bool visible)
{
    if (visible == m_metersVisible)
        return;
    m_metersVisible = visible;
    emit metersVisibleChanged();
}

void ProductivityService::updateMeterTimer()
{
    ++m_meterUpdates;
}

void ProductivityService::stopRecording()
{
    ++m_stopRecordingCount;
}

} // namespace pierlane
