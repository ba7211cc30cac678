#pragma once

// The two weather widgets: the sample face a preview dock shows, and the live
// face over the store's weather service, which connects the service on every
// click.

#include "widgets/WeatherWidgetFace.h"

#include <QAbstractButton>
#include <QPointer>

#include <functional>

namespace pierlane {

class WeatherService;

// Fixed sample weather: 24 degrees, partly cloudy.
class WeatherWidget : public WeatherWidgetFace {
    Q_OBJECT
public:
    static constexpr double sampleTemperature = 24;
    static inline const QString sampleCondition = QStringLiteral("Partly cloudy");
    static inline const QString sampleSymbol = QStringLiteral("cloud.sun.fill");

    explicit WeatherWidget(const WidgetMetrics& metrics, QWidget* parent = nullptr);
};

// The weather service's values in the weather face, inside a plain button
// that calls connect(); redraws whenever the service publishes. There is no
// desktop location service to send the user to: while no location can be
// had, a click also opens the settings where one is set.
class LiveWeatherWidget : public QAbstractButton {
    Q_OBJECT
public:
    static inline const QString tooltip = QStringLiteral(
        "Weather by Open-Meteo. Connect shares approximate coordinates to retrieve a forecast.");

    LiveWeatherWidget(WeatherService& service, const WidgetMetrics& metrics,
                      std::function<void()> showLocationSettings = {}, QWidget* parent = nullptr);

    WeatherWidgetFace* face() const { return m_face; }
    void setMetrics(const WidgetMetrics& metrics);
    void setEnvironment(const WidgetEnvironment& environment);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();

    QPointer<WeatherService> m_service;
    std::function<void()> m_showLocationSettings;
    WeatherWidgetFace* m_face = nullptr;
};

} // namespace pierlane
