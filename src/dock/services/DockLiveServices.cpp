/*
 * Builds the metrics, productivity and focus services at once and the calendar and weather
 * services when first asked for, then hands the store's turns three callbacks that drive them. A
 * start resumes the focus timer and ties the calendar to the dock's layout. A sync compares the
 * demand with what was last applied and switches the meters, calendar and weather on a change,
 * while the metrics are handed their share each time. A stop clears the remembered needs, so that
 * the next sync counts from nothing running.
 */
#include "dock/services/DockLiveServices.h"

#include "dock/model/DockStore.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/SystemMetricsService.h"
#include "dock/model/WidgetServiceDemand.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/FocusService.h"
#include "widgets/live/WeatherService.h"
#include "widgets/personal/ProductivityService.h"

namespace pierlane {

DockLiveServices::DockLiveServices(DockStore& store, Environment environment, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_environment(std::move(environment))
{
    m_metrics = std::make_unique<SystemMetricsService>(store.notifications(), m_environment.hostStatistics,
                                                       m_environment.powerSources);
    m_tools = std::make_unique<ProductivityService>(store.isPreview(), store.defaults(),
                                                    ProductivityService::Environment{});
    m_focus = std::make_unique<FocusService>(store.isPreview(), store.defaults());
    // Made after the services: when the store already runs, this constructor calls start() and
    // sync() before it returns, and both use the members set above.
    m_turns = std::make_unique<DockServiceTurns>(
        store, this,
        DockServiceTurn{[this](bool personal) { start(personal); },
                        [this](const DockServiceState& state) { sync(state); }, [this] { stop(); }});
}

DockLiveServices::~DockLiveServices()
{
    m_turns.reset();
    // The store is this connection's context, so it is cut by hand before the calendar goes, and
    // no late reading reaches the layout.
    disconnect(m_calendarLayout);
}

CalendarService* DockLiveServices::calendar()
{
    if (!m_calendar) {
        PermissionMonitor* permissions = m_store.permissions();
        // A calendar store from the environment wins; the permission monitor's provider is used
        // only without one, and is null when the store has no monitor.
        m_calendar = m_environment.calendarStore
                         ? std::make_unique<CalendarService>(m_store.permissionHandoff(), m_store.notifications(),
                                                             m_environment.calendarStore)
                         : std::make_unique<CalendarService>(m_store.permissionHandoff(), m_store.notifications(),
                                                             permissions ? permissions->provider() : nullptr);
    }
    return m_calendar.get();
}

WeatherService* DockLiveServices::weather()
{
    if (!m_weather) {
        WeatherServiceOptions options;
        options.transport = m_environment.http;
        m_weather = std::make_unique<WeatherService>(m_store.permissionHandoff(), m_store.notifications(),
                                                     m_environment.locationProvider, std::move(options));
    }
    return m_weather.get();
}

void DockLiveServices::start(bool includingPersonalTimers)
{
    // The catch-up start passes false, so the focus timer is not resumed and the flag stays false,
    // which keeps stop() from suspending it.
    if (includingPersonalTimers) {
        m_focus->resume();
        m_personalTimersRunning = true;
    }
    // The calendar says whether its face shows only the date, which the
    // dock's layout follows from the first start on, also while stopped.
    if (!m_calendarLayoutInstalled) {
        m_calendarLayoutInstalled = true;
        CalendarService* service = calendar();
        DockStore* store = &m_store;
        const auto follow = [store](bool dateOnly) {
            if (dateOnly == store->layoutContext().calendarDateOnly)
                return;
            // The context is replaced as a whole, so the current one is copied and a single field
            // changed; the others keep their values.
            DockLayoutContext context = store->layoutContext();
            context.calendarDateOnly = dateOnly;
            store->setLayoutContext(context);
        };
        m_calendarLayout = connect(service, &CalendarService::dateOnlyChanged, store, follow);
        // The signal tells of later changes only, so the present reading is applied once by hand.
        follow(service->dateOnly());
    }
}

void DockLiveServices::sync(const DockServiceState& state)
{
    const WidgetServiceDemand& demand = state.demand;

    const bool meters = demand.demands(WidgetService::recordingMeters);
    if (meters != m_tools->metersVisible()) {
        m_tools->setMetersVisible(meters);
        m_tools->updateMeterTimer();
    }

    m_metrics->start(demand.intersection(WidgetServiceDemand::metricKinds()));

    // The notch counts only while it shows its agenda: a visible notch without the agenda and
    // without a calendar widget gives false.
    const bool calendarNeeded = (state.notchVisible && state.notchAgendaVisible)
                                || demand.demands(WidgetService::calendar);
    if (calendarNeeded != m_calendarNeeded) {
        m_calendarNeeded = calendarNeeded;
        if (calendarNeeded)
            calendar()->resume();
        else
            calendar()->stop();
    }

    const bool weatherNeeded = demand.demands(WidgetService::weather);
    // Acts on changes alone: for needs of false, true, true, false it starts the service once and
    // stops it once.
    if (weatherNeeded != m_weatherNeeded) {
        m_weatherNeeded = weatherNeeded;
        if (weatherNeeded)
            weather()->start();
        else
            weather()->stop();
    }
}

void DockLiveServices::stop()
{
    if (m_personalTimersRunning) {
        m_focus->suspend();
        m_personalTimersRunning = false;
    }
    // Cleared so that a need still there after a restart reads as a change from false to true and
    // starts the service again.
    m_calendarNeeded = false;
    m_weatherNeeded = false;

    m_metrics->stop();
    calendar()->stop();
    weather()->stop();
    m_tools->stopRecording();
}

} // namespace pierlane
