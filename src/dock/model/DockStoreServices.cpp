// Which data services run: all start together once the application has
// launched, then each runs only while a widget the dock really shows (or a
// notch view on screen) needs it; all stop together before sleep and at quit.

#include "dock/model/DockStore.h"

#include "agents/AgentActivityService.h"
#include "agents/TokenUsageService.h"
#include "dock/model/NativeDockPreviewLayout.h"
#include "dock/model/RunningAppsService.h"
#include "music/LyricsService.h"
#include "music/NowPlayingService.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/WidgetServiceDemand.h"
#include "widgets/live/CalendarService.h"
#include "widgets/live/FocusService.h"
#include "dock/model/FolderPins.h"
#include "dock/model/SystemMetricsService.h"
#include "widgets/live/WeatherService.h"
#include "widgets/personal/ProductivityService.h"

namespace pierlane {

namespace {

bool showsWidgets(const DockConfiguration& configuration)
{
    return configuration.appLayout.value_or(DockAppLayout::widgets) != DockAppLayout::apps;
}

} // namespace

void DockStore::startServices(bool includingPersonalTimers)
{
    if (m_preview)
        return;
    if (includingPersonalTimers) {
        m_permissions->start();
        m_focus->resume();
        m_personalTimersRunning = true;
    }
    if (!m_calendarLayoutInstalled) {
        m_calendarLayoutInstalled = true;
        CalendarService* service = calendar();
        const auto follow = [this](bool dateOnly) {
            if (dateOnly == m_layoutContext.calendarDateOnly)
                return;
            DockLayoutContext context = m_layoutContext;
            context.calendarDateOnly = dateOnly;
            setLayoutContext(context);
        };
        m_calendarLayout = connect(service, &CalendarService::dateOnlyChanged, this, follow);
        follow(service->dateOnly());
    }
    m_servicesRunning = true;
    lyrics()->observePlayback(m_nowPlaying.get());
    m_runningApps->start();
    emit servicesStarted(includingPersonalTimers);
    syncServices();
}

void DockStore::stopServices()
{
    m_permissions->stop();
    if (m_personalTimersRunning) {
        m_focus->suspend();
        m_personalTimersRunning = false;
    }
    lyrics()->stopObservingPlayback();
    lyrics()->clear();
    m_servicesRunning = false;
    m_calendarNeeded = false;
    m_weatherNeeded = false;

    m_runningApps->stop();
    m_nowPlaying->stop(false);
    m_metrics->stop();
    calendar()->stop();
    weather()->stop();
    m_tools->stopRecording();
    m_folders->releaseAll();

    if (m_tokenUsage->isActive()) {
        m_tokenUsage->setActive(false);
        m_tokenUsage->cancel();
    }
    m_agentActivity->setActive(false);
    if (!m_preview)
        emit servicesStopped();
}

void DockStore::syncServices()
{
    if (!m_servicesRunning || m_preview)
        return;

    const WidgetServiceDemand demand = widgetServiceDemand();

    m_folders->sync(demand.demands(WidgetService::folderPins) ? serviceWidgets() : QList<DockWidget>());

    const bool tokenUsage = demand.demands(WidgetService::tokenUsage) || (m_notchVisible && m_notchUsageVisible)
                            || !m_usageVisibility.isEmpty();
    m_tokenUsage->setActive(tokenUsage);

    const auto& item = m_nowPlaying->item();
    const bool musicWithUsage = m_dockVisible && m_musicMode && m_musicModeTokenUsage && item && item->isPlaying();
    const bool agentChips = m_notchVisible && m_compactAgentsVisible && canUseCompanion();
    m_agentActivity->setActive(tokenUsage || musicWithUsage || agentChips);

    const bool meters = demand.demands(WidgetService::recordingMeters);
    if (meters != m_tools->metersVisible()) {
        m_tools->setMetersVisible(meters);
        m_tools->updateMeterTimer();
    }

    m_nowPlaying->start();

    m_metrics->start(demand.intersection(WidgetServiceDemand::metricKinds()));

    const bool calendarNeeded = (m_notchVisible && m_notchAgendaVisible) || demand.demands(WidgetService::calendar);
    if (calendarNeeded != m_calendarNeeded) {
        m_calendarNeeded = calendarNeeded;
        if (calendarNeeded)
            calendar()->resume();
        else
            calendar()->stop();
    }

    const bool weatherNeeded = demand.demands(WidgetService::weather);
    if (weatherNeeded != m_weatherNeeded) {
        m_weatherNeeded = weatherNeeded;
        if (weatherNeeded)
            weather()->start();
        else
            weather()->stop();
    }
    emit servicesSynced();
}

DockServiceState DockStore::serviceState() const
{
    DockServiceState state;
    state.demand = widgetServiceDemand();
    state.widgets = serviceWidgets();
    state.dockVisible = m_dockVisible;
    state.notchVisible = m_notchVisible;
    state.notchUsageVisible = m_notchUsageVisible;
    state.notchAgendaVisible = m_notchAgendaVisible;
    state.compactAgentsVisible = m_compactAgentsVisible;
    state.usageHeld = !m_usageVisibility.isEmpty();
    state.musicMode = m_musicMode;
    state.musicModeTokenUsage = m_musicModeTokenUsage;
    state.musicModePlaying = musicModePlaying();
    state.canUseCompanion = canUseCompanion();
    return state;
}

QList<DockWidget> DockStore::serviceWidgets() const
{
    QList<DockWidget> candidates;
    if (showsWidgets(m_configuration))
        candidates += m_configuration.widgets;
    if (m_nativeDockPreview && showsWidgets(*m_nativeDockPreview))
        candidates += m_nativeDockPreview->widgets;

    QList<DockWidget> widgets;
    QSet<QUuid> seen;
    for (const DockWidget& widget : std::as_const(candidates)) {
        if (seen.contains(widget.id))
            continue;
        seen.insert(widget.id);
        widgets.append(widget);
    }
    return widgets;
}

WidgetServiceDemand DockStore::widgetServiceDemand() const
{
    QList<DockWidget> configured = m_configuration.widgets;
    if (m_nativeDockPreview)
        configured += m_nativeDockPreview->widgets;
    return WidgetServiceDemand(serviceWidgets(), m_renderedWidgetIDs, m_dockVisible, configured);
}

QSet<QUuid> DockStore::renderedContentIDs(const DockComposition& underlying, double height,
                                          std::optional<double> width) const
{
    QList<DockWidget> widgets;
    if (musicModePlaying())
        widgets.append(dockMusicWidget());
    else
        widgets = underlying.widgets.visible;

    if (m_nativeDockPreview) {
        const int runningCount = static_cast<int>(m_runningApps->rightApps(*m_nativeDockPreview).size());
        const NativeDockPreviewLayout preview(*m_nativeDockPreview, runningCount, width.value_or(underlying.width),
                                              height, m_layoutContext);
        widgets += preview.composition.widgets.visible;
    }

    QSet<QUuid> ids;
    for (const DockWidget& widget : std::as_const(widgets))
        ids.insert(widget.id);
    return ids;
}

} // namespace pierlane
