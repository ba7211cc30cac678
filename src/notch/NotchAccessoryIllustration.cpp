/*
 * Draws a pair of earbuds or headphones from plain vector shapes and wraps the drawing in a small
 * widget. The static paint scales the painter to the design canvas and hands the canvas centre to
 * one of two drawing helpers. Each helper draws its bud or cup twice, the second time mirrored,
 * entering the part's own frame through enterPart between a save and a restore. Shapes are laid
 * back to front, so the order of the fills is part of the picture. The widget holds just the
 * chosen accessory and repaints when it changes.
 */
#include "notch/NotchAccessoryIllustration.h"

#include "widgets/kit/AccessibilityHiding.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

QColor grey(double white, double opacity = 1)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}

QPainterPath capsule(const QRectF& rect)
{
    QPainterPath path;
    // Half the shorter side makes the two ends half circles: a 3 x 7 rectangle gets a radius of
    // 1.5.
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

QPainterPath roundedRect(const QRectF& rect, double corner)
{
    QPainterPath path;
    path.addRoundedRect(rect, corner, corner);
    return path;
}

QPainterPath ellipse(const QRectF& rect)
{
    QPainterPath path;
    path.addEllipse(rect);
    return path;
}

// A border drawn inside the shape: stroked twice as wide, clipped to it.
void innerBorder(QPainter& painter, const QPainterPath& shape, const QColor& colour, double width)
{
    painter.save();
    // Intersecting keeps a clip the painter already has; the restore below then lifts this one
    // again.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on the outline, so half its width falls outside and is clipped away: a
    // border of 0.8 is stroked at 1.6.
    painter.setPen(QPen(colour, width * 2));
    painter.drawPath(shape);
    painter.restore();
}

// Leaves its pen and brush set on the painter, so code that strokes afterwards must set its own.
void fill(QPainter& painter, const QPainterPath& shape, const QBrush& brush)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawPath(shape);
}

// Moves the painter to a part of `size` whose centre sits at `centre`,
// mirrored and then rotated about that centre; the part draws in its own
// frame from (0, 0).
void enterPart(QPainter& painter, QPointF centre, QSizeF size, bool mirrored, double degrees)
{
    // Painter transforms reach a point in reverse order of the calls: it is shifted by half the
    // size, mirrored, rotated and only then moved to the centre. Nothing is saved here, so the
    // caller must wrap the call and the drawing in save and restore.
    painter.translate(centre);
    painter.rotate(degrees);
    if (mirrored)
        painter.scale(-1, 1);
    painter.translate(-size.width() / 2, -size.height() / 2);
}

// One earbud, 34 x 74, its parts centred across and hung from the top.
void bud(QPainter& painter)
{
    constexpr double width = 34;
    // dx moves a part sideways from the centred position and dy is its distance from the top. The
    // stem lands at x = (34 - 14) / 2 + 7 = 17 and runs from y 22 to 70.
    auto part = [](double w, double h, double dx, double dy) {
        return QRectF((width - w) / 2 + dx, dy, w, h);
    };
    const QRectF stem = part(14, 48, 7, 22);
    fill(painter, roundedRect(stem, 7), NotchAccessoryIllustration::pearl(stem));
    const QRectF foot(stem.center().x() - 4, stem.bottom() - 3 - 3, 8, 3);
    fill(painter, capsule(foot), grey(0.38));

    // The head reaches down to y 27 and the stem starts at 22, so painting the head second hides
    // the stem's upper end.
    const QRectF head = part(32, 27, 0, 0);
    fill(painter, ellipse(head), NotchAccessoryIllustration::pearl(head));
    innerBorder(painter, ellipse(head), grey(1, 0.7), 0.8);

    const QRectF tip = part(10, 16, -7, 5);
    painter.save();
    painter.translate(tip.center());
    painter.rotate(-23);
    // The rectangle is laid around the origin so that the rotation turns the tip about its own
    // middle, not about the bud's corner.
    const QRectF local(-tip.width() / 2, -tip.height() / 2, tip.width(), tip.height());
    fill(painter, ellipse(local), grey(0.065));
    innerBorder(painter, ellipse(local), grey(0.37), 2);
    painter.restore();

    fill(painter, capsule(part(3, 7, 7, 17)), grey(0, 0.6));
    fill(painter, capsule(part(2, 32, 3, 28)), grey(1, 0.85));
}

void earbuds(QPainter& painter, QPointF centre)
{
    const QSizeF size(34, 74);
    painter.save();
    enterPart(painter, centre + QPointF(-20, -3), size, false, -19);
    bud(painter);
    painter.restore();
    painter.save();
    enterPart(painter, centre + QPointF(22, 5), size, true, 18);
    bud(painter);
    painter.restore();
}

// One ear cup: its frame is its largest part, 26 x 42, parts centred.
void earcup(QPainter& painter)
{
    const QSizeF frame(26, 42);
    // Offsets may carry a part outside the frame. The dark pad spans x 5 to 31 and the shell
    // painted over it 0.5 to 25.5, which leaves a strip of 5.5 showing on one side; mirroring the
    // right cup turns that strip inwards on both.
    auto part = [&](double w, double h, double dx) {
        return QRectF((frame.width() - w) / 2 + dx, (frame.height() - h) / 2, w, h);
    };
    fill(painter, roundedRect(part(26, 39, 5), 13), grey(0.12));
    const QRectF shell = part(25, 42, 0);
    fill(painter, roundedRect(shell, 12), NotchAccessoryIllustration::pearl(shell));
    innerBorder(painter, roundedRect(shell, 12), grey(1, 0.75), 0.7);
    fill(painter, capsule(part(2, 24, -7)), grey(1, 0.7));
}

void headphones(QPainter& painter, QPointF centre)
{
    auto centred = [&](double w, double h, double dx, double dy) {
        return QRectF(centre.x() - w / 2 + dx, centre.y() - h / 2 + dy, w, h);
    };
    const QRectF band = centred(67, 59, 0, -9);
    QLinearGradient metal(band.topLeft(), band.topRight());
    metal.setColorAt(0, grey(0.4));
    metal.setColorAt(0.5, grey(1));
    metal.setColorAt(1, grey(0.55));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(metal), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(NotchAccessoryIllustration::headphoneBand(band));
    painter.setPen(QPen(grey(0, 0.65), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // This thinner line sits 3 points inside the metal band at either side and ends at the same
    // height, y 65.5 on the canvas. The cups are drawn afterwards and cover the ends of both.
    painter.drawPath(NotchAccessoryIllustration::headphoneBand(centred(61, 53, 0, -6)));

    const QSizeF cup(26, 42);
    painter.save();
    enterPart(painter, centre + QPointF(-32, 18), cup, false, -9);
    earcup(painter);
    painter.restore();
    painter.save();
    enterPart(painter, centre + QPointF(32, 18), cup, true, 9);
    earcup(painter);
    painter.restore();
}

} // namespace

NotchAccessoryIllustration::NotchAccessoryIllustration(NotchAudioAccessory accessory, QWidget* parent)
    : QWidget(parent)
    , m_accessory(accessory)
{
    setObjectName(QStringLiteral("PierLane.Notch.AccessoryIllustration"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(this);
}

void NotchAccessoryIllustration::setAccessory(NotchAudioAccessory accessory)
{
    if (accessory == m_accessory)
        return;
    m_accessory = accessory;
    update();
}

QLinearGradient NotchAccessoryIllustration::pearl(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, grey(0.72));
    gradient.setColorAt(1.0 / 3, grey(1.0));
    gradient.setColorAt(2.0 / 3, grey(0.87));
    gradient.setColorAt(1, grey(0.52));
    return gradient;
}

QPainterPath NotchAccessoryIllustration::headphoneBand(const QRectF& rect)
{
    const double w = rect.width();
    const double h = rect.height();
    const QPointF o = rect.topLeft();
    QPainterPath path;
    path.moveTo(o + QPointF(0, h));
    // With both control points 0.37 of the height above the rectangle, the middle of the curve
    // lies 0.0275 of the height above its top, about 1.6 points for a height of 59.
    path.cubicTo(o + QPointF(-0.08 * w, -0.37 * h), o + QPointF(1.08 * w, -0.37 * h), o + QPointF(w, h));
    return path;
}

double NotchAccessoryIllustration::scale(const QSizeF& offered)
{
    const double s = std::min(offered.width() / canvasWidth, offered.height() / canvasHeight);
    // An empty, negative or non-finite result becomes 0, which paint takes as nothing to draw.
    return std::isfinite(s) && s > 0 ? s : 0;
}

void NotchAccessoryIllustration::paint(QPainter& painter, const QRectF& rect, NotchAudioAccessory accessory)
{
    const double s = scale(rect.size());
    if (s <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps the rectangle's corner in the caller's units; the other way
    // round the corner would be scaled too.
    painter.translate(rect.topLeft());
    painter.scale(s, s);
    const QPointF centre(canvasWidth / 2, canvasHeight / 2);
    if (accessory == NotchAudioAccessory::earbuds)
        earbuds(painter, centre);
    else
        headphones(painter, centre);
    painter.restore();
}

void NotchAccessoryIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_accessory);
}

} // namespace pierlane
