#pragma once

// The fitted plan of one dock bar: its width, the application icon size, how
// many pinned and running applications show or overflow, and which widgets
// fit in the room the applications leave.

#include "dock/model/DockConfiguration.h"
#include "dock/model/DockLayout.h"

namespace pierlane {

struct DockComposition {
    DockLayout widgets;
    int pinnedVisible = 0;
    int pinnedOverflow = 0;
    int runningVisible = 0;
    int runningOverflow = 0;
    double pinnedWidth = 0;  // pinned group, its overflow slot included
    double runningWidth = 0; // running group, its overflow slot included
    double gap = 14;         // between the app groups and what precedes them
    double trashGap = 4;     // before the trash button
    double width = 0;        // the bar
    double iconSize = 0;     // application icons
    double slotWidth = 0;    // one application slot

    // runningCount: the running applications the rail would show.
    // preserveIconSize: take the configuration's iconSize unchanged instead of
    // the rail icon size (the system Dock preview, which fixed it already).
    static DockComposition resolve(const DockConfiguration& configuration, int runningCount,
                                   double availableWidth, const DockLayoutContext& context,
                                   bool preserveIconSize = false);

    friend bool operator==(const DockComposition&, const DockComposition&) = default;
};

} // namespace pierlane
