#include "dock/model/SystemMetricsService.h"

#include "platform/AppNotifications.h"

#include <QVariant>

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
    m_kinds = wanted;
    m_interval = interval;
    if (!m_kinds.contains(WidgetKind::battery))
        m_batteryBaselinePending = true; // no battery samples any more
    if (!m_kinds.isEmpty())
        ++m_restartCount;
}

void SystemMetricsService::stop()
{
    m_kinds.clear();
    m_interval = 0;
    // The first reading after a restart sets the baseline again.
    m_batteryBaselinePending = true;
}

void SystemMetricsService::observePowerSource(PowerSourceState state)
{
    if (state == PowerSourceState::other)
        return;
    const std::optional<BatteryChargeEvent> event =
        m_batteryConnection.observe(state == PowerSourceState::acPower, m_batteryBaselinePending);
    m_batteryBaselinePending = false;
    if (event)
        AppNotifications::instance().post(NotificationName::batteryChargeConnectionChanged, QVariant::fromValue(*event));
}

} // namespace pierlane
