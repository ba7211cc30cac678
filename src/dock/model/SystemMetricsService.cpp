#include "dock/model/SystemMetricsService.h"

namespace pierlane {

SystemMetricsService::SystemMetricsService(QObject* parent)
    : QObject(parent)
{
}

double SystemMetricsService::samplingInterval(const QSet<WidgetKind>& kinds, bool lowPowerMode)
{
    if (kinds.contains(WidgetKind::cpu))
        return lowPowerMode ? 6 : 3;
    if (kinds.contains(WidgetKind::memory))
        return lowPowerMode ? 15 : 8;
    if (kinds.contains(WidgetKind::storage))
        return 60;
    return 0; // battery alone follows power-source changes, no timer
}

void SystemMetricsService::start(const QSet<WidgetKind>& kinds)
{
    static const QSet<WidgetKind> metricKinds{WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery,
                                              WidgetKind::storage};
    const QSet<WidgetKind> wanted = QSet<WidgetKind>(kinds).intersect(metricKinds);
    const double interval = samplingInterval(wanted, lowPowerMode && lowPowerMode());
    if (wanted == m_kinds && interval == m_interval)
        return;
    stop();
    m_kinds = wanted;
    m_interval = interval;
    if (!m_kinds.isEmpty())
        ++m_restartCount;
}

void SystemMetricsService::stop()
{
    m_kinds.clear();
    m_interval = 0;
}

} // namespace pierlane
