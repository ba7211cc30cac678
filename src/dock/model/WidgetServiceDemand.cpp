/*
 * Reduces a list of widgets to the set of drawn kinds, then answers service questions by looking
 * those kinds up in one constant table. The constructor does all the work that depends on the
 * dock; the later queries read its two results. The table is searched in both directions, from
 * kind to service and from service to kinds.
 */
#include "dock/model/WidgetServiceDemand.h"

#include <array>
#include <utility>

namespace pierlane {

namespace {

// Which service each kind keeps running; a kind not listed keeps none. A new
// kind that shows a service's data is one row here.
constexpr std::array<std::pair<WidgetKind, WidgetService>, 12> demandedServices{{
    {WidgetKind::github, WidgetService::gitHub},
    {WidgetKind::folder, WidgetService::folderPins},
    {WidgetKind::tokens, WidgetService::tokenUsage},
    {WidgetKind::downloads, WidgetService::downloads},
    {WidgetKind::recording, WidgetService::recordingMeters},
    {WidgetKind::cpu, WidgetService::systemMetrics},
    {WidgetKind::memory, WidgetService::systemMetrics},
    {WidgetKind::battery, WidgetService::systemMetrics},
    {WidgetKind::storage, WidgetService::systemMetrics},
    {WidgetKind::calendar, WidgetService::calendar},
    {WidgetKind::reminders, WidgetService::calendar},
    {WidgetKind::weather, WidgetService::weather},
}};

} // namespace

WidgetServiceDemand::WidgetServiceDemand(const QList<DockWidget>& widgets,
                                         const std::optional<QSet<QUuid>>& renderedIDs, bool dockVisible,
                                         const std::optional<QList<DockWidget>>& configuredWidgets)
{
    if (dockVisible) {
        for (const DockWidget& widget : widgets) {
            // A set keeps one entry per kind, so two drawn cpu widgets count once.
            if (!renderedIDs || renderedIDs->contains(widget.id))
                m_kinds.insert(widget.kind);
        }
    }
    // Binds to one of the two lists without copying. A present but empty `configuredWidgets` still
    // wins, leaving the music flag false even if `widgets` holds a music widget.
    const QList<DockWidget>& configured = configuredWidgets ? *configuredWidgets : widgets;
    for (const DockWidget& widget : configured) {
        if (widget.kind == WidgetKind::music) {
            m_music = true;
            break;
        }
    }
}

QSet<WidgetKind> WidgetServiceDemand::intersection(const QSet<WidgetKind>& group) const
{
    QSet<WidgetKind> result;
    for (WidgetKind kind : group) {
        if (m_kinds.contains(kind))
            result.insert(kind);
    }
    return result;
}

bool WidgetServiceDemand::demands(WidgetService service) const
{
    for (WidgetKind kind : m_kinds) {
        // An unlisted kind yields an empty optional, which never equals a service, so it needs no
        // separate test.
        if (serviceOf(kind) == service)
            return true;
    }
    return false;
}

std::optional<WidgetService> WidgetServiceDemand::serviceOf(WidgetKind kind)
{
    for (const auto& [demanding, service] : demandedServices) {
        if (demanding == kind)
            return service;
    }
    return std::nullopt;
}

QSet<WidgetKind> WidgetServiceDemand::kindsOf(WidgetService service)
{
    QSet<WidgetKind> kinds;
    for (const auto& [kind, demanded] : demandedServices) {
        if (demanded == service)
            kinds.insert(kind);
    }
    return kinds;
}

const QSet<WidgetKind>& WidgetServiceDemand::metricKinds()
{
    // Derived from the table on first use, so a new row for this service shows up here without a
    // second list to maintain.
    static const QSet<WidgetKind> kinds = kindsOf(WidgetService::systemMetrics);
    return kinds;
}

const QSet<WidgetKind>& WidgetServiceDemand::calendarKinds()
{
    static const QSet<WidgetKind> kinds = kindsOf(WidgetService::calendar);
    return kinds;
}

} // namespace pierlane
