/*
 * The constructor does the whole fitting: it cleans the inputs, reserves the fixed parts of the
 * strip, chooses an icon size, then a width limit, and resolves the final composition last. It
 * works on a copy of the configuration that changes along the way, so the order counts: the height
 * goes in before the padding is read, and the icon size before the slot width is asked for.
 * DockComposition::resolve runs twice, first to learn the icon size for the room, then to lay out
 * the finished strip.
 */
#include "dock/model/NativeDockPreviewLayout.h"

#include "dock/model/WidgetMetrics.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

constexpr double minimumRoom = 100;
// The customize button's slot.
constexpr double customizeSlot = 26;
// The narrowest a group of the strip may get.
constexpr double minimumGroupWidth = 34;
constexpr int previewMaximumRunning = 32;
constexpr double tolerance = 0.001;

// The width a widget counts with when the strip's need is measured.
double previewWidth(const DockWidget& widget, double dockHeight, double padding, const DockLayoutContext& context)
{
    // A date-only calendar goes by height alone and ignores a preserved width: 44 below a resolved
    // height of 70, else 58.
    if (widget.kind == WidgetKind::calendar && context.calendarDateOnly)
        return WidgetMetrics::resolvedHeight(dockHeight, padding, widget.heightFraction) < 70 ? 44 : 58;
    const WidthBounds range = bounds(widget.kind);
    // std::clamp lets NaN through, so a width that is not finite takes the lower bound instead.
    if (widget.preserveWidth.value_or(false))
        return std::isfinite(widget.width) ? std::clamp(widget.width, range.lower, range.upper) : range.lower;
    return range.lower;
}

} // namespace

double NativeDockPreviewLayout::dockPadding(const DockConfiguration& configuration)
{
    double padding = std::isfinite(configuration.padding) ? std::clamp(configuration.padding, 4.0, 16.0) : 4.0;
    // Height 60 leaves half = 12, so a padding of 16 drops to 12; height 40 leaves 2, which is
    // raised to 4.
    const double half = std::max((configuration.height - 36) / 2, 4.0);
    if (half < padding)
        padding = half;
    return padding;
}

double NativeDockPreviewLayout::dockSpacing(const DockConfiguration& configuration)
{
    // Only NaN needs its own branch, as clamp already brings the infinities to 4 or 10.
    return std::isnan(configuration.spacing) ? 4.0 : std::clamp(configuration.spacing, 4.0, 10.0);
}

double NativeDockPreviewLayout::widgetGap(const DockConfiguration& configuration)
{
    // There is no upper bound here: a spacing of 20 counts as 10 in dockSpacing() but stays 20 as
    // a gap.
    return std::isnan(configuration.spacing) ? 3.0 : std::max(configuration.spacing, 3.0);
}

NativeDockPreviewLayout::NativeDockPreviewLayout(const DockConfiguration& source, int runningCount,
                                                 double availableWidth, std::optional<double> availableHeight,
                                                 const DockLayoutContext& context)
{
    const int running = std::max(runningCount, 0);
    DockConfiguration copy = source;
    if (availableHeight)
        copy.height = *availableHeight;
    const double padding = dockPadding(copy);
    const double spacing = dockSpacing(copy);

    double room = std::isfinite(availableWidth) ? availableWidth : source.widthLimit;
    // Written as a negation so that a NaN width limit also ends up at the minimum.
    if (!(room >= minimumRoom))
        room = minimumRoom;

    const int pinned = std::min(static_cast<int>(copy.shortcuts.size()), copy.maximumPinnedApps());
    const int groups = 1 + (pinned > 0 ? 1 : 0) + (running > 0 ? 1 : 0);
    // Three groups with spacing 4 and padding 4 give 12 + 8 + 26 = 46.
    const double chrome = spacing * groups + 2 * padding + customizeSlot;
    const double minimumWidth = minimumGroupWidth * groups + chrome + tolerance;
    const double firstWidth = std::max(room, minimumWidth);
    copy.widthLimit = room;

    // Icons no larger than a group's share of the room, nor than the live
    // strip would draw them at this width.
    const double perGroup = std::floor((firstWidth - chrome - tolerance) / groups);
    const DockComposition fitted = DockComposition::resolve(copy, running, room, context, false);
    // With a room of 300 and a chrome of 46, three groups get floor(84.67) = 84 each, so the icon
    // may be 74 at most, less if the first resolve chose less.
    copy.iconSize = std::min(std::max(perGroup - 10, 16.0), fitted.iconSize);

    if (copy.appLayout != DockAppLayout::apps) {
        const double gap = widgetGap(copy);
        double widgetsTotal = 0;
        for (const DockWidget& widget : copy.widgets) {
            if (widget.kind != WidgetKind::apps)
                widgetsTotal += previewWidth(widget, copy.height, padding, context) + gap;
        }
        const int limit = std::clamp(copy.runningAppLimit.value_or(previewMaximumRunning), 0, previewMaximumRunning);
        // Applications over the limit share one extra slot: 8 running with a limit of 5 take 6
        // slots.
        const int runningSlots = std::min(running, limit) + (running > limit ? 1 : 0);
        // One slot more: the trash.
        const double needed = widgetsTotal + copy.appSlotWidth() * (pinned + runningSlots + 1) + chrome + tolerance;
        copy.widthLimit = std::max(firstWidth, needed);
    } else {
        copy.widthLimit = firstWidth;
    }

    composition = DockComposition::resolve(copy, running, copy.widthLimit, context, true);
    // The limit may exceed the room, so the shown width is cut to the room here; scrolls() later
    // compares the uncut composition with it.
    width = std::max(0.0, std::min(composition.width, room) - 2 * dockPadding(copy));
    configuration = copy;
}

bool NativeDockPreviewLayout::scrolls() const
{
    return composition.width - 2 * dockPadding(configuration) > width + tolerance;
}

} // namespace pierlane
