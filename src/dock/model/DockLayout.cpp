/*
 * Fits the widgets of a bar into a width. resolve() takes the chrome off the budget and admits
 * widgets in order by their minimum widths; the admitted ones then start at their preferred widths
 * and are shrunk, or share out what is left over. Admission by minimum is what lets the shrink
 * step reach the budget, so both have to use the same minimums, chrome and step.
 */
#include "dock/model/DockLayout.h"

#include "dock/model/WidgetMetrics.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Tolerance so that a widget landing exactly on the budget still fits.
constexpr double fitTolerance = 0.000001;
// The profiles button slot that every bar has.
constexpr double layoutFixedChrome = 26;


// A date-only calendar has a fixed width chosen by its height.
std::optional<double> calendarWidth(const DockWidget& widget, const DockConfiguration& configuration,
                                    const DockLayoutContext& context)
{
    if (widget.kind != WidgetKind::calendar || !context.calendarDateOnly)
        return std::nullopt;
    const double height = WidgetMetrics::resolvedHeight(configuration.height, DockLayout::contentInset(configuration), widget.heightFraction);
    // The limit itself belongs to the wide form: a resolved height of 69 gives 44, and 70 gives
    // 58.
    return height < 70 ? 44.0 : 58.0;
}

bool preservesWidth(const DockWidget& widget)
{
    return widget.preserveWidth.value_or(false);
}

// The least width at which resolve() still admits the widget. One that preserves its width has its
// preferred width as minimum, so it has no room to give in the shrink step and either fits whole
// or goes to the overflow.
double minimumWidth(const DockWidget& widget, const DockConfiguration& configuration, const DockLayoutContext& context)
{
    if (auto fixed = calendarWidth(widget, configuration, context))
        return *fixed;
    const double preferred = DockLayout::preferredWidth(widget, configuration, context);
    if (preservesWidth(widget))
        return preferred;
    return std::min(bounds(widget.kind).lower, preferred);
}

} // namespace

double DockLayout::contentInset(const DockConfiguration& configuration)
{
    const double padding = std::isfinite(configuration.padding) ? std::clamp(configuration.padding, 4.0, 16.0) : 4.0;
    // With a padding of 10, a height of 60 gives half 12 and an inset of 10, a height of 48 gives
    // 6, and a height of 40 gives 2, raised to 4. NaN has to be replaced first, because
    // std::max(half, 4.0) would return it and spoil every sum built on the inset.
    double half = (configuration.height - 36) / 2;
    if (std::isnan(half))
        half = 4;
    return std::min(std::max(half, 4.0), padding);
}

double DockLayout::spacingStep(const DockConfiguration& configuration)
{
    return std::isnan(configuration.spacing) ? 3.0 : std::max(configuration.spacing, 3.0);
}

double DockLayout::preferredWidth(const DockWidget& widget, const DockConfiguration& config,
                                  const DockLayoutContext& context)
{
    if (auto fixed = calendarWidth(widget, config, context))
        return *fixed;
    const WidthBounds range = bounds(widget.kind);
    // An infinite width is treated like NaN and gives the lower bound, not the upper one.
    if (!std::isfinite(widget.width))
        return range.lower;
    return std::min(std::max(widget.width, range.lower), range.upper);
}

double DockLayout::trashWidth(const DockConfiguration& configuration)
{
    // The slot is the icon plus 10, at least 34, and is then capped by the bar's height. Icon 48
    // in a bar 64 high gives 58; in a bar 50 high it gives 50. Below 44 the height no longer
    // lowers the cap.
    const double icon = std::isfinite(configuration.iconSize) ? std::clamp(configuration.iconSize, 16.0, 256.0) : 16.0;
    const double slot = std::max(icon + 10, 34.0);
    const double height = configuration.height;
    const double cap = (std::isfinite(height) && height >= 44) ? std::min(height, 294.0) : 44.0;
    return std::min(slot, cap);
}

double DockLayout::chromeWidth(const DockConfiguration& configuration)
{
    // The gap has its own range, apart from spacingStep(): spacing 3 gives a gap of 4 but a step
    // of 3, and spacing 20 a gap of 10 but a step of 20.
    const double trashGap = std::isnan(configuration.spacing) ? 4.0 : std::clamp(configuration.spacing, 4.0, 10.0);
    return 2 * contentInset(configuration) + layoutFixedChrome + trashWidth(configuration) + trashGap;
}

DockLayout DockLayout::resolve(const DockConfiguration& configuration, double availableWidth,
                               const DockLayoutContext& context)
{
    const double chrome = chromeWidth(configuration);
    double budget = std::min(configuration.widthLimit, availableWidth);
    // The negated test also catches a NaN, which std::min passes on when widthLimit is NaN. The
    // budget never falls below the chrome, so the reported width can exceed availableWidth on a
    // very narrow screen.
    if (!(budget >= chrome))
        budget = chrome;
    const double step = spacingStep(configuration);

    DockLayout layout;
    layout.width = budget;

    // Split in order: once one widget does not fit, no later one is shown,
    // however narrow, so the order the user chose stays readable.
    std::vector<double> minimums;
    double running = chrome;
    for (const DockWidget& widget : configuration.widgets) {
        if (!layout.overflow.isEmpty()) {
            layout.overflow.append(widget);
            continue;
        }
        const double minimum = minimumWidth(widget, configuration, context);
        // Each widget brings one step of spacing with it. With chrome 112, step 8 and budget 300,
        // two widgets of minimum 80 reach 288 and fit; a third would need 376 and starts the
        // overflow.
        if (running + minimum + step <= budget + fitTolerance) {
            running += minimum + step;
            layout.visible.append(widget);
            minimums.push_back(minimum);
        } else {
            layout.overflow.append(widget);
        }
    }

    const qsizetype shown = layout.visible.size();
    std::vector<double> widths;
    widths.reserve(shown);
    for (const DockWidget& widget : layout.visible)
        widths.push_back(preferredWidth(widget, configuration, context));

    auto total = [&] {
        double sum = chrome + static_cast<double>(shown) * step;
        for (double w : widths)
            sum += w;
        return sum;
    };

    // Shrink: every widget gives up the same fraction of its room above its minimum.
    const double excess = std::max(total() - budget, 0.0);
    double room = 0;
    for (qsizetype i = 0; i < shown; ++i)
        room += std::max(widths[i] - minimums[i], 0.0);
    if (excess > 0 && room > 0 && shown > 0) {
        // Say the two widgets above prefer 100 and 90: the total is 318, the excess 18 and the
        // room 20 + 10, so the fraction is 0.6 and they end at 88 and 84, exactly 300 in all.
        const double fraction = std::min(excess / room, 1.0);
        for (qsizetype i = 0; i < shown; ++i)
            widths[i] -= std::max(widths[i] - minimums[i], 0.0) * fraction;
    }

    // Grow: share the slack evenly among the widgets that may still grow.
    const double slack = std::max(budget - total(), 0.0);
    std::vector<qsizetype> growable;
    for (qsizetype i = 0; i < shown; ++i) {
        const DockWidget& widget = layout.visible.at(i);
        if (!preservesWidth(widget) && widths[i] < bounds(widget.kind).upper)
            growable.push_back(i);
    }
    if (slack > 0 && !growable.empty()) {
        // The slack is shared out once. With 40 left for two widgets, one of them 5 below its
        // upper bound, that one grows by 5 and the other by up to 20; the remainder stays empty.
        const double share = slack / static_cast<double>(growable.size());
        for (qsizetype i : growable)
            widths[i] = std::min(widths[i] + share, bounds(layout.visible.at(i).kind).upper);
    }

    layout.widths.reserve(shown);
    for (qsizetype i = 0; i < shown; ++i)
        layout.widths.insert(layout.visible.at(i).id, widths[i]);
    return layout;
}

} // namespace pierlane
