#pragma once

// The "Local weather" row of the Permissions page: the current condition, a
// button that connects the weather source or refreshes it, and the location
// the forecast is for (there is no location service to ask here).

#include "widgets/kit/SettingsSection.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace pierlane {

class UserDefaults;
class WeatherService;

class WeatherConnection : public SettingsSection {
    Q_OBJECT

public:
    // `defaults`: where the location is kept (not owned, not null).
    WeatherConnection(WeatherService* service, QWidget* parent, UserDefaults* defaults);

    QPushButton* button() const { return m_button; }
    QLabel* conditionLabel() const { return m_condition; }
    QLineEdit* latitudeField() const { return m_latitude; }
    QLineEdit* longitudeField() const { return m_longitude; }
    QPushButton* setLocationButton() const { return m_setLocation; }
    // Why the typed location was not kept; empty after a kept one.
    QLabel* locationError() const { return m_locationError; }

    static inline const QString locationErrorText =
        QStringLiteral("Enter a latitude from -90 to 90 and a longitude from -180 to 180, in degrees.");

private:
    void setLocation();

    WeatherService* m_service = nullptr;
    UserDefaults* m_defaults = nullptr;
    QLineEdit* m_latitude = nullptr;
    QLineEdit* m_longitude = nullptr;
    QPushButton* m_setLocation = nullptr;
    QLabel* m_locationError = nullptr;
    QLabel* m_condition = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace pierlane
