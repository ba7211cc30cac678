// Which data services run: all start together once the application has
// launched, then each runs only while a widget the dock really shows (or a
// notch view on screen) needs it; all stop together before sleep and at quit.

#include "dock/model/DockStore.h"

#include "dock/model/NativeDockPreviewLayout.h"
#include "dock/model/RunningAppsService.h"
#include "dock/model/PermissionMonitor.h"
#include "dock/model/WidgetServiceDemand.h"
#include "dock/model/FolderPins.h"

namespace pierlane {

namespace {

// A configuration without a layout value counts as `widgets`, so it shows widgets; only an
// explicit `apps` layout gives false.
bool showsWidgets(const DockConfiguration& configuration)
{
    return configuration.appLayout.value_or(DockAppLayout::widgets) != DockAppLayout::apps;
}

} // namespace

void DockStore::startServices(bool includingPersonalTimers)
{
    if (m_preview)
        return;
    if (includingPersonalTimers)
        m_permissions->start();
    // Set before syncServices() below, which returns at once while this flag is false.
    m_servicesRunning = true;
    m_runningApps->start();
    emit servicesStarted(includingPersonalTimers);
    syncServices();
}

void DockStore::stopServices()
{
    // Runs even when the start left the personal timers out and m_permissions was not started by
    // it.
    m_permissions->stop();
    m_servicesRunning = false;

    m_runningApps->stop();
    // Pins are dropped here, so the first sync after a restart resolves the folder bookmarks
    // again.
    m_folders->releaseAll();

    if (!m_preview)
        emit servicesStopped();
}

void DockStore::syncServices()
{
    if (!m_servicesRunning || m_preview)
        return;

    const WidgetServiceDemand demand = widgetServiceDemand();

    // Without demand the call is still made, with an empty list: sync() releases the pins of
    // widgets missing from its list, while skipping the call would leave the old pins in place.
    m_folders->sync(demand.demands(WidgetService::folderPins) ? serviceWidgets() : QList<DockWidget>());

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
    // Held as long as at least one entry is left in m_usageVisibility.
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
    // Each configuration is judged by its own layout: with an `apps` dock and a preview that shows
    // widgets, only the preview's widgets become candidates.
    if (showsWidgets(m_configuration))
        candidates += m_configuration.widgets;
    if (m_nativeDockPreview && showsWidgets(*m_nativeDockPreview))
        candidates += m_nativeDockPreview->widgets;

    // The first widget with an id wins, and the dock's own come first. Widgets A, B in the dock
    // and B, C in the preview give A, B, C, with B as the dock has it.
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
    // Unlike serviceWidgets(), this list ignores the layout and may hold the same id twice, once
    // from the dock and once from the preview.
    QList<DockWidget> configured = m_configuration.widgets;
    if (m_nativeDockPreview)
        configured += m_nativeDockPreview->widgets;
    return WidgetServiceDemand(serviceWidgets(), m_renderedWidgetIDs, m_dockVisible, configured);
}

QSet<QUuid> DockStore::renderedContentIDs(const DockComposition& underlying, double height,
                                          std::optional<double> width) const
{
    QList<DockWidget> widgets;
    // While music mode plays, its single widget stands in for the visible widgets of the
    // underlying composition; those of a preview are still added below.
    if (musicModePlaying())
        widgets.append(dockMusicWidget());
    else
        widgets = underlying.widgets.visible;

    if (m_nativeDockPreview) {
        // The preview is laid out with the running apps counted for its own configuration, and
        // with the underlying width when the caller gives none.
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
