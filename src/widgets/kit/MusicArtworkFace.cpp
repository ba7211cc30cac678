/*
 * Draws an album sleeve and the record that stands in for missing artwork. The sleeve's paint()
 * clips to a rounded square, runs the caller's content inside it and strokes the rim over the
 * result. The record's paint() fills its area, then lays grooves, label and hole on top, placed by
 * the small geometry functions. It sets no clip of its own, so it gets rounded corners only when
 * drawn as a sleeve's content.
 */
#include "widgets/kit/MusicArtworkFace.h"

#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pierlane::MusicArtworkFace {

double cornerRadius(double size)
{
    return size > 36 ? 7 : 5;
}

void paint(QPainter& painter, const QRectF& square, bool playing,
           const std::function<void(QPainter&, const QRectF&)>& content)
{
    Q_UNUSED(playing);
    const double side = std::max(0.0, std::min(square.width(), square.height()));
    const QRectF sleeve(square.center().x() - side / 2, square.center().y() - side / 2, side, side);
    const double radius = cornerRadius(side);
    QPainterPath shape;
    shape.addRoundedRect(sleeve, radius, radius);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Intersected with the clip already set, so the sleeve stays within what the caller allows.
    painter.setClipPath(shape, Qt::IntersectClip);
    if (content) {
        // A second save, so that a pen, transform or clip left behind by the content is undone
        // before the rim is drawn. The content has to balance its own saves and restores.
        painter.save();
        content(painter, sleeve);
        painter.restore();
    }
    // The rim is stroked inside the edge, so it stays within the clip and
    // the sleeve never grows beyond its square.
    const double half = rimWidth / 2;
    QPainterPath rim;
    // The radius shrinks with the box to keep the rim parallel to the clip: the inset is 0.25, so
    // a radius of 7 becomes 6.75.
    rim.addRoundedRect(sleeve.adjusted(half, half, -half, -half), radius - half, radius - half);
    QPen pen(WidgetStyle::withOpacity(Qt::white, rimOpacity), rimWidth);
    pen.setMiterLimit(10);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(rim);
    painter.restore();
}

} // namespace pierlane::MusicArtworkFace

namespace pierlane::MissingMusicArtwork {

QColor recordColour()
{
    return QColor(36, 42, 43);
}

std::array<double, 3> grooveInsets(double width)
{
    // A width of 100 gives 3, 12 and 21.
    return {3.0, width * 0.09 + 3, width * 0.18 + 3};
}

QRectF labelRect(const QRectF& area)
{
    const double w = area.width() * 0.24;
    const double h = area.height() * 0.24;
    return QRectF(area.center().x() - w / 2, area.center().y() - h / 2, w, h);
}

QRectF holeRect(const QRectF& area)
{
    return QRectF(area.center().x() - 1, area.center().y() - 1, 2, 2);
}

void paint(QPainter& painter, const QRectF& area, bool dark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(area, recordColour());

    QPen groove(WidgetStyle::withOpacity(WidgetStyle::primary(dark), 0.08), 0.5);
    groove.setMiterLimit(10);
    painter.setPen(groove);
    painter.setBrush(Qt::NoBrush);
    for (const double inset : grooveInsets(area.width())) {
        const QRectF box = area.adjusted(inset, inset, -inset, -inset);
        // At a width of 6 the first inset already leaves nothing, so no groove is drawn.
        if (box.width() <= 0 || box.height() <= 0)
            continue;
        // A circle in the inset box: its diameter is the box's shorter side.
        const double d = std::min(box.width(), box.height());
        painter.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(WidgetStyle::withOpacity(WidgetStyle::orange(), 0.65));
    const QRectF label = labelRect(area);
    // labelRect() keeps the area's proportions; taking the shorter side keeps the label round.
    const double labelSide = std::min(label.width(), label.height());
    painter.drawEllipse(
        QRectF(label.center().x() - labelSide / 2, label.center().y() - labelSide / 2, labelSide, labelSide));
    painter.setBrush(recordColour());
    painter.drawEllipse(holeRect(area));
    painter.restore();
}

} // namespace pierlane::MissingMusicArtwork
