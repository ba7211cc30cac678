#pragma once

// The system Dock preview's strip, fitted into the room the live dock has:
// the icon size the groups allow, the width the strip needs to show every
// widget (at the narrowest width of its kind, unless it keeps its own width)
// and every app slot, and the width shown on screen. A strip wider than the
// room scrolls sideways. Pure value.

#include "dock/model/DockComposition.h"
#include "dock/model/DockConfiguration.h"
#include "dock/model/DockLayout.h"

#include <optional>

namespace pierlane {

struct NativeDockPreviewLayout {
    // The previewed configuration with the height, width limit and icon size
    // the fitting chose.
    DockConfiguration configuration;
    // The strip laid out for `configuration` at its width limit.
    DockComposition composition;
    // Points the preview occupies on screen, at least 0.
    double width = 0;

    // runningCount: the applications of the running rail. availableWidth:
    // the room for the strip (not finite: the configuration's width limit).
    // availableHeight: the height to draw at (absent: the configuration's).
    NativeDockPreviewLayout(const DockConfiguration& configuration, int runningCount, double availableWidth,
                            std::optional<double> availableHeight, const DockLayoutContext& context);

    // The strip is wider than the room shown.
    bool scrolls() const;

    // The strip's inner padding: padding held to 4...16 (4 when not finite),
    // lowered to half of what the height leaves above 36 points, at least 4.
    static double dockPadding(const DockConfiguration& configuration);
    // Spacing held to 4...10 (4 when not a number).
    static double dockSpacing(const DockConfiguration& configuration);
    // Space after each widget: the spacing, at least 3.
    static double widgetGap(const DockConfiguration& configuration);

    friend bool operator==(const NativeDockPreviewLayout&, const NativeDockPreviewLayout&) = default;
};

} // namespace pierlane
