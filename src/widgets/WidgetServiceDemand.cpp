/*
 * Reduces the widget lists to a set of kinds and a music flag, computed once in the constructor by
 * two independent passes.
 */
#include "widgets/WidgetServiceDemand.h"

namespace pierlane {

WidgetServiceDemand::WidgetServiceDemand(const QList<DockWidget>& widgets,
                                         const std::optional<QSet<QUuid>>& renderedIDs, bool dockVisible,
                                         const std::optional<QList<DockWidget>>& configuredWidgets)
{
    if (dockVisible) {
        for (const DockWidget& widget : widgets) {
            // An absent set lets every widget through, whereas an empty one lets none.
            if (!renderedIDs || renderedIDs->contains(widget.id))
                m_kinds.insert(widget.kind);
        }
    }
    // Outside the visibility check, so the music flag holds even while the dock is hidden. A
    // configured list that is present but empty does not fall back to `widgets`.
    for (const DockWidget& widget : configuredWidgets.value_or(widgets)) {
        if (widget.kind == WidgetKind::music) {
            m_music = true;
            break;
        }
    }
}

} // namespace pierlane
