/*
 * Turns what the metrics service publishes into a drawn resource face for one widget kind. Every
 * connected change signal leads to refresh(), which takes a snapshot with figures(), maps it with
 * face() and offers the result to the child view. The view's answer decides whether that counts as
 * a redraw. The constructor runs the same two static steps once, so the view has a face from the
 * start.
 */
#include "widgets/LiveMetricWidget.h"

#include "dock/model/SystemMetricsService.h"

namespace pierlane {

LiveMetricWidget::Figures LiveMetricWidget::figures(const SystemMetricsService& service)
{
    Figures result;
    result.cpu = service.cpu();
    result.memory = service.memory();
    result.battery = service.battery();
    result.charging = service.charging();
    result.storageUsed = service.storageUsed();
    result.storageTotal = service.storageTotal();
    const QList<double>& history = service.history();
    result.history.assign(history.begin(), history.end());
    return result;
}

// Storage alone has its own scale: 120 used of 500 gives value 120 and maximum 500, while an
// unknown total leaves the maximum at 100. A kind outside the four gets the used storage against
// 100.
ResourceWidgetFace LiveMetricWidget::face(WidgetKind kind, const WidgetMetrics& metrics, const Figures& figures)
{
    ResourceWidgetFace result;
    result.kind = kind;
    result.maximum = 100;
    switch (kind) {
    case WidgetKind::battery:
        result.value = figures.battery;
        break;
    case WidgetKind::cpu:
        result.value = figures.cpu;
        break;
    case WidgetKind::memory:
        result.value = figures.memory;
        break;
    case WidgetKind::storage:
        result.value = figures.storageUsed;
        result.maximum = figures.storageTotal.value_or(100);
        break;
    default:
        result.value = figures.storageUsed;
        break;
    }
    result.history = figures.history;
    result.charging = figures.charging;
    result.sample = false;
    result.metrics = metrics;
    return result;
}

LiveMetricWidget::LiveMetricWidget(SystemMetricsService& service, WidgetKind kind, const WidgetMetrics& metrics,
                                   AppNotifications& notifications, QWidget* parent)
    : QWidget(parent)
    , m_service(&service)
    , m_kind(kind)
    , m_metrics(metrics)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_view = new ResourceWidgetFaceView(face(kind, metrics, figures(service)), notifications, this);
    m_view->setGeometry(rect());
    // Every published change is read again; the face redraws only when what
    // it shows changed.
    const auto refreshes = {&SystemMetricsService::cpuChanged, &SystemMetricsService::memoryChanged,
                            &SystemMetricsService::batteryChanged, &SystemMetricsService::chargingChanged,
                            &SystemMetricsService::storageUsedChanged, &SystemMetricsService::storageTotalChanged,
                            &SystemMetricsService::historyChanged};
    // The list compiles only while its signals share one member pointer type; a signal with other
    // parameters needs its own connect.
    for (auto signal : refreshes)
        connect(&service, signal, this, &LiveMetricWidget::refresh);
}

void LiveMetricWidget::refresh()
{
    // The pointer clears itself when the service is destroyed, after which the last face stays.
    if (m_service)
        showFigures(figures(*m_service));
}

bool LiveMetricWidget::showFigures(const Figures& figures)
{
    if (!m_view->setFace(face(m_kind, m_metrics, figures)))
        return false;
    // The face made in the constructor is not counted, so the count starts at the first change.
    ++m_redraws;
    return true;
}

void LiveMetricWidget::setEnvironment(const WidgetEnvironment& environment) { m_view->setEnvironment(environment); }

void LiveMetricWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_view->setGeometry(rect());
}

} // namespace pierlane
