/*
 * Paints a sleeve from back to front: the shadow while playing, the caller's content clipped to a
 * rounded square, then the edge. The edge comes last so that the artwork cannot cover it.
 */
#include "widgets/MusicArtworkFace.h"

#include <QPainter>
#include <QPainterPath>

namespace pierlane::MusicArtworkFace {

double cornerRadius(double size)
{
    return size > 36 ? 7 : 5;
}

void paint(QPainter& painter, const QRectF& square, bool playing,
           const std::function<void(QPainter&, const QRectF&)>& content)
{
    const double radius = cornerRadius(square.width());
    QPainterPath shape;
    shape.addRoundedRect(square, radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (playing) {
        // A soft lift under a sleeve that plays.
        QPainterPath lift;
        lift.addRoundedRect(square.translated(0, 1.5), radius, radius);
        painter.fillPath(lift, QColor(0, 0, 0, 70));
    }
    painter.setClipPath(shape);
    if (content)
        content(painter, square);
    // The outline is stroked without the clip, which would cut away the outer half of its 1-point
    // pen.
    painter.setClipping(false);
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

} // namespace pierlane::MusicArtworkFace
