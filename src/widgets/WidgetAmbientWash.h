#pragma once

// The album-colour tint a widget's glass backing takes on while music plays
// on a dark dock: either a flat colour whose opacity follows how far the glow
// has spread towards the widget, or the widget's own part of the dock-wide
// glow, so that the glow seems to lie behind the whole strip. The dock view
// computes a tint per widget; the widget frame paints it over the backing and
// clips it to the widget's rounded rectangle.

#include "music/AlbumAmbient.h"
#include "music/AlbumPalette.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace pierlane {

// Which part of the dock-wide glow lies under a widget.
struct AlbumAmbientRegion {
    AlbumPalette palette;
    // Where the glow starts, as a unit point of the dock (0,0 top leading).
    QPointF source;
    // Points: the whole glow canvas, the dock strip.
    QSizeF dockSize;
    // Points: the widget's top-leading corner in the canvas.
    QPointF origin;

    // Field by field with exact numbers: a NaN is never equal, so a region
    // holding one differs from itself.
    friend bool operator==(const AlbumAmbientRegion& a, const AlbumAmbientRegion& b);
};

struct WidgetAmbientTint {
    // The flat colour, used when no region is given.
    QColor color;
    // Multiplies the flat tint's opacity; the canvas strength of the regional
    // tint.
    double strength = 0;
    // The widget's distance from the glow's source, as a fraction of the dock
    // strip's width.
    double distance = 0;
    // How far the glow has spread, nominally 0...1; callers animate it.
    double spread = 0;
    // When set, the widget paints its part of the dock-wide glow.
    std::optional<AlbumAmbientRegion> region;

    // Field by field; a NaN is never equal. Two tints without a region are
    // equal in that field; with and without one they differ.
    friend bool operator==(const WidgetAmbientTint& a, const WidgetAmbientTint& b);
};

namespace WidgetAmbientWash {

// The flat tint's opacity: its coverage at its distance and spread times its
// strength, clamped to 0...1.
double flatOpacity(const WidgetAmbientTint& tint);

// The dock-sized canvas a regional tint draws its part of.
AlbumAmbientCanvas canvas(const WidgetAmbientTint& tint, const AlbumAmbientRegion& region);

// Paints the tint over `widgetRect`: the flat colour, or the dock-sized canvas
// moved so that its point `origin` falls on the rectangle's top-leading
// corner. Nothing is drawn outside the rectangle.
void paint(QPainter& painter, const QRectF& widgetRect, const WidgetAmbientTint& tint);

} // namespace WidgetAmbientWash

} // namespace pierlane
