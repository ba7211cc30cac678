#include "dock/model/WidgetServiceDemand.h"

namespace pierlane {

WidgetServiceDemand::WidgetServiceDemand(const QList<DockWidget>& widgets,
                                         const std::optional<QSet<QUuid>>& renderedIDs, bool dockVisible,
                                         const std::optional<QList<DockWidget>>& configuredWidgets)
{
    if (dockVisible) {
        for (const DockWidget& widget : widgets) {
            if (!renderedIDs || renderedIDs->contains(widget.id))
                m_kinds.insert(widget.kind);
        }
    }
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

const QSet<WidgetKind>& WidgetServiceDemand::metricKinds()
{
    static const QSet<WidgetKind> kinds{WidgetKind::cpu, WidgetKind::memory, WidgetKind::battery,
                                        WidgetKind::storage};
    return kinds;
}

const QSet<WidgetKind>& WidgetServiceDemand::calendarKinds()
{
    static const QSet<WidgetKind> kinds{WidgetKind::calendar, WidgetKind::reminders};
    return kinds;
}

} // namespace pierlane
