#include "widgets/kit/PierLaneMark.h"

#include <QTransform>

#include <algorithm>

namespace pierlane {

namespace {

// A 61 x 132 bar with corner radius 16 whose top left corner is (left, 176).
void addPill(QPainterPath& path, qreal left)
{
    const qreal right = left + 61;
    path.moveTo(left + 16, 176);
    path.cubicTo(left + 7, 176, left, 183, left, 192);
    path.lineTo(left, 292);
    path.cubicTo(left, 301, left + 7, 308, left + 16, 308);
    path.lineTo(right - 16, 308);
    path.cubicTo(right - 7, 308, right, 301, right, 292);
    path.lineTo(right, 192);
    path.cubicTo(right, 183, right - 7, 176, right - 16, 176);
    path.closeSubpath();
}

QPainterPath makeArtwork()
{
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);

    // Outer frame: corner radius 54, control points 32 from the corners.
    path.moveTo(98, 140);
    path.lineTo(414, 140);
    path.cubicTo(446, 140, 468, 162, 468, 194);
    path.lineTo(468, 318);
    path.cubicTo(468, 350, 446, 372, 414, 372);
    path.lineTo(98, 372);
    path.cubicTo(66, 372, 44, 350, 44, 318);
    path.lineTo(44, 194);
    path.cubicTo(44, 162, 66, 140, 98, 140);
    path.closeSubpath();

    addPill(path, 78);

    // The initial: a block "P" in x 163...349, y 176...308 with 35-unit
    // strokes: the stem on the left, a bowl of two bars and a right stem, and
    // the bowl's counter, which the even-odd fill paints back in.
    path.moveTo(163, 176);
    path.lineTo(349, 176);
    path.lineTo(349, 273);
    path.lineTo(198, 273);
    path.lineTo(198, 308);
    path.lineTo(163, 308);
    path.closeSubpath();
    path.moveTo(198, 211);
    path.lineTo(314, 211);
    path.lineTo(314, 238);
    path.lineTo(198, 238);
    path.closeSubpath();

    addPill(path, 373);
    return path;
}

} // namespace

const QPainterPath& PierLaneMark::artwork()
{
    static const QPainterPath path = makeArtwork();
    return path;
}

QPainterPath PierLaneMark::path(const QRectF& rect)
{
    const QRectF box = contentBox();
    const qreal s = std::min(rect.width() / box.width(), rect.height() / box.height());
    // p -> (midX - 212 s + s (p.x - 44), midY - 116 s + s (p.y - 140))
    QTransform transform;
    transform.translate(rect.center().x() - box.width() / 2 * s - s * box.left(),
                        rect.center().y() - box.height() / 2 * s - s * box.top());
    transform.scale(s, s);
    return transform.map(artwork());
}

} // namespace pierlane
