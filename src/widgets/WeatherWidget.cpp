/*
 * Connects the weather faces to their data: the sample widget passes fixed values once, the live
 * button passes on whatever the service holds. The service's changed signal runs follow(), which
 * copies the values into the face; a click runs the other way and calls the service's connect().
 */
#include "widgets/WeatherWidget.h"

#include "widgets/live/WeatherService.h"

#include <QResizeEvent>

namespace pierlane {

WeatherWidget::WeatherWidget(const WidgetMetrics& metrics, QWidget* parent)
    : WeatherWidgetFace(sampleTemperature, sampleCondition, sampleSymbol, metrics, true, parent)
{
}

LiveWeatherWidget::LiveWeatherWidget(WeatherService& service, const WidgetMetrics& metrics,
                                     std::function<void()> showLocationSettings, QWidget* parent)
    : QAbstractButton(parent)
    , m_service(&service)
    , m_showLocationSettings(std::move(showLocationSettings))
{
    setToolTip(tooltip);
    setFocusPolicy(Qt::NoFocus);
    m_face = new WeatherWidgetFace(service.temperature(), service.condition(), service.symbol(), metrics, false,
                                   this);
    // The button takes the clicks; the face only draws.
    m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_face->accessibleName());
    connect(&service, &WeatherService::changed, this, &LiveWeatherWidget::follow);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_service)
            return;
        m_service->connect();
        // The service is tested again because it could be destroyed during connect(). The location
        // state is read straight after that call, and an empty callback is skipped.
        if (m_service && m_service->locationDenied() && m_showLocationSettings)
            m_showLocationSettings();
    });
}

void LiveWeatherWidget::follow()
{
    if (!m_service)
        return;
    m_face->setValues(m_service->temperature(), m_service->condition(), m_service->symbol());
    // The button bears the accessible name itself, so it must be taken over after setValues() has
    // refreshed the face's.
    setAccessibleName(m_face->accessibleName());
}

void LiveWeatherWidget::setMetrics(const WidgetMetrics& metrics)
{
    m_face->setMetrics(metrics);
}

void LiveWeatherWidget::setEnvironment(const WidgetEnvironment& environment)
{
    m_face->setEnvironment(environment);
}

void LiveWeatherWidget::paintEvent(QPaintEvent*)
{
    // A plain button: the face is all there is to see.
}

void LiveWeatherWidget::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_face->setGeometry(rect());
}

} // namespace pierlane
