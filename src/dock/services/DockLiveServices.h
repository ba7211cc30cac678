#pragma once

// The live and personal-timer widgets' services: the system metrics, the
// calendar, the weather, the focus timer and the productivity tools. Owned
// apart from the store and bound to its turns: they start with the store's
// services, each runs while the dock's demand (or the notch's agenda) needs
// it, and all stop with the store's. The views that draw them are handed
// them (WidgetServices) by the application root.

#include "dock/services/DockServiceTurns.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

namespace pierlane {

class CalendarService;
class CalendarStore;
class DockStore;
class FocusService;
class HostStatistics;
class HttpTransport;
class LocationProvider;
class PowerSources;
class ProductivityService;
class SystemMetricsService;
class WeatherService;

// The system readers these services use; absent members read nothing, so
// that tests never reach a real calendar, location, network or machine.
struct DockLiveServicesEnvironment {
    // The calendar store the calendar service reads; absent: the service
    // reads nothing and takes its access from the store's permission
    // provider.
    std::shared_ptr<CalendarStore> calendarStore = nullptr;
    // Where the user is, for the weather; absent: no location is available.
    std::shared_ptr<LocationProvider> locationProvider = nullptr;
    // Where the system metrics come from; absent: nothing is read and the
    // figures stay absent.
    std::shared_ptr<HostStatistics> hostStatistics = nullptr;
    std::shared_ptr<PowerSources> powerSources = nullptr;
    // What the weather fetches through; absent: every exchange fails as one
    // that reached no host.
    std::shared_ptr<HttpTransport> http = nullptr;
};

class DockLiveServices : public QObject {
    Q_OBJECT

public:
    using Environment = DockLiveServicesEnvironment;

    // Follows `store`'s turns and feeds the calendar's date-only reading into
    // its layout context. The services read and write the store's user
    // defaults and post on its notification centre, and the calendar and
    // weather open its settings trip, so the store outlives this owner.
    explicit DockLiveServices(DockStore& store, Environment environment = {}, QObject* parent = nullptr);
    ~DockLiveServices() override;

    SystemMetricsService* metrics() const { return m_metrics.get(); }
    CalendarService* calendar(); // created on first access
    WeatherService* weather();   // created on first access
    bool hasCalendar() const { return m_calendar != nullptr; }
    bool hasWeather() const { return m_weather != nullptr; }
    ProductivityService* tools() const { return m_tools.get(); }
    FocusService* focus() const { return m_focus.get(); }

private:
    void start(bool includingPersonalTimers);
    void sync(const DockServiceState& state);
    void stop();

    DockStore& m_store;
    Environment m_environment;
    bool m_personalTimersRunning = false;
    bool m_calendarNeeded = false;
    bool m_weatherNeeded = false;
    bool m_calendarLayoutInstalled = false;
    QMetaObject::Connection m_calendarLayout;

    std::unique_ptr<SystemMetricsService> m_metrics;
    std::unique_ptr<CalendarService> m_calendar;
    std::unique_ptr<WeatherService> m_weather;
    std::unique_ptr<ProductivityService> m_tools;
    std::unique_ptr<FocusService> m_focus;
    // Last, so that no turn reaches a service being released.
    std::unique_ptr<DockServiceTurns> m_turns;
};

} // namespace pierlane
