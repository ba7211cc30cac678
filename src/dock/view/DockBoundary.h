#pragma once

// The dock strip's rounded outline: the strip is clipped to a rounded
// rectangle of `radius` (circular corners) and a faint edge is drawn over it,
// a 0.75-point line lying wholly inside the outline, filled with a vertical
// gradient from white at 3.5 % at the top to white at 2 % at the bottom, the
// whole line at `edgeOpacity`.
//
// Use from the strip (DockView): `DockBoundary{radius, edgeOpacity}.apply(*this)`
// after its children are made and whenever the radius or opacity changes
// (a resize is followed by itself). apply() masks the view to the outline
// (the mask cuts child widgets too) and keeps one edge overlay ("dock-boundary-edge", transparent to the
// mouse) on top of the view's children and sized to the view. A view that
// paints itself can also clip its own painting with clip().

#include <QColor>
#include <QPainterPath>
#include <QRegion>

class QPainter;
class QWidget;

namespace pierlane {

struct DockBoundary {
    static constexpr double lineWidth = 0.75;
    static constexpr double topEdgeOpacity = 0.035;
    static constexpr double bottomEdgeOpacity = 0.02;
    static constexpr double miterLimit = 10;

    double radius = 0;
    double edgeOpacity = 0;

    // The outline in `bounds`; the radius is kept within 0 and half the
    // smaller side (0 when not finite).
    QPainterPath outline(const QRectF& bounds) const;
    // The outline as a region of whole pixels, for masking child widgets.
    QRegion region(QSize size) const;
    // Clips `painter` to the outline, anti-aliased.
    void clip(QPainter& painter, const QRectF& bounds) const;
    // Draws the edge inside the outline.
    void paintEdge(QPainter& painter, const QRectF& bounds) const;
    // Clips `view` to the outline and puts the edge on top of it.
    void apply(QWidget& view) const;

    friend bool operator==(const DockBoundary&, const DockBoundary&) = default;
};

} // namespace pierlane
