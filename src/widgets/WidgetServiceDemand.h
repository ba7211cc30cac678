#pragma once

// Which widget kinds on screen need a data service, and whether any
// configured widget is a music widget.

#include "dock/model/DockConfiguration.h"
#include "dock/model/WidgetKind.h"

#include <QList>
#include <QSet>
#include <QUuid>

#include <optional>

namespace pierlane {

class WidgetServiceDemand {
public:
    // `widgets` are those that can need a service; the rendered ones are those
    // whose id is in `renderedIDs` (all when absent). The music flag looks at
    // `configuredWidgets`, or at `widgets` when that is absent.
    WidgetServiceDemand(const QList<DockWidget>& widgets, const std::optional<QSet<QUuid>>& renderedIDs,
                        bool dockVisible, const std::optional<QList<DockWidget>>& configuredWidgets);

    // The kinds of the rendered widgets; empty while the dock is hidden.
    const QSet<WidgetKind>& kinds() const { return m_kinds; }
    bool contains(WidgetKind kind) const { return m_kinds.contains(kind); }
    bool music() const { return m_music; }

    friend bool operator==(const WidgetServiceDemand&, const WidgetServiceDemand&) = default;

private:
    QSet<WidgetKind> m_kinds;
    bool m_music = false;
};

} // namespace pierlane
