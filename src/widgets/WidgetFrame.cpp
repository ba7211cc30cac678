/*
 * Answers the frame's questions as functions without state, so the same arguments and registration
 * give the same result. Answers that differ by kind come from its registration or default width;
 * the rest follow from the flags and sizes passed in.
 */
#include "widgets/WidgetFrame.h"

#include "widgets/WidgetKindRegistry.h"

#include <algorithm>
#include <cmath>

namespace pierlane::WidgetFrame {

double heightPadding(double dockHeight, double padding)
{
    // Finiteness is tested first because clamping would let NaN through.
    const double p = std::isfinite(padding) ? std::clamp(padding, 4.0, 16.0) : 4.0;
    // With a padding of 10, a dock 48 high gives 6, one 80 high gives 10 instead of 22, and one 40
    // high gives the floor of 4.
    return std::min(std::max((dockHeight - 36) * 0.5, 4.0), p);
}

bool isCompact(const DockWidget& widget, double width)
{
    // For a default width of 100, a width of 70 is compact and 80 is not.
    return widget.compact || width < 0.72 * defaultWidth(widget.kind);
}

bool interactiveContent(WidgetKind kind)
{
    return !widgetKindRegistration(kind).displayOnly;
}

double backingOpacity(const DockConfiguration& configuration)
{
    return configuration.glassSettings ? configuration.glassSettings->widgetBacking : 0.15;
}

bool hasBacking(double opacity) { return std::isfinite(opacity) && opacity > 0; }

bool drawsSurface(WidgetKind kind, bool preview, bool segmented, bool darkSurface, bool backing)
{
    if (!widgetKindRegistration(kind).backing)
        return false;
    if (preview || segmented || !darkSurface)
        return true;
    // The backing decides only for an unsegmented widget on a dark surface outside a preview.
    return backing;
}

double horizontalPadding(WidgetKind kind, double metricsHeight)
{
    if (!widgetKindRegistration(kind).facePadding)
        return 0;
    return metricsHeight < 70 ? 8 : 12;
}

double scale(bool reduceMotion, bool pressed, bool hovering)
{
    if (reduceMotion)
        return 1;
    if (pressed)
        return 0.985;
    return hovering ? 1.008 : 1;
}

Shadow shadow(WidgetKind kind, bool hovering, bool preview, bool darkSurface, bool reduceTransparency, bool backing)
{
    // A hovering widget casts its shadow with or without a backing; at rest a backing is required
    // as well as one of the three conditions.
    Shadow result;
    result.radius = hovering ? 10 : 2;
    result.y = hovering ? 3 : 0;
    if (!widgetKindRegistration(kind).castsShadow)
        result.color = Qt::transparent;
    else if (hovering)
        result.color = QColor::fromRgbF(0, 0, 0, 0.28f);
    else if ((preview || darkSurface || reduceTransparency) && backing)
        result.color = QColor::fromRgbF(0, 0, 0, 0.08f);
    else
        result.color = Qt::transparent;
    return result;
}

double borderOpacity(bool hovering) { return hovering ? 0.14 : 0; }

bool showsAmbientWash(WidgetKind kind, bool darkSurface, bool hasTint)
{
    return widgetKindRegistration(kind).ambientWash && darkSurface && hasTint;
}

} // namespace pierlane::WidgetFrame
