/*
 * Shows the weather service's condition in a settings section and passes button presses straight
 * to the service. The service must not be null, since the constructor reads it at once.
 */
#include "settings/WeatherConnection.h"

#include "widgets/live/WeatherService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pierlane {

WeatherConnection::WeatherConnection(WeatherService* service, QWidget* parent)
    : SettingsSection(QStringLiteral("Local weather"), parent)
    , m_service(service)
{
    auto* row = new QHBoxLayout;
    QWidget* label = settingsInfoLabel(m_service->condition(), QStringLiteral("cloud.sun"), this);
    // The text label is found by its object name "text"; the update handler below writes through
    // this pointer.
    m_condition = label->findChild<QLabel*>(QStringLiteral("text"));
    row->addWidget(label);
    row->addStretch(1);
    m_button = new QPushButton(QStringLiteral("Connect / refresh"), this);
    m_button->setObjectName(QStringLiteral("weather-connect"));
    row->addWidget(m_button);
    addContent(row);
    addContent(settingsCaption(QStringLiteral("Uses macOS Location Services. Approximate coordinates are sent to "
                                              "Open-Meteo; forecasts update every 30 minutes."),
                               this));

    connect(m_button, &QPushButton::clicked, m_service, &WeatherService::connect);
    connect(m_service, &WeatherService::conditionChanged, this, [this, label] {
        m_condition->setText(m_service->condition());
        // The accessible name is set along with the text, so a screen reader hears the same
        // condition that is drawn.
        label->setAccessibleName(m_service->condition());
    });
}

} // namespace pierlane
