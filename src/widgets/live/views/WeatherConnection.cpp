/*
 * Shows the weather service's condition with a refresh button, and two fields that edit the stored
 * location. The refresh button goes straight to the service and ignores what is typed;
 * setLocation() checks both fields, stores the pair and then makes the same service call. Text
 * comes back through conditionChanged, so the panel never decides on a condition itself. The
 * constructor reads from the service at once, so it must not be null.
 */
#include "widgets/live/views/WeatherConnection.h"

#include "platform/LocationProvider.h"
#include "platform/UserDefaults.h"
#include "widgets/live/WeatherService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>

namespace pierlane {

namespace {

// Degrees as typed: a full stop or the user's own decimal sign.
std::optional<double> typedDegrees(const QString& text)
{
    bool ok = false;
    // The C locale goes first: where a full stop groups thousands, 52.520 would otherwise be read
    // as 52520. Text it rejects, such as 52,5, gets a second try with the user's locale.
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok)
        value = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Written in the C locale so that typedDegrees() reads it back on its first try; up to 10
// significant digits and no trailing zeros, so 52.50 shows as 52.5.
QString degreesText(double value)
{
    return QLocale::c().toString(value, 'g', 10);
}

} // namespace

WeatherConnection::WeatherConnection(WeatherService* service, QWidget* parent, UserDefaults* defaults)
    : SettingsSection(QStringLiteral("Local weather"), parent)
    , m_service(service)
    , m_defaults(defaults)
{
    Q_ASSERT(m_defaults);
    auto* row = new QHBoxLayout;
    QWidget* label = settingsInfoLabel(m_service->condition(), QStringLiteral("cloud.sun"), this);
    // Depends on the label having a child named text; the handler below writes through this
    // pointer.
    m_condition = label->findChild<QLabel*>(QStringLiteral("text"));
    row->addWidget(label);
    row->addStretch(1);
    m_button = new QPushButton(QStringLiteral("Connect / refresh"), this);
    m_button->setObjectName(QStringLiteral("weather-connect"));
    row->addWidget(m_button);
    addContent(row);

    auto* location = new QHBoxLayout;
    m_latitude = new QLineEdit(this);
    m_latitude->setObjectName(QStringLiteral("weather-latitude"));
    m_latitude->setPlaceholderText(QStringLiteral("Latitude"));
    m_latitude->setAccessibleName(QStringLiteral("Latitude"));
    m_longitude = new QLineEdit(this);
    m_longitude->setObjectName(QStringLiteral("weather-longitude"));
    m_longitude->setPlaceholderText(QStringLiteral("Longitude"));
    m_longitude->setAccessibleName(QStringLiteral("Longitude"));
    if (const auto stored = LocationProvider::storedCoordinate(*m_defaults)) {
        m_latitude->setText(degreesText(stored->latitude));
        m_longitude->setText(degreesText(stored->longitude));
    }
    m_setLocation = new QPushButton(QStringLiteral("Set location"), this);
    m_setLocation->setObjectName(QStringLiteral("weather-set-location"));
    location->addWidget(m_latitude);
    location->addWidget(m_longitude);
    location->addWidget(m_setLocation);
    addContent(location);
    m_locationError = settingsCaption(QString(), this);
    m_locationError->setObjectName(QStringLiteral("weather-location-error"));
    m_locationError->hide();
    addContent(m_locationError);
    addContent(settingsCaption(QStringLiteral("Uses the location set here. Approximate coordinates are sent to "
                                              "Open-Meteo; forecasts update every 30 minutes."),
                               this));
    connect(m_setLocation, &QPushButton::clicked, this, &WeatherConnection::setLocation);
    connect(m_latitude, &QLineEdit::returnPressed, this, &WeatherConnection::setLocation);
    connect(m_longitude, &QLineEdit::returnPressed, this, &WeatherConnection::setLocation);

    connect(m_button, &QPushButton::clicked, m_service, &WeatherService::connect);
    connect(m_service, &WeatherService::conditionChanged, this, [this, label] {
        m_condition->setText(m_service->condition());
        // Set by hand along with the text, so that a screen reader gets the new condition too.
        label->setAccessibleName(m_service->condition());
    });
}

void WeatherConnection::setLocation()
{
    const std::optional<double> latitude = typedDegrees(m_latitude->text());
    const std::optional<double> longitude = typedDegrees(m_longitude->text());
    // Both numbers must parse before the pair is judged: 52.5 with an empty longitude gives no
    // point, and nothing is stored.
    const std::optional<LocationCoordinate> point =
        latitude && longitude ? LocationProvider::validCoordinate(*latitude, *longitude) : std::nullopt;
    if (!point) {
        // What was typed stays, so it can be corrected; the kept location
        // is unchanged.
        m_locationError->setText(locationErrorText);
        m_locationError->show();
        return;
    }
    m_locationError->clear();
    m_locationError->hide();
    // Stored before connect(), which may ask for a location right away; the checked point is
    // written, not the typed text.
    m_defaults->setValue(LocationProvider::weatherLatitudeKey, point->latitude);
    m_defaults->setValue(LocationProvider::weatherLongitudeKey, point->longitude);
    m_service->connect();
}

} // namespace pierlane
