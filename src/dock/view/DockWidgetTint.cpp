/*
 * Turns the strip's values into album colours for drawing: a tint for one widget and the glow
 * behind the strip. Nothing is kept between calls. The tint takes its strength from the scaled and
 * capped calculation, and also carries the widget's place within the ambient region of the whole
 * strip.
 */
#include "dock/view/DockWidgetTint.h"

#include "dock/model/DockLayout.h"
#include "dock/model/WidgetMetrics.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double DockWidgetTint::strength(double ambientStrength, bool musicModePlaying, bool darkTheme)
{
    const double raw = ambientStrength * (musicModePlaying ? musicModeFactor : 1.0);
    // NaN needs its own test because it fails every ordered comparison. The result is then capped:
    // 0.22 without music mode gives 0.165 on a dark strip but 0.12 on a light one.
    if (std::isnan(raw) || raw < 0)
        return 0;
    return std::min(0.75 * raw, darkTheme ? darkCap : lightCap);
}

std::optional<WidgetAmbientTint> DockWidgetTint::tint(const DockWidget& widget, double width, const Inputs& inputs)
{
    if (!inputs.palette || !inputs.ambientSource || inputs.centers.isEmpty())
        return std::nullopt;
    const auto centre = inputs.centers.constFind(widget.id);
    if (centre == inputs.centers.constEnd())
        return std::nullopt;
    const double c = *centre;
    const AlbumColor& primary = inputs.palette->primary;

    WidgetAmbientTint tint;
    tint.color = QColor::fromRgbF(float(clampedToUnit(primary.red)), float(clampedToUnit(primary.green)),
                                  float(clampedToUnit(primary.blue)), 1.0f);
    tint.strength = strength(inputs.ambientStrength, inputs.musicModePlaying, inputs.darkTheme);
    tint.distance = std::abs(c - *inputs.ambientSource);
    tint.spread = inputs.albumSpread;

    const DockConfiguration& panel = inputs.panelConfiguration;
    const double height = panel.height;
    const double widgetHeight =
        WidgetMetrics::resolvedHeight(height, DockLayout::contentInset(panel), widget.heightFraction);
    AlbumAmbientRegion region;
    region.palette = *inputs.palette;
    region.source = QPointF(*inputs.ambientSource, 0.5);
    region.dockSize = QSizeF(inputs.stripWidth, height);
    // The origin is the widget's top left corner in points: a centre of 0.5 on a strip 800 wide
    // and a width of 100 give x = 350, and the spare height is split evenly.
    region.origin = QPointF(c * inputs.stripWidth - 0.5 * width, (height - widgetHeight) * 0.5);
    tint.region = region;
    return tint;
}

DockAlbumAmbient DockAlbumGlow::ambient(const std::optional<AlbumPalette>& palette,
                                        std::optional<double> restingSource, double musicSource, double strength,
                                        double phase, double spread)
{
    DockAlbumAmbient glow;
    if (palette)
        glow.paint = AlbumAmbientPaint::make(*palette);
    glow.restingSource = restingSource;
    glow.musicSource = musicSource;
    glow.strength = strength;
    glow.phase = phase;
    glow.spread = spread;
    return glow;
}

} // namespace pierlane
