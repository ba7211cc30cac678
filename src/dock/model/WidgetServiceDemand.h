#pragma once

// Which widget kinds the dock draws right now, and so which data services
// must run; plus whether any configured widget is a music widget. A fresh
// value is built on every service synchronisation and dropped after it.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetKind.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace pierlane {

// The data services that run only while a widget showing their data is drawn.
enum class WidgetService {
    gitHub,
    folderPins,
    tokenUsage,
    downloads,
    recordingMeters,
    systemMetrics,
    calendar,
    weather,
};

class WidgetServiceDemand {
public:
    // `widgets` are the candidates that can need a service; the drawn ones are
    // those whose id is in `renderedIDs` (all of them when it is absent, none
    // when it is empty). While the dock is hidden no kind is demanded. The
    // music flag looks at `configuredWidgets`, or at `widgets` when that is
    // absent, whatever is drawn or visible.
    WidgetServiceDemand(const QList<DockWidget>& widgets, const std::optional<QSet<QUuid>>& renderedIDs,
                        bool dockVisible, const std::optional<QList<DockWidget>>& configuredWidgets = std::nullopt);

    // The kinds of the drawn widgets, each once.
    const QSet<WidgetKind>& kinds() const { return m_kinds; }
    bool contains(WidgetKind kind) const { return m_kinds.contains(kind); }
    // The demanded kinds among `group`.
    QSet<WidgetKind> intersection(const QSet<WidgetKind>& group) const;
    // Whether any kind of `group` is demanded.
    bool intersects(const QSet<WidgetKind>& group) const { return m_kinds.intersects(group); }
    bool music() const { return m_music; }
    // Whether a drawn kind keeps `service` running.
    bool demands(WidgetService service) const;

    // The service a kind keeps running, for the kinds that keep one.
    static std::optional<WidgetService> serviceOf(WidgetKind kind);
    // The kinds that keep `service` running.
    static QSet<WidgetKind> kindsOf(WidgetService service);

    // The kinds the system metrics service samples: cpu, memory, battery, storage.
    static const QSet<WidgetKind>& metricKinds();
    // The kinds that keep the calendar service running: calendar, reminders.
    static const QSet<WidgetKind>& calendarKinds();

    friend bool operator==(const WidgetServiceDemand&, const WidgetServiceDemand&) = default;

private:
    QSet<WidgetKind> m_kinds;
    bool m_music = false;
};

} // namespace pierlane
