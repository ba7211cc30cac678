#pragma once

// The current temperature and weather condition at the user's location for
// the weather widget. Each refresh asks the location provider for one
// location and then the Open-Meteo forecast service for the current values
// there; the refresh budget paces the refreshes (every 30 minutes while
// enabled, backing off after failures). Failures show as the condition text
// while the last temperature stays. Main thread only; nothing is stored.

#include "platform/HttpTransport.h"
#include "platform/LocationProvider.h"
#include "widgets/live/RefreshBudget.h"
#include "widgets/live/WeatherForecast.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>


class QTimer;

namespace pierlane {

class AppNotifications;
class PermissionFocusSession;
class PermissionSettingsHandoff;

// How the service reaches the forecast service, and its clock. Tests point
// the endpoint at a loopback server and shorten the time-out.
struct WeatherServiceOptions {
    QUrl endpoint = QUrl(QStringLiteral("https://api.open-meteo.com"));
    int timeoutMilliseconds = 20'000;
    // A forecast answer is a few hundred bytes; anything past this is not one.
    qint64 maximumResponseBytes = 64 * 1024;
    std::function<QDateTime()> clock; // absent: the current time
    // What the forecast is fetched through; absent: every fetch fails as one
    // that reached no host.
    std::shared_ptr<HttpTransport> transport;
};

class WeatherService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString condition READ condition NOTIFY conditionChanged)
    Q_PROPERTY(QString symbol READ symbol NOTIFY symbolChanged)

public:
    static constexpr int refreshIntervalSeconds = 1800;
    static constexpr int timerToleranceSeconds = 60;

    static inline const QString connectCondition = QStringLiteral("Connect Weather");
    // Without a location there is nothing to allow here: the user sets one
    // on the Permissions page of the settings window.
    static inline const QString locationMissingCondition =
        QStringLiteral("Set a location in PierLane Settings");
    static inline const QString locationUnavailableCondition = QStringLiteral("Location unavailable");
    static inline const QString unavailableCondition = QStringLiteral("Weather unavailable");
    static inline const QString offlineCondition = QStringLiteral("Weather \u00B7 offline");
    static inline const QString initialSymbol = QStringLiteral("cloud.sun.fill");
    // Where the location is set: the latitude and longitude row under Local
    // weather in Permissions.
    static inline const QString locationSettingsRow = QStringLiteral("weather-location");
    static inline const QString forecastPath = QStringLiteral("/v1/forecast");

    // `handoff` opens the desktop's location settings and brackets the
    // request, which is announced on `notifications`; `location` answers
    // where the user is; absent: no location is ever available (access
    // denied).
    WeatherService(PermissionSettingsHandoff& handoff, AppNotifications& notifications,
                   std::shared_ptr<LocationProvider> location = nullptr, WeatherServiceOptions options = {},
                   QObject* parent = nullptr);
    ~WeatherService() override;

    std::optional<double> temperature() const { return m_temperature; }
    // The condition after a success, else a status text.
    QString condition() const { return m_condition; }
    QString symbol() const { return m_symbol; }

    // The user asks for weather: asks for location access when it was never
    // asked, says where to set a location when there is none, else refreshes
    // now (the budget's floor still holds).
    void connect();
    // A weather widget is shown: arms the refresh timer and refreshes when
    // the last forecast is 30 minutes old.
    void start();
    // No weather widget is shown: stops everything; late results are dropped.
    // The shown values stay.
    void stop();
    // What the refresh timer runs on each tick (public so it can be driven).
    void timerTick();

    // The condition and symbol of a weather interpretation code.
    static WeatherDescription describe(int code);
    // The request address for a coordinate under `endpoint`.
    static QUrl forecastUrl(const QUrl& endpoint, double latitude, double longitude);
    // The reading of a forecast answer, or nothing when a required member is
    // missing, null, of the wrong type or out of bounds.
    static std::optional<WeatherReading> decodeForecast(const QByteArray& body);

    bool isEnabled() const { return m_enabled; }
    bool isTimerArmed() const;
    bool isRequestInFlight() const { return m_task != nullptr; }
    bool isLocationRequested() const { return m_locationRequested; }
    bool hasPermissionFocus() const { return m_permissionFocus != nullptr; }
    // No location can be had: access is denied or, here, none was set.
    bool locationDenied() const { return denied(); }
    const RefreshBudget& budget() const { return m_budget; }
    int startCount() const { return m_startCount; }
    int stopCount() const { return m_stopCount; }
    int connectCount() const { return m_connectCount; }

signals:
    void temperatureChanged();
    void conditionChanged();
    void symbolChanged();
    // Whenever any of the three published values changed.
    void changed();

private:
    QDateTime now() const;
    bool granted() const;
    bool denied() const;
    void setTemperature(std::optional<double> temperature);
    void setCondition(const QString& condition);
    void setSymbol(const QString& symbol);
    void finishPermissionFocus();
    void cancelTask();
    void clearIfDenied();
    void installTimer();
    void requestLocation(bool force);
    void locationDelivered(const LocationCoordinate& coordinate);
    void locationFailed();
    void authorizationChanged();
    void fetch(double latitude, double longitude);
    void forecastEnded(int generation, const QByteArray& body, bool answered);

    PermissionSettingsHandoff& m_handoff;
    AppNotifications& m_notifications;
    std::shared_ptr<LocationProvider> m_location;
    WeatherServiceOptions m_options;
    QTimer* m_timer = nullptr;
    std::unique_ptr<HttpExchange> m_task;
    QTimer* m_taskDeadline = nullptr;

    std::optional<double> m_temperature;
    QString m_condition = connectCondition;
    QString m_symbol = initialSymbol;

    bool m_enabled = false;
    int m_generation = 0;
    std::optional<QDateTime> m_lastForecast; // absent: the distant past
    bool m_locationRequested = false;
    std::unique_ptr<PermissionFocusSession> m_permissionFocus;
    RefreshBudget m_budget = RefreshBudget::weather();

    int m_startCount = 0;
    int m_stopCount = 0;
    int m_connectCount = 0;
};

} // namespace pierlane
