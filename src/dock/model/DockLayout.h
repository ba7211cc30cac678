#pragma once

// Which widgets of a bar are shown and how wide each one is. Pure functions
// of a configuration, a width and the layout context; no view code.

#include "dock/model/DockConfiguration.h"

#include <QHash>
#include <QList>
#include <QUuid>

namespace pierlane {

// Layout inputs beyond the configuration.
struct DockLayoutContext {
    bool calendarDateOnly = false; // the calendar widget shows the date alone

    friend bool operator==(const DockLayoutContext&, const DockLayoutContext&) = default;
};

struct DockLayout {
    QHash<QUuid, double> widths; // resolved width of every shown widget
    QList<DockWidget> visible;   // shown, in configuration order
    QList<DockWidget> overflow;  // from the first that did not fit on
    double width = 0;            // the budget the layout was fitted to

    static DockLayout resolve(const DockConfiguration& configuration, double availableWidth,
                              const DockLayoutContext& context);
    // Inner padding of the strip: half of what the height leaves above 36
    // points, at least 4, and never more than the configured padding (4...16).
    static double contentInset(const DockConfiguration& configuration);
    // Space between widgets, never below 3.
    static double spacingStep(const DockConfiguration& configuration);
    // Width of the trash slot.
    static double trashWidth(const DockConfiguration& configuration);
    // Insets, fixed chrome, trash slot and its gap.
    static double chromeWidth(const DockConfiguration& configuration);
    static double preferredWidth(const DockWidget& widget, const DockConfiguration& config,
                                 const DockLayoutContext& context);

    friend bool operator==(const DockLayout&, const DockLayout&) = default;
};

} // namespace pierlane
