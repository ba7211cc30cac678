#include "dock/model/DockComposition.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double minimumBarWidth = 100;
constexpr double groupGap = 14;
constexpr int maximumRunning = 32;
// Running slots kept free before pinned applications claim the rest.
constexpr int reservedRunningSlots = 4;
constexpr double fixedChrome = 26;
// Added to a room before counting slots, so a room of exactly n slots holds n.
constexpr double slotTolerance = 0.000001;

// Whole slots of `slot` points in `room`; a count that is not a number is 0.
double slotsIn(double room, double slot)
{
    const double count = std::floor((room + slotTolerance) / slot);
    return std::isnan(count) ? 0.0 : count;
}

int toCount(double value)
{
    return static_cast<int>(std::clamp(value, 0.0, 1.0e9));
}

} // namespace

DockComposition DockComposition::resolve(const DockConfiguration& configuration, int runningCount,
                                         double availableWidth, const DockLayoutContext& context,
                                         bool preserveIconSize)
{
    runningCount = std::max(runningCount, 0);

    double width = std::min(availableWidth, configuration.widthLimit);
    if (!(width >= minimumBarWidth))
        width = minimumBarWidth;

    const double trashGap = std::isnan(configuration.spacing) ? 4.0 : std::clamp(configuration.spacing, 4.0, 10.0);
    const double gap = std::max(trashGap, groupGap);

    const int limit = std::clamp(configuration.runningAppLimit.value_or(maximumRunning), 0, maximumRunning);
    const bool runningBeyondLimit = runningCount > limit;
    const int runningSlots = std::min(runningCount, limit) + (runningBeyondLimit ? 1 : 0);

    const int pinned = std::min(static_cast<int>(configuration.shortcuts.size()), configuration.maximumPinnedApps());
    const double separators = (pinned > 0 ? groupGap : 0.0) + (runningCount > 0 ? groupGap : 0.0);

    const bool appsLayout = configuration.appLayout == DockAppLayout::apps;
    DockConfiguration working = configuration;
    // A profile that mirrors the system Dock shows all of its applications,
    // so its icons shrink until they fit beside the trash.
    if (configuration.mirrorNativeDock.value_or(false) && appsLayout && !preserveIconSize) {
        const double appsWidth = width - fixedChrome - trashGap - separators;
        working.iconSize = configuration.fittedRailIconSize(appsWidth, pinned + runningSlots + 1);
    }

    const double iconSize = preserveIconSize ? working.iconSize : working.railIconSize();
    double slotWidth = std::max(iconSize + 10, 34.0);
    if (std::isnan(slotWidth))
        slotWidth = 34;

    double halfHeight = (working.height - 36) / 2;
    if (std::isnan(halfHeight))
        halfHeight = 4;
    const double padding = std::isfinite(working.padding) ? std::clamp(working.padding, 4.0, 16.0) : 4.0;
    const double inset = std::min(std::max(halfHeight, 4.0), padding);
    const double chrome = 2 * inset + fixedChrome + slotWidth + trashGap;

    const double room = width - chrome - separators;

    // Pinned applications claim what is left after a few running slots; they
    // always keep at least one slot (for their overflow button if need be).
    const double totalSlots = std::max(slotsIn(room, slotWidth), 0.0);
    const double pinnedFirst =
        std::min(std::max(totalSlots - std::min(runningSlots, reservedRunningSlots), 0.0), static_cast<double>(pinned));
    const double pinnedReserve = std::max(pinnedFirst * slotWidth, pinned > 0 ? slotWidth : 0.0);

    const int runningFitted =
        toCount(std::clamp(slotsIn(room - pinnedReserve, slotWidth), 0.0, static_cast<double>(runningSlots)));
    const double runningWidth = runningFitted * slotWidth;

    const double pinnedFit = slotsIn(room - runningWidth, slotWidth);
    const int pinnedFitted = pinnedFit >= 0 ? toCount(std::min(pinnedFit, static_cast<double>(pinned))) : 0;
    const bool pinnedOverflows = pinnedFitted < pinned;

    DockComposition composition;
    composition.pinnedVisible = std::max(pinnedOverflows ? pinnedFitted - 1 : pinnedFitted, 0);
    composition.pinnedWidth = pinnedFitted * slotWidth;
    composition.pinnedOverflow = std::max(pinned - composition.pinnedVisible, 0);

    const bool runningOverflows = runningBeyondLimit || runningCount > runningFitted;
    composition.runningVisible = std::max(runningOverflows ? runningFitted - 1 : runningFitted, 0);
    composition.runningWidth = runningWidth;
    composition.runningOverflow = std::max(runningCount - composition.runningVisible, 0);

    const double appsWidth = composition.pinnedWidth + composition.runningWidth
        + (composition.pinnedWidth > 0 ? groupGap : 0.0) + (composition.runningWidth > 0 ? groupGap : 0.0);

    working.widgets.clear();
    if (!appsLayout) {
        for (const DockWidget& widget : configuration.widgets) {
            if (widget.kind != WidgetKind::apps)
                working.widgets.append(widget);
        }
    }

    double widgetRoom = 0;
    if (configuration.autoWidth && appsLayout) {
        // An app-only bar that sizes itself hugs its applications.
        width = std::max(chrome + appsWidth, minimumBarWidth);
        widgetRoom = width - appsWidth;
    } else {
        widgetRoom = std::max(chrome, width - appsWidth);
    }

    composition.widgets = DockLayout::resolve(working, widgetRoom, context);
    composition.gap = gap;
    composition.trashGap = trashGap;
    composition.width = width;
    composition.iconSize = iconSize;
    composition.slotWidth = slotWidth;
    return composition;
}

} // namespace pierlane
