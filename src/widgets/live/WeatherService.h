#pragma once

#include <QObject>
#include <QString>

namespace pierlane {

// The current weather at the user's location for the weather widget.
class WeatherService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString condition READ condition NOTIFY conditionChanged)

public:
    explicit WeatherService(QObject* parent = nullptr);

    // The condition text, also used for guidance such as where to allow
    // location access.
    QString condition() const { return m_condition; }

    void start();   // enabled; refreshes periodically
    void stop();    // disabled; late results are dropped
    void connect(); // enabled; asks for location access or refreshes now

    bool isEnabled() const { return m_enabled; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }
    int connectCount() const { return m_connectCount; }

signals:
    void conditionChanged();

private:
    QString m_condition;
    bool m_enabled = false;
    int m_generation = 0;
    int m_startCount = 0;
    int m_stopCount = 0;
    int m_connectCount = 0;
};

} // namespace pierlane
