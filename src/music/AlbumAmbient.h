#pragma once

// The album-colour glow: how strongly a palette glows, how far the glow
// reaches from its source, the paint made from a palette, and the canvas that
// draws it with one linear or one radial gradient.

#include "music/AlbumPalette.h"

#include <QBrush>
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace pierlane {

namespace AlbumAmbientStyle {

// 0.35 for a grey palette, rising with the larger chroma (largest minus
// smallest channel) of the two raw colours to 1 from a chroma of 0.25 on.
double chromaWeight(const AlbumPalette& palette);

} // namespace AlbumAmbientStyle

namespace AlbumSpreadGeometry {

// The end radius of the radial glow in a canvas of `size` whose source is the
// unit point `source`: 1.25 times the distance to the farthest corner, scaled
// by `spread` below 1 (nothing for a negative or undefined spread), at least
// 0.01.
double radius(const QSizeF& size, const QPointF& source, double spread);

// How much of a flat tint a widget `distance` away from the source (as a
// fraction of the strip's width) shows while the glow has spread to
// `spread`: full up to 0.3 inside the reach (1.25 x spread, at most 1.25),
// easing to nothing at the reach. 0 for a spread not above 0 or undefined; a
// negative distance counts as 0. In 0...1.
double coverage(double distance, double spread);

} // namespace AlbumSpreadGeometry

// What the glow is drawn with.
struct AlbumAmbientPaint {
    AlbumPalette palette;
    // The vivid colours of the palette.
    QColor primary;
    QColor secondary;
    // 0.35...1: how strongly the glow shows.
    double chromaWeight = 0;

    // The one way the glow's paint is made from a palette: both colours
    // through vivid(1.45, 0.3) and the palette's chroma weight.
    static AlbumAmbientPaint make(const AlbumPalette& palette);

    friend bool operator==(const AlbumAmbientPaint&, const AlbumAmbientPaint&) = default;
};

// The one drawing of the glow, used behind the dock, behind the music widget
// and in each widget's share of the dock's glow.
struct AlbumAmbientCanvas {
    // Nothing is drawn without it.
    std::optional<AlbumAmbientPaint> paint;
    // The centre of a radial glow as a unit point of the canvas (0,0 top
    // leading, 1,1 bottom trailing); without it the glow is a flat horizontal
    // wash.
    std::optional<QPointF> source;
    double strength = 0;
    // How far the glow reaches, normally 0...1; callers animate it.
    double reachScale = 0;

    // The opacity of the gradient's strongest stop: min(1.7 x strength, 0.8)
    // x 0.75 x chroma weight, 0 for a negative strength or without paint.
    double baseOpacity() const;
    // The opacity the whole gradient is drawn at: the reach clamped to 0...1
    // for the flat wash; eight times the reach clamped to 0...1 for the radial
    // glow, so that it fades in over the first eighth of its reach.
    double layerOpacity() const;

    // Draws the glow filling `rect`, the canvas's whole size.
    void draw(QPainter& painter, const QRectF& rect) const;
    // The glow's gradient filling `rect` at the painter's opacity, without
    // the layer opacity that draw() applies.
    void fillGradient(QPainter& painter, const QRectF& rect) const;
    // What fillGradient() fills `rect` with (no brush without paint): a
    // part of the canvas filled with it shows that part of the glow.
    QBrush gradient(const QRectF& rect) const;

    friend bool operator==(const AlbumAmbientCanvas&, const AlbumAmbientCanvas&) = default;
};

} // namespace pierlane
