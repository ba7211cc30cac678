#pragma once

// The "Local weather" row of the Permissions page: the current condition and
// a button that connects the weather source or refreshes it.

#include "widgets/SettingsSection.h"

class QLabel;
class QPushButton;

namespace pierlane {

class WeatherService;

class WeatherConnection : public SettingsSection {
    Q_OBJECT

public:
    explicit WeatherConnection(WeatherService* service, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }
    QLabel* conditionLabel() const { return m_condition; }

private:
    WeatherService* m_service = nullptr;
    QLabel* m_condition = nullptr;
    QPushButton* m_button = nullptr;
};

} // namespace pierlane
