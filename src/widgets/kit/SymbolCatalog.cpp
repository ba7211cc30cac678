/*
 * Draws named symbols in a single ink, as shapes where there is one for the name and from the
 * desktop's icon theme otherwise. A name is tried in PierLaneGlyph, then in the glyph table, then
 * in the theme table, and the first match decides. paint() draws straight onto a painter; pixmap()
 * keeps its result in Qt's pixmap cache; icons hold an engine that asks pixmap() when painted.
 * File paths and tinted theme pictures have caches of their own. These are plain statics without
 * locks, so calls belong on the GUI thread.
 */
#include "widgets/kit/SymbolCatalog.h"

#include <QFontMetrics>

#include "widgets/kit/PierLaneGlyph.h"
#include "widgets/kit/PainterPixelRatio.h"

#include <QApplication>
#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPolygonF>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace pierlane::SymbolCatalog {

namespace {

using Glyph = std::function<void(QPainter&, const QRectF&)>;

// The point at fractions (fx, fy) of the box.
QPointF at(const QRectF& r, double fx, double fy)
{
    // Fractions outside 0 to 1 give points outside the box, which crescent() makes use of. In a
    // box at (10, 20) of 100 by 50, the fractions (0.5, 0.2) give (60, 30).
    return QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy);
}

// An open arrow head at `tip`, pointing along `direction`, legs `size` long.
void arrowHead(QPainter& p, const QPointF& tip, const QPointF& direction, double size)
{
    // The direction may have any length but zero, since it is divided by its length here.
    const double length = std::hypot(direction.x(), direction.y());
    // The factor sqrt(0.5) makes the step back and the step sideways equal, so the legs stand at
    // 45 degrees to the shaft and come out `size` long. With direction (1, 0) and size 10, d is
    // (7.07, 0) and the legs end 7.07 behind the tip and 7.07 to either side.
    const QPointF d = direction / length * size * std::sqrt(0.5);
    const QPointF n(-d.y(), d.x());
    p.drawPolyline(QPolygonF{tip - d + n, tip, tip - d - n});
}

// A line from `from` to `to` with its head at `to`.
void arrow(QPainter& p, const QPointF& from, const QPointF& to, double size)
{
    p.drawLine(from, to);
    // The direction is taken from the two ends, so they must not be the same point.
    arrowHead(p, to, to - from, size);
}

// A cup with a handle on a saucer; `filled` fills the cup.
void cup(QPainter& p, const QRectF& r, bool filled)
{
    // The body narrows from the rim down and its two lower corners are rounded by quadratic
    // curves. The rim is straight, closed from the last point back to the first.
    QPainterPath body(at(r, 0.14, 0.3));
    body.lineTo(at(r, 0.7, 0.3));
    body.lineTo(at(r, 0.66, 0.58));
    body.quadTo(at(r, 0.64, 0.74), at(r, 0.5, 0.74));
    body.lineTo(at(r, 0.34, 0.74));
    body.quadTo(at(r, 0.2, 0.74), at(r, 0.18, 0.58));
    body.closeSubpath();
    // The fill takes the pen's colour, which is how the glyphs in the table get at the ink: they
    // are handed no colour of their own.
    if (filled)
        p.setBrush(p.pen().color());
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    // The arc starts at six o'clock and runs 180 degrees anticlockwise, so it bulges to the right
    // as a handle against the cup's side.
    p.drawArc(QRectF(at(r, 0.6, 0.34), at(r, 0.86, 0.56)), -90 * 16, 180 * 16);
    p.drawLine(at(r, 0.08, 0.88), at(r, 0.84, 0.88));
}

// The number sign in the box.
void hash(QPainter& p, const QRectF& r)
{
    // The uprights lean, ending 0.1 further left at the bottom than at the top, and the lower
    // crossbar is moved left by 0.06 to go with the slant.
    p.drawLine(at(r, 0.42, 0.1), at(r, 0.32, 0.9));
    p.drawLine(at(r, 0.72, 0.1), at(r, 0.62, 0.9));
    p.drawLine(at(r, 0.16, 0.36), at(r, 0.9, 0.36));
    p.drawLine(at(r, 0.1, 0.64), at(r, 0.84, 0.64));
}

// A circle open at the top with an arrow head on its open end, turning
// backwards (anticlockwise) or forwards, and the number of seconds inside.
void skipSeconds(QPainter& p, const QRectF& r, bool forward, const QString& seconds)
{
    // The ring is drawn in from the box by 8% on each side, which leaves room for the arrow head
    // that reaches beyond the circle.
    const QRectF ring = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
    // Qt's angles run anticlockwise from three o'clock, in 1/16 degree.
    // The gap spans 60° to 120°; the head sits on the end the arrow turns to.
    p.drawArc(ring, 120 * 16, 300 * 16);
    // The end angle is turned into radians for cos and sin, while drawArc above takes sixteenths
    // of a degree.
    const double end = qDegreesToRadians(forward ? 60.0 : 120.0);
    // The sine is subtracted because y runs downwards on the painter. In a box of 100 by 100 the
    // ring has radius 42 about (50, 50), so the forward end at 60 degrees is at about (71, 13.6).
    const QPointF tip(ring.center().x() + ring.width() / 2 * std::cos(end),
                      ring.center().y() - ring.height() / 2 * std::sin(end));
    arrowHead(p, tip, forward ? QPointF(1, 0.35) : QPointF(-1, 0.35), r.width() * 0.2);
    QFont font = p.font();
    // QFont refuses a pixel size of zero or less, so a tiny box is held at 1. A box 24 high gives
    // 9.6, rounded to 10.
    font.setPixelSize(std::max(1, int(std::lround(r.height() * 0.4))));
    font.setWeight(QFont::DemiBold);
    // The font stays set on the painter afterwards; draw()'s callers restore the painter or throw
    // it away.
    p.setFont(font);
    p.drawText(ring, Qt::AlignCenter, seconds);
}

// A crescent moon opening to the upper right: a disc with a smaller one
// taken out of it.
QPainterPath crescent(const QRectF& r)
{
    // The disc is 0.8 of the box across and the circle taken from it 0.68. The second one lies up
    // and to the right and passes the box's edge, so the two horns end on the disc's upper and
    // right sides.
    QPainterPath disc;
    disc.addEllipse(QRectF(at(r, 0.08, 0.1), at(r, 0.88, 0.9)));
    QPainterPath bite;
    bite.addEllipse(QRectF(at(r, 0.36, -0.04), at(r, 1.04, 0.64)));
    // Subtracting the paths gives one closed outline, which can be stroked for the plain moon or
    // filled for the solid one without the inner circle showing.
    return disc.subtracted(bite);
}

// Line glyphs for symbols PierLaneGlyph does not draw, in the given box.
const QHash<QString, Glyph>& glyphs()
{
    // The table is built on the first call and kept. An entry is called with the pen set to the
    // ink and no brush, and may change pen, brush and font without putting them back. Its box is
    // square, as the frames from paint() and pixmap() are and draw() insets them equally, so
    // corner radii and dots can be measured by the width alone. A symbol added here takes
    // precedence over a theme icon of the same name.
    static const QHash<QString, Glyph> table{
        {QStringLiteral("gobackward.10"),
         [](QPainter& p, const QRectF& r) { skipSeconds(p, r, false, QStringLiteral("10")); }},
        {QStringLiteral("goforward.10"),
         [](QPainter& p, const QRectF& r) { skipSeconds(p, r, true, QStringLiteral("10")); }},
        {QStringLiteral("moon"), [](QPainter& p, const QRectF& r) { p.drawPath(crescent(r)); }},
        {QStringLiteral("moon.fill"),
         [](QPainter& p, const QRectF& r) {
             // The outline is still stroked around the fill, so the solid moon is as large as the
             // open one with its line.
             p.setBrush(p.pen().color());
             p.drawPath(crescent(r));
         }},
        {QStringLiteral("rectangle"),
         [](QPainter& p, const QRectF& r) {
             // Both corner radii are taken from the width, which keeps the corners circular
             // although the rectangle is wider than it is high.
             p.drawRoundedRect(QRectF(at(r, 0.06, 0.2), at(r, 0.94, 0.8)), r.width() * 0.08, r.width() * 0.08);
         }},
        {QStringLiteral("rectangle.badge.plus"),
         [](QPainter& p, const QRectF& r) {
             // A bar with a plus at its lower trailing corner.
             p.drawRoundedRect(QRectF(at(r, 0.06, 0.2), at(r, 0.8, 0.72)), r.width() * 0.08, r.width() * 0.08);
             // The plus is centred on (0.8, 0.78): this stroke runs 0.18 to either side of that
             // height, and the next one 0.18 to either side of that x.
             p.drawLine(at(r, 0.8, 0.6), at(r, 0.8, 0.96));
             p.drawLine(at(r, 0.62, 0.78), at(r, 0.98, 0.78));
         }},
        {QStringLiteral("rectangle.on.rectangle.slash"),
         [](QPainter& p, const QRectF& r) {
             // Two windows, one behind the other, struck through.
             p.drawPolyline(QPolygonF{at(r, 0.3, 0.3), at(r, 0.3, 0.14), at(r, 0.92, 0.14), at(r, 0.92, 0.6),
                                      at(r, 0.78, 0.6)});
             // The front window is a full outline, while the one behind was drawn as an open line
             // that stops at the front one's edges. With no fill to hide anything, the covered
             // part has to be left out by hand.
             p.drawRoundedRect(QRectF(at(r, 0.08, 0.3), at(r, 0.7, 0.78)), r.width() * 0.05, r.width() * 0.05);
             p.drawLine(at(r, 0.06, 0.06), at(r, 0.94, 0.94));
         }},
        {QStringLiteral("viewfinder"),
         [](QPainter& p, const QRectF& r) {
             // The four corners of a frame around what is to be read.
             const double leg = 0.28;
             // Starting at the upper left, the corners go round clockwise, with a leg of 0.28 on
             // both sides of a corner. The theme table lists this symbol too, but draw() looks
             // here first.
             p.drawPolyline(QPolygonF{at(r, 0.08, 0.08 + leg), at(r, 0.08, 0.08), at(r, 0.08 + leg, 0.08)});
             p.drawPolyline(QPolygonF{at(r, 0.92 - leg, 0.08), at(r, 0.92, 0.08), at(r, 0.92, 0.08 + leg)});
             p.drawPolyline(QPolygonF{at(r, 0.92, 0.92 - leg), at(r, 0.92, 0.92), at(r, 0.92 - leg, 0.92)});
             p.drawPolyline(QPolygonF{at(r, 0.08 + leg, 0.92), at(r, 0.08, 0.92), at(r, 0.08, 0.92 - leg)});
         }},
        {QStringLiteral("tray.and.arrow.down"),
         [](QPainter& p, const QRectF& r) {
             // An open tray with an arrow coming down into it.
             p.drawPolyline(QPolygonF{at(r, 0.08, 0.5), at(r, 0.08, 0.9), at(r, 0.92, 0.9), at(r, 0.92, 0.5)});
             // The tip stops at 0.66, above the tray's floor at 0.9, so the head does not run into
             // it.
             arrow(p, at(r, 0.5, 0.06), at(r, 0.5, 0.66), r.width() * 0.28);
         }},
        {QStringLiteral("cursorarrow"),
         [](QPainter& p, const QRectF& r) {
             // The pointer: an arrow head leaning left with its short tail.
             p.drawPolygon(QPolygonF{at(r, 0.26, 0.08), at(r, 0.26, 0.8), at(r, 0.44, 0.63), at(r, 0.56, 0.9),
                                     at(r, 0.66, 0.85), at(r, 0.54, 0.59), at(r, 0.78, 0.58)});
         }},
        {QStringLiteral("cursorarrow.motionlines"),
         [](QPainter& p, const QRectF& r) {
             // The pointer moved to the right, with two lines trailing it.
             p.drawPolygon(QPolygonF{at(r, 0.42, 0.08), at(r, 0.42, 0.8), at(r, 0.58, 0.64), at(r, 0.68, 0.9),
                                     at(r, 0.78, 0.85), at(r, 0.68, 0.6), at(r, 0.9, 0.59)});
             // The two trailing lines end at 0.3, short of the pointer's left edge at 0.42, so
             // they stay apart from it at small sizes.
             p.drawLine(at(r, 0.06, 0.36), at(r, 0.3, 0.36));
             p.drawLine(at(r, 0.12, 0.56), at(r, 0.3, 0.56));
         }},
        {QStringLiteral("plus"),
         [](QPainter& p, const QRectF& r) {
             // The ends stay a fifth of the box away from its edges: in a box 10 high the upright
             // runs from 2 to 8.
             p.drawLine(QPointF(r.center().x(), r.top() + r.height() * 0.2),
                        QPointF(r.center().x(), r.bottom() - r.height() * 0.2));
             p.drawLine(QPointF(r.left() + r.width() * 0.2, r.center().y()),
                        QPointF(r.right() - r.width() * 0.2, r.center().y()));
         }},
        {QStringLiteral("plus.circle"),
         [](QPainter& p, const QRectF& r) {
             // The circle is drawn in by a further 6% of the box it is given, on top of the inset
             // draw() has already made.
             p.drawEllipse(r.adjusted(r.width() * 0.06, r.height() * 0.06, -r.width() * 0.06, -r.height() * 0.06));
             p.drawLine(at(r, 0.5, 0.3), at(r, 0.5, 0.7));
             p.drawLine(at(r, 0.3, 0.5), at(r, 0.7, 0.5));
         }},
        {QStringLiteral("ellipsis"),
         [](QPainter& p, const QRectF& r) {
             const double dot = r.width() * 0.13;
             // The ink must be read before the next line: a pen set by style alone is black, so
             // after it the colour would be lost.
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             // The fixed 0.4 keeps the dots visible when the box is very small. In a box 14 wide
             // the radius is 0.91 + 0.4 = 1.31.
             for (double fx : {0.22, 0.5, 0.78})
                 p.drawEllipse(QPointF(r.left() + r.width() * fx, r.center().y()), dot / 2 + 0.4, dot / 2 + 0.4);
         }},
        {QStringLiteral("rectangle.topthird.inset.filled"),
         [](QPainter& p, const QRectF& r) {
             // The frame takes 8% off the sides and 20% off top and bottom, which turns the square
             // box into a wide screen of 0.84 by 0.6.
             const QRectF frame = r.adjusted(r.width() * 0.08, r.height() * 0.2, -r.width() * 0.08, -r.height() * 0.2);
             p.drawRoundedRect(frame, frame.height() * 0.18, frame.height() * 0.18);
             // The bar is 0.72 of the frame wide with 0.14 left on either side, so it is centred.
             // In a box of 100 the frame starts at (8, 20) and the bar at (19.76, 29.6).
             const QRectF inset(frame.left() + frame.width() * 0.14, frame.top() + frame.height() * 0.16,
                                frame.width() * 0.72, frame.height() * 0.26);
             // The brush takes the ink first, since dropping the pen also drops its colour.
             // Without an outline the bar keeps its exact size inside the frame.
             p.setBrush(p.pen().color());
             p.setPen(Qt::NoPen);
             p.drawRoundedRect(inset, inset.height() * 0.3, inset.height() * 0.3);
         }},
        {QStringLiteral("rectangle.3.group"),
         [](QPainter& p, const QRectF& r) {
             // The sizes leave equal gaps: the upper boxes end at 0.46 and start again at 0.54,
             // and the lower one starts at 1 - 0.16 - 0.3 = 0.54, so both gaps are 0.08 of the
             // box.
             const double w = r.width() * 0.36, h = r.height() * 0.3;
             // The corner radius is a fixed 1.5 units, not a fraction. pixmap() draws in pixels,
             // so the corners look a little sharper in a picture made for a higher ratio.
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.1, r.top() + r.height() * 0.16, w, h), 1.5, 1.5);
             p.drawRoundedRect(QRectF(r.right() - r.width() * 0.1 - w, r.top() + r.height() * 0.16, w, h), 1.5, 1.5);
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.1, r.bottom() - r.height() * 0.16 - h,
                                      r.width() * 0.8, h), 1.5, 1.5);
         }},
        {QStringLiteral("display.2"),
         [](QPainter& p, const QRectF& r) {
             // The two screens are offset by 0.38 across and 0.14 down, so the second one overlaps
             // the first one's lower right part.
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.06, r.top() + r.height() * 0.24,
                                      r.width() * 0.5, r.height() * 0.38), 1.2, 1.2);
             p.drawRoundedRect(QRectF(r.left() + r.width() * 0.44, r.top() + r.height() * 0.38,
                                      r.width() * 0.5, r.height() * 0.38), 1.2, 1.2);
         }},
        {QStringLiteral("sparkles"),
         [](QPainter& p, const QRectF& r) {
             // A four-pointed star with its points `s` from the centre. The centre is the control
             // point of all four curves, so the sides are pulled inwards and the points become
             // sharp.
             auto star = [&](QPointF c, double s) {
                 QPainterPath path;
                 path.moveTo(c.x(), c.y() - s);
                 path.quadTo(c, QPointF(c.x() + s, c.y()));
                 path.quadTo(c, QPointF(c.x(), c.y() + s));
                 path.quadTo(c, QPointF(c.x() - s, c.y()));
                 path.quadTo(c, QPointF(c.x(), c.y() - s));
                 p.drawPath(path);
             };
             // Fill and outline are both in the ink, so the pen's width thickens the thin points.
             p.setBrush(p.pen().color());
             // The large star sits low and to the left and the small one high and to the right,
             // far enough apart for their points not to meet.
             star(QPointF(r.left() + r.width() * 0.42, r.top() + r.height() * 0.56), r.width() * 0.32);
             star(QPointF(r.left() + r.width() * 0.78, r.top() + r.height() * 0.24), r.width() * 0.15);
         }},
        {QStringLiteral("arrow.up.arrow.down.circle"),
         [](QPainter& p, const QRectF& r) {
             // The circle uses the whole box here, so half its line lies outside; the inset made
             // by draw() has room for that.
             p.drawEllipse(r);
             // The arrows go from tail to tip: a smaller y at the tip makes this one point up, and
             // the next is the same with its ends swapped.
             arrow(p, at(r, 0.37, 0.74), at(r, 0.37, 0.26), r.width() * 0.13);
             arrow(p, at(r, 0.63, 0.26), at(r, 0.63, 0.74), r.width() * 0.13);
         }},
        {QStringLiteral("arrow.up"),
         [](QPainter& p, const QRectF& r) { arrow(p, at(r, 0.5, 0.86), at(r, 0.5, 0.14), r.width() * 0.4); }},
        {QStringLiteral("arrow.down"),
         [](QPainter& p, const QRectF& r) { arrow(p, at(r, 0.5, 0.14), at(r, 0.5, 0.86), r.width() * 0.4); }},
        // Out to another place: opening a player, restoring a window.
        {QStringLiteral("arrow.up.right"),
         [](QPainter& p, const QRectF& r) { arrow(p, at(r, 0.2, 0.8), at(r, 0.8, 0.2), r.width() * 0.45); }},
        {QStringLiteral("chevron.right"),
         [](QPainter& p, const QRectF& r) {
             // The point sits slightly right of the middle, at 0.68 against 0.36 for the ends,
             // which makes the angle wider than a right angle.
             p.drawPolyline(QPolygonF{at(r, 0.36, 0.14), at(r, 0.68, 0.5), at(r, 0.36, 0.86)});
         }},
        // Back: the notch clipboard tab's way out of a clip or a question.
        {QStringLiteral("chevron.left"),
         [](QPainter& p, const QRectF& r) {
             // The mirror image of chevron.right: the x fractions are 1 minus those, 0.64 for 0.36
             // and 0.32 for 0.68. A change to one needs the same change to the other.
             p.drawPolyline(QPolygonF{at(r, 0.64, 0.14), at(r, 0.32, 0.5), at(r, 0.64, 0.86)});
         }},
        {QStringLiteral("arrow.uturn.down"),
         [](QPainter& p, const QRectF& r) {
             QPainterPath path(at(r, 0.25, 0.88));
             path.lineTo(at(r, 0.25, 0.4));
             // The negative sweep goes clockwise from nine o'clock over the top to three o'clock.
             // The arc's box is centred at height 0.4, where the line before it ends, so no
             // joining stroke appears.
             path.arcTo(QRectF(at(r, 0.25, 0.15), at(r, 0.75, 0.65)), 180, -180);
             path.lineTo(at(r, 0.75, 0.86));
             p.drawPath(path);
             // The head is added apart from the path, as arrow() could draw only a straight shaft.
             // Its direction is straight down, like the last line.
             arrowHead(p, at(r, 0.75, 0.86), QPointF(0, 1), r.width() * 0.16);
         }},
        {QStringLiteral("barcode"),
         [](QPainter& p, const QRectF& r) {
             // Bars as (left edge, width) fractions of the frame.
             static const double bars[][2] = {{0.08, 0.06}, {0.19, 0.03}, {0.27, 0.09}, {0.41, 0.03},
                                              {0.49, 0.06}, {0.60, 0.03}, {0.68, 0.09}, {0.83, 0.03},
                                              {0.89, 0.05}};
             // Filled rectangles have no outline, so the narrow bars keep their widths and gaps; a
             // round pen would make them run together. The last bar ends at 0.89 + 0.05 = 0.94.
             for (const auto& bar : bars)
                 p.fillRect(QRectF(at(r, bar[0], 0.2), QSizeF(r.width() * bar[1], r.height() * 0.6)),
                            p.pen().color());
         }},
        {QStringLiteral("chart.bar"),
         [](QPainter& p, const QRectF& r) {
             const double w = r.width() * 0.2;
             // The points are used as (left edge, top) pairs. The bars share a base at 0.86 and
             // are 0.2 wide, so they run from 0.12 to 0.32, 0.4 to 0.6 and 0.68 to 0.88, with gaps
             // of 0.08.
             for (const QPointF& bar : {QPointF(0.12, 0.58), QPointF(0.4, 0.36), QPointF(0.68, 0.14)})
                 p.drawRoundedRect(QRectF(at(r, bar.x(), bar.y()), at(r, bar.x(), 0.86) + QPointF(w, 0)), 1.2, 1.2);
         }},
        {QStringLiteral("chart.bar.fill"),
         [](QPainter& p, const QRectF& r) {
             const double w = r.width() * 0.2;
             // The same positions as in chart.bar, so switching between the open and the filled
             // symbol does not move the bars.
             for (const QPointF& bar : {QPointF(0.12, 0.58), QPointF(0.4, 0.36), QPointF(0.68, 0.14)}) {
                 const QRectF column(at(r, bar.x(), bar.y()), at(r, bar.x(), 0.86) + QPointF(w, 0));
                 QPainterPath path;
                 path.addRoundedRect(column, 1.2, 1.2);
                 // Filling the path leaves out the outline, so a solid bar is narrower than an
                 // open one by the pen's width.
                 p.fillPath(path, p.pen().color());
             }
         }},
        {QStringLiteral("chart.line.uptrend.xyaxis"),
         [](QPainter& p, const QRectF& r) {
             // The axes are one line from the top down and then to the right, which gives their
             // corner a proper round join.
             p.drawPolyline(QPolygonF{at(r, 0.1, 0.1), at(r, 0.1, 0.9), at(r, 0.9, 0.9)});
             p.drawPolyline(QPolygonF{at(r, 0.24, 0.72), at(r, 0.44, 0.48), at(r, 0.6, 0.6), at(r, 0.88, 0.22)});
         }},
        {QStringLiteral("chart.pie"),
         [](QPainter& p, const QRectF& r) {
             // The margins are uneven to make room for the slice lifted to the upper right. In a
             // box of 100 the disc spans 6 to 90 across and 10 to 94 down, and the slice moved by
             // 8 reaches 98 and 2.
             const QRectF disc = r.adjusted(r.width() * 0.06, r.height() * 0.1, -r.width() * 0.1, -r.height() * 0.06);
             p.drawEllipse(disc);
             p.drawLine(disc.center(), QPointF(disc.center().x(), disc.top()));
             p.drawLine(disc.center(), QPointF(disc.right(), disc.center().y()));
             // The lifted slice.
             p.setBrush(p.pen().color());
             // Zero is three o'clock and the span runs anticlockwise, so this is the upper right
             // quarter, the one marked off by the two lines above.
             p.drawPie(disc.translated(r.width() * 0.08, -r.height() * 0.08), 0, 90 * 16);
         }},
        {QStringLiteral("checklist"),
         [](QPainter& p, const QRectF& r) {
             // The row height is the middle of the line, and the tick dips 0.08 below it and rises
             // 0.09 above it. With rows 0.28 apart the ticks stay clear of each other.
             for (double fy : {0.22, 0.5, 0.78}) {
                 p.drawPolyline(QPolygonF{at(r, 0.08, fy), at(r, 0.16, fy + 0.08), at(r, 0.3, fy - 0.09)});
                 p.drawLine(at(r, 0.44, fy), at(r, 0.92, fy));
             }
         }},
        {QStringLiteral("circle.fill"),
         [](QPainter& p, const QRectF& r) {
             p.setBrush(p.pen().color());
             // The same circle as in plus.circle, so the two symbols match in size.
             p.drawEllipse(r.adjusted(r.width() * 0.06, r.height() * 0.06, -r.width() * 0.06, -r.height() * 0.06));
         }},
        {QStringLiteral("circle.lefthalf.filled"),
         [](QPainter& p, const QRectF& r) {
             const QRectF disc = r.adjusted(r.width() * 0.06, r.height() * 0.06, -r.width() * 0.06, -r.height() * 0.06);
             p.drawEllipse(disc);
             p.setBrush(p.pen().color());
             // From twelve o'clock 180 degrees anticlockwise, the chord cuts off the left half.
             // The full outline is drawn first, before the brush is set, so the right half stays
             // open.
             p.drawChord(disc, 90 * 16, 180 * 16);
         }},
        {QStringLiteral("crop"),
         [](QPainter& p, const QRectF& r) {
             // Two corner brackets crossing each other, as a crop frame.
             p.drawPolyline(QPolygonF{at(r, 0.24, 0.06), at(r, 0.24, 0.76), at(r, 0.94, 0.76)});
             // The mirror of the first bracket across the falling diagonal, with x and y swapped.
             // They cross at (0.24, 0.24) and (0.76, 0.76).
             p.drawPolyline(QPolygonF{at(r, 0.06, 0.24), at(r, 0.76, 0.24), at(r, 0.76, 0.94)});
         }},
        {QStringLiteral("cpu"),
         [](QPainter& p, const QRectF& r) {
             p.drawRoundedRect(QRectF(at(r, 0.22, 0.22), at(r, 0.78, 0.78)), r.width() * 0.06, r.width() * 0.06);
             p.drawRect(QRectF(at(r, 0.4, 0.4), at(r, 0.6, 0.6)));
             // One fraction serves all four sides, as x for the pins above and below and as y for
             // those at the sides. The pins end 0.02 short of the body, a gap that the pen's width
             // covers.
             for (double f : {0.36, 0.5, 0.64}) {
                 p.drawLine(at(r, f, 0.06), at(r, f, 0.2));
                 p.drawLine(at(r, f, 0.8), at(r, f, 0.94));
                 p.drawLine(at(r, 0.06, f), at(r, 0.2, f));
                 p.drawLine(at(r, 0.8, f), at(r, 0.94, f));
             }
         }},
        {QStringLiteral("cup.and.saucer"), [](QPainter& p, const QRectF& r) { cup(p, r, false); }},
        {QStringLiteral("cup.and.saucer.fill"), [](QPainter& p, const QRectF& r) { cup(p, r, true); }},
        {QStringLiteral("curlybraces"),
         [](QPainter& p, const QRectF& r) {
             // With side 1 the helper gives fx itself and with -1 it gives 1 - fx, so the tip at
             // 0.14 becomes 0.86 for the right brace.
             for (double side : {1.0, -1.0}) {
                 // The left brace, mirrored about the middle for the right one.
                 auto pt = [&](double fx, double fy) { return at(r, 0.5 - side * (0.5 - fx), fy); };
                 QPainterPath path(pt(0.4, 0.12));
                 path.quadTo(pt(0.27, 0.12), pt(0.27, 0.26));
                 path.lineTo(pt(0.27, 0.4));
                 // Two curves meet in the brace's point at half height. Both have their control
                 // point on the stem, which makes them leave the stem smoothly and run into the
                 // point flat.
                 path.quadTo(pt(0.27, 0.5), pt(0.14, 0.5));
                 path.quadTo(pt(0.27, 0.5), pt(0.27, 0.6));
                 path.lineTo(pt(0.27, 0.74));
                 path.quadTo(pt(0.27, 0.88), pt(0.4, 0.88));
                 p.drawPath(path);
             }
         }},
        {QStringLiteral("dot.radiowaves.left.and.right"),
         [](QPainter& p, const QRectF& r) {
             const QPointF c = r.center();
             // The radii are fractions of the box, and the larger one's arcs reach from 0.08 to
             // 0.92 across.
             for (double radius : {0.24, 0.42}) {
                 const QRectF ring(c.x() - r.width() * radius, c.y() - r.height() * radius, r.width() * radius * 2,
                                   r.height() * radius * 2);
                 // A quarter circle centred on three o'clock, from -45 to 45 degrees; the next
                 // line draws its opposite, from 135 to 225.
                 p.drawArc(ring, -45 * 16, 90 * 16);
                 p.drawArc(ring, 135 * 16, 90 * 16);
             }
             p.setBrush(p.pen().color());
             // The brush is set after the arcs and the dot is also stroked, so it looks larger
             // than its radius by half the pen's width.
             p.drawEllipse(c, r.width() * 0.06, r.width() * 0.06);
         }},
        {QStringLiteral("drop"),
         [](QPainter& p, const QRectF& r) {
             // A round bottom and the tangents to it from the tip, which meet
             // the circle 30 degrees above its horizontal axis.
             const QRectF bottom(at(r, 0.25, 0.4), at(r, 0.75, 0.9));
             // The tip lies 0.5 above the circle's centre at 0.65, which is twice the radius of
             // 0.25. That ratio is what puts the tangent points at 30 degrees, so moving the tip
             // or resizing the circle needs new angles.
             QPainterPath path(at(r, 0.5, 0.15));
             // Cosine of 30 degrees is sqrt(3) / 2 and its sine is 0.5, so the point is the radius
             // times these, left of and above the centre. A quarter of the height is half the
             // radius.
             path.lineTo(QPointF(bottom.center().x() - bottom.width() / 2 * std::sqrt(3.0) / 2,
                                 bottom.center().y() - bottom.height() / 4));
             // From 150 degrees, 240 degrees anticlockwise round the bottom ends at 390, which is
             // 30 on the right. Closing the path then draws the second tangent back to the tip.
             path.arcTo(bottom, 150, 240);
             path.closeSubpath();
             p.drawPath(path);
         }},
        {QStringLiteral("hourglass"),
         [](QPainter& p, const QRectF& r) {
             p.drawLine(at(r, 0.2, 0.1), at(r, 0.8, 0.1));
             p.drawLine(at(r, 0.2, 0.9), at(r, 0.8, 0.9));
             // The sides are two open curves in one path, mirrored about the middle. They come
             // within 0.08 of each other at the waist, from 0.46 to 0.54, and moveTo starts the
             // second without a joining line.
             QPainterPath glass(at(r, 0.3, 0.1));
             glass.cubicTo(at(r, 0.3, 0.38), at(r, 0.46, 0.42), at(r, 0.46, 0.5));
             glass.cubicTo(at(r, 0.46, 0.58), at(r, 0.3, 0.62), at(r, 0.3, 0.9));
             glass.moveTo(at(r, 0.7, 0.1));
             glass.cubicTo(at(r, 0.7, 0.38), at(r, 0.54, 0.42), at(r, 0.54, 0.5));
             glass.cubicTo(at(r, 0.54, 0.58), at(r, 0.7, 0.62), at(r, 0.7, 0.9));
             p.drawPath(glass);
             // The sand settled at the bottom.
             p.setBrush(p.pen().color());
             p.drawPolygon(QPolygonF{at(r, 0.36, 0.84), at(r, 0.64, 0.84), at(r, 0.5, 0.7)});
         }},
        {QStringLiteral("laptopcomputer"),
         [](QPainter& p, const QRectF& r) {
             // The lid and the base are separate shapes, with a gap of 0.12 between the screen's
             // lower edge and the line under it.
             p.drawRoundedRect(QRectF(at(r, 0.18, 0.2), at(r, 0.82, 0.68)), r.width() * 0.05, r.width() * 0.05);
             p.drawLine(at(r, 0.06, 0.8), at(r, 0.94, 0.8));
         }},
        {QStringLiteral("lock.doc"),
         [](QPainter& p, const QRectF& r) {
             // The page's outline cuts off the upper right corner, and the open line after it adds
             // the fold back along the cut.
             p.drawPolygon(QPolygonF{at(r, 0.18, 0.06), at(r, 0.58, 0.06), at(r, 0.82, 0.3), at(r, 0.82, 0.94),
                                     at(r, 0.18, 0.94)});
             p.drawPolyline(QPolygonF{at(r, 0.58, 0.06), at(r, 0.58, 0.3), at(r, 0.82, 0.3)});
             // The arc is the upper half of an ellipse whose middle is at 0.56, the height at
             // which the lock's body begins, so the shackle stands right on it.
             p.drawArc(QRectF(at(r, 0.4, 0.42), at(r, 0.6, 0.7)), 0, 180 * 16);
             p.setBrush(p.pen().color());
             p.drawRect(QRectF(at(r, 0.34, 0.56), at(r, 0.66, 0.8)));
         }},
        {QStringLiteral("memorychip"),
         [](QPainter& p, const QRectF& r) {
             p.drawRoundedRect(QRectF(at(r, 0.06, 0.26), at(r, 0.94, 0.64)), r.width() * 0.05, r.width() * 0.05);
             // The pins start on the lower edge of the board at 0.64 and are drawn before the
             // brush is set for the chips.
             for (double fx : {0.2, 0.4, 0.6, 0.8})
                 p.drawLine(at(r, fx, 0.64), at(r, fx, 0.78));
             p.setBrush(p.pen().color());
             // The chips are 0.16 wide and 0.24 apart from left edge to left edge, which leaves
             // 0.08 between them and ends the row at 0.82.
             for (double fx : {0.18, 0.42, 0.66})
                 p.drawRect(QRectF(at(r, fx, 0.38), at(r, fx + 0.16, 0.52)));
         }},
        {QStringLiteral("menubar.dock.rectangle"),
         [](QPainter& p, const QRectF& r) {
             p.drawRoundedRect(QRectF(at(r, 0.06, 0.14), at(r, 0.94, 0.86)), r.width() * 0.08, r.width() * 0.08);
             // The line marks off the menu bar and the filled strip lower down is the dock; the
             // brush is set between the two so that the screen itself stays open.
             p.drawLine(at(r, 0.06, 0.3), at(r, 0.94, 0.3));
             p.setBrush(p.pen().color());
             p.drawRoundedRect(QRectF(at(r, 0.28, 0.64), at(r, 0.72, 0.74)), r.width() * 0.03, r.width() * 0.03);
         }},
        {QStringLiteral("number"), [](QPainter& p, const QRectF& r) { hash(p, r); }},
        {QStringLiteral("number.circle"),
         [](QPainter& p, const QRectF& r) {
             p.drawEllipse(r);
             // Taking 24% off each side leaves the number sign 0.52 of the box, small enough to
             // keep its corners inside the circle.
             hash(p, r.adjusted(r.width() * 0.24, r.height() * 0.24, -r.width() * 0.24, -r.height() * 0.24));
         }},
        {QStringLiteral("percent"),
         [](QPainter& p, const QRectF& r) {
             p.drawLine(at(r, 0.78, 0.14), at(r, 0.22, 0.86));
             // These ellipses are given by centre and radii, so one number serves for both
             // directions. The two are placed evenly about the box's middle.
             p.drawEllipse(at(r, 0.28, 0.28), r.width() * 0.12, r.width() * 0.12);
             p.drawEllipse(at(r, 0.72, 0.72), r.width() * 0.12, r.width() * 0.12);
         }},
        {QStringLiteral("plus.forwardslash.minus"),
         [](QPainter& p, const QRectF& r) {
             p.drawLine(at(r, 0.1, 0.3), at(r, 0.42, 0.3));
             p.drawLine(at(r, 0.26, 0.14), at(r, 0.26, 0.46));
             // The slash runs between the plus at the upper left and the minus at the lower right,
             // and leans so that it passes clear of both.
             p.drawLine(at(r, 0.72, 0.12), at(r, 0.28, 0.88));
             p.drawLine(at(r, 0.58, 0.72), at(r, 0.9, 0.72));
         }},
        {QStringLiteral("point.3.connected.trianglepath.dotted"),
         [](QPainter& p, const QRectF& r) {
             const QPolygonF corners{at(r, 0.5, 0.14), at(r, 0.86, 0.8), at(r, 0.14, 0.8)};
             QPen dotted = p.pen();
             // Dash lengths count in pen widths. A dash of almost nothing is drawn by its round
             // caps alone as a dot one pen width across, with the next dot about two widths
             // further on; this relies on the round cap set by glyphPen().
             dotted.setDashPattern({0.01, 2.0});
             p.setPen(dotted);
             p.drawPolygon(corners);
             p.setPen(Qt::NoPen);
             // The colour is taken from the saved pen, since the painter's own has just been
             // replaced by one that draws nothing.
             p.setBrush(dotted.color());
             for (const QPointF& corner : corners)
                 p.drawEllipse(corner, r.width() * 0.11, r.width() * 0.11);
         }},
        {QStringLiteral("qrcode"),
         [](QPainter& p, const QRectF& r) {
             const double s = r.width() * 0.3;
             // The three large squares go in the corners other than the lower right, as on a real
             // code.
             for (const QPointF& corner : {at(r, 0.08, 0.08), at(r, 0.62, 0.08), at(r, 0.08, 0.62)}) {
                 // The inner square is filled by fillRect, which leaves the brush alone, so
                 // clearing it here keeps the outer square open on each turn.
                 p.setBrush(Qt::NoBrush);
                 p.drawRect(QRectF(corner, QSizeF(s, s)));
                 // The inner square is 0.3 of the outer one with 0.35 on either side, which adds
                 // up to 1 and centres it.
                 p.fillRect(QRectF(corner + QPointF(s * 0.35, s * 0.35), QSizeF(s * 0.3, s * 0.3)), p.pen().color());
             }
             const double cell = r.width() * 0.11;
             // The positions 0.6, 0.71 and 0.82 are one cell of 0.11 apart, so the cells there
             // touch at their corners as a checkerboard. The last one stands alone near the
             // middle.
             for (const QPointF& f : {QPointF(0.6, 0.6), QPointF(0.82, 0.6), QPointF(0.71, 0.71), QPointF(0.6, 0.82),
                                      QPointF(0.82, 0.82), QPointF(0.45, 0.45)})
                 p.fillRect(QRectF(at(r, f.x(), f.y()), QSizeF(cell, cell)), p.pen().color());
         }},
        {QStringLiteral("rectangle.dashed.badge.record"),
         [](QPainter& p, const QRectF& r) {
             // A dashed screen with a recording dot at its corner.
             QPen pen = p.pen();
             // A second pen carries the dashes and the solid one is put back for the dot, whose
             // edge would otherwise be broken up too.
             QPen dashed = pen;
             dashed.setStyle(Qt::DashLine);
             p.setPen(dashed);
             p.drawRoundedRect(QRectF(at(r, 0.04, 0.16), at(r, 0.8, 0.74)), r.width() * 0.06, r.width() * 0.06);
             p.setPen(pen);
             p.setBrush(pen.color());
             // The dot spans 0.64 to 0.96 across and so covers the frame's lower right corner at
             // (0.8, 0.74).
             p.drawEllipse(QRectF(at(r, 0.64, 0.6), at(r, 0.96, 0.92)));
             p.setBrush(Qt::NoBrush);
         }},
        {QStringLiteral("slider.horizontal.3"),
         [](QPainter& p, const QRectF& r) {
             p.setBrush(p.pen().color());
             // (knob position, line height)
             for (const QPointF& f : {QPointF(0.68, 0.22), QPointF(0.32, 0.5), QPointF(0.56, 0.78)}) {
                 // The line runs the full width and the knob is drawn over it, filled in the same
                 // ink, so the line needs no gap.
                 p.drawLine(at(r, 0.08, f.y()), at(r, 0.92, f.y()));
                 p.drawEllipse(at(r, f.x(), f.y()), r.width() * 0.08, r.width() * 0.08);
             }
         }},
        {QStringLiteral("stopwatch"),
         [](QPainter& p, const QRectF& r) {
             // The centre is lower than the box's middle to leave room for the button on top: 0.57
             // - 0.36 = 0.21 is the top of the dial, where the stem starts.
             const QPointF c = at(r, 0.5, 0.57);
             const double radius = r.width() * 0.36;
             p.drawEllipse(c, radius, radius);
             p.drawLine(at(r, 0.5, 0.21), at(r, 0.5, 0.08));
             p.drawLine(at(r, 0.4, 0.06), at(r, 0.6, 0.06));
             // A short slanted stroke just outside the dial stands for the side button, and the
             // last line is the hand, starting at the centre.
             p.drawLine(at(r, 0.8, 0.24), at(r, 0.87, 0.17));
             p.drawLine(c, at(r, 0.64, 0.4));
         }},
        {QStringLiteral("switch.2"),
         [](QPainter& p, const QRectF& r) {
             const double h = r.height() * 0.3;
             const QRectF upper(at(r, 0.08, 0.12), QSizeF(r.width() * 0.84, h));
             const QRectF lower(at(r, 0.08, 0.58), QSizeF(r.width() * 0.84, h));
             // A radius of half the height gives fully round ends. The knobs are centred h / 2
             // from an end, the same point the end's curve is centred on.
             p.drawRoundedRect(upper, h / 2, h / 2);
             p.drawRoundedRect(lower, h / 2, h / 2);
             // Upper switch on (knob right, solid), lower off (knob left, open).
             p.drawEllipse(QPointF(lower.left() + h / 2, lower.center().y()), h * 0.26, h * 0.26);
             // The brush is set after the lower knob, which would otherwise be filled as well and
             // look switched on.
             p.setBrush(p.pen().color());
             p.drawEllipse(QPointF(upper.right() - h / 2, upper.center().y()), h * 0.26, h * 0.26);
         }},
        {QStringLiteral("text.append"),
         [](QPainter& p, const QRectF& r) {
             p.drawLine(at(r, 0.08, 0.22), at(r, 0.92, 0.22));
             p.drawLine(at(r, 0.08, 0.46), at(r, 0.92, 0.46));
             // The last line of text stops at half width to leave room for the plus, which is
             // centred on (0.78, 0.72).
             p.drawLine(at(r, 0.08, 0.7), at(r, 0.5, 0.7));
             p.drawLine(at(r, 0.64, 0.72), at(r, 0.92, 0.72));
             p.drawLine(at(r, 0.78, 0.58), at(r, 0.78, 0.86));
         }},
        {QStringLiteral("text.quote"),
         [](QPainter& p, const QRectF& r) {
             // The upright bar at the left marks the quotation, and the third line of text is
             // shorter, like the end of a paragraph.
             p.drawLine(at(r, 0.12, 0.16), at(r, 0.12, 0.84));
             // (line end, line height)
             for (const QPointF& f : {QPointF(0.9, 0.26), QPointF(0.9, 0.5), QPointF(0.66, 0.74)})
                 p.drawLine(at(r, 0.32, f.y()), at(r, f.x(), f.y()));
         }},
        {QStringLiteral("textformat.size"),
         [](QPainter& p, const QRectF& r) {
             // A small and a large capital A.
             p.drawPolyline(QPolygonF{at(r, 0.06, 0.84), at(r, 0.22, 0.46), at(r, 0.38, 0.84)});
             // The crossbar has to end on the slanted legs. At height 0.7 the left leg has come
             // 0.14 / 0.38 of its way from 0.06 to 0.22, which is 0.12.
             p.drawLine(at(r, 0.12, 0.7), at(r, 0.32, 0.7));
             p.drawPolyline(QPolygonF{at(r, 0.42, 0.84), at(r, 0.66, 0.16), at(r, 0.9, 0.84)});
             // The same sum for the large letter: 0.24 / 0.68 of the way from 0.42 to 0.66 gives
             // about 0.51.
             p.drawLine(at(r, 0.51, 0.6), at(r, 0.81, 0.6));
         }},
        {QStringLiteral("tray.full.fill"),
         [](QPainter& p, const QRectF& r) {
             // A filled in-tray holding a sheet.
             QPainterPath tray(at(r, 0.08, 0.52));
             // The front edge dips from 0.52 to 0.64 in the middle, the notch that makes the shape
             // read as a tray.
             tray.lineTo(at(r, 0.34, 0.52));
             tray.lineTo(at(r, 0.4, 0.64));
             tray.lineTo(at(r, 0.6, 0.64));
             tray.lineTo(at(r, 0.66, 0.52));
             tray.lineTo(at(r, 0.92, 0.52));
             tray.lineTo(at(r, 0.92, 0.86));
             tray.lineTo(at(r, 0.08, 0.86));
             tray.closeSubpath();
             p.setBrush(p.pen().color());
             p.drawPath(tray);
             p.setBrush(Qt::NoBrush);
             // The sheet's sides end at 0.52, on the tray's upper edge, and its two text lines
             // stay above that, where the solid fill does not hide them.
             p.drawLine(at(r, 0.16, 0.52), at(r, 0.24, 0.16));
             p.drawLine(at(r, 0.24, 0.16), at(r, 0.76, 0.16));
             p.drawLine(at(r, 0.76, 0.16), at(r, 0.84, 0.52));
             p.drawLine(at(r, 0.32, 0.3), at(r, 0.68, 0.3));
             p.drawLine(at(r, 0.3, 0.41), at(r, 0.7, 0.41));
         }},
        {QStringLiteral("wave.3.right"),
         [](QPainter& p, const QRectF& r) {
             // The waves share a centre near the left edge, so the largest reaches 0.14 + 0.68 =
             // 0.82 and the symbol sits about the middle of the box.
             const QPointF c = at(r, 0.14, 0.5);
             for (double radius : {0.22, 0.45, 0.68}) {
                 const QRectF ring(c.x() - r.width() * radius, c.y() - r.height() * radius, r.width() * radius * 2,
                                   r.height() * radius * 2);
                 p.drawArc(ring, -45 * 16, 90 * 16);
             }
         }},
        {QStringLiteral("waveform"),
         [](QPainter& p, const QRectF& r) {
             static const double heights[] = {0.16, 0.4, 0.7, 0.32, 0.56, 0.24, 0.1};
             for (int i = 0; i < 7; ++i) {
                 // Seven bars have six gaps, so a step of 0.8 / 6 puts the first at 0.1 and the
                 // last at 0.9. The loop's count must match the number of heights.
                 const double fx = 0.1 + i * (0.8 / 6);
                 // Half the height goes above the middle and half below; the round caps add to the
                 // length, so even the shortest bar stays a visible stroke.
                 p.drawLine(at(r, fx, 0.5 - heights[i] / 2), at(r, fx, 0.5 + heights[i] / 2));
             }
         }},
        {QStringLiteral("waveform.path.ecg"),
         [](QPainter& p, const QRectF& r) {
             // The line keeps to 0.56 on both sides and swings below and above it between 0.28 and
             // 0.67, the long rise being the spike from 0.84 to 0.14.
             p.drawPolyline(QPolygonF{at(r, 0.04, 0.56), at(r, 0.28, 0.56), at(r, 0.36, 0.38), at(r, 0.46, 0.84),
                                      at(r, 0.58, 0.14), at(r, 0.67, 0.56), at(r, 0.96, 0.56)});
         }},
    };
    return table;
}

// Symbols drawn from the icon theme.
const QHash<QString, QString>& themeNames()
{
    // Several symbols may share one theme icon, as stop.fill and stop.circle.fill do, and then
    // look the same. A name that also has a glyph, such as viewfinder, is drawn from the glyph;
    // its entry here is still what themeIconName() answers. The theme names have no file suffix,
    // which themeFile() adds.
    static const QHash<QString, QString> table{
        {QStringLiteral("gearshape"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("accessibility"), QStringLiteral("preferences-desktop-accessibility-symbolic")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("bell"), QStringLiteral("preferences-system-notifications-symbolic")},
        {QStringLiteral("arrow.counterclockwise"), QStringLiteral("object-rotate-left-symbolic")},
        {QStringLiteral("play.rectangle"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("text.book.closed"), QStringLiteral("accessories-dictionary-symbolic")},
        {QStringLiteral("music.note"), QStringLiteral("audio-x-generic-symbolic")},
        {QStringLiteral("backward.end.fill"), QStringLiteral("media-skip-backward-symbolic")},
        {QStringLiteral("backward.fill"), QStringLiteral("media-seek-backward-symbolic")},
        {QStringLiteral("forward.fill"), QStringLiteral("media-seek-forward-symbolic")},
        {QStringLiteral("forward.end.fill"), QStringLiteral("media-skip-forward-symbolic")},
        {QStringLiteral("checkmark.circle.fill"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("circle"), QStringLiteral("radio-symbolic")},
        {QStringLiteral("record.circle"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("record.circle.fill"), QStringLiteral("media-record-symbolic")},
        {QStringLiteral("video.slash"), QStringLiteral("camera-disabled-symbolic")},
        {QStringLiteral("camera.fill"), QStringLiteral("camera-photo-symbolic")},
        {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("chevron.up"), QStringLiteral("go-up-symbolic")},
        {QStringLiteral("stop.circle.fill"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("stop.fill"), QStringLiteral("media-playback-stop-symbolic")},
        {QStringLiteral("arrow.right"), QStringLiteral("go-next-symbolic")},
        {QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("user-available-symbolic")},
        {QStringLiteral("rectangle.on.rectangle"), QStringLiteral("video-display-symbolic")},
        {QStringLiteral("face.smiling"), QStringLiteral("face-smile-symbolic")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("view-paged-symbolic")},
        // The settings sidebar's pages.
        {QStringLiteral("rectangle.bottomthird.inset.filled"), QStringLiteral("go-bottom-symbolic")},
        {QStringLiteral("square.stack"), QStringLiteral("view-paged-symbolic")},
        {QStringLiteral("arrow.left.and.right"), QStringLiteral("object-flip-horizontal-symbolic")},
        {QStringLiteral("hand.raised"), QStringLiteral("security-high-symbolic")},
        {QStringLiteral("arrow.up.left.and.arrow.down.right"), QStringLiteral("view-fullscreen-symbolic")},
        {QStringLiteral("cloud.sun"), QStringLiteral("weather-few-clouds-symbolic")},
        // The weather conditions.
        {QStringLiteral("cloud"), QStringLiteral("weather-overcast-symbolic")},
        {QStringLiteral("cloud.fill"), QStringLiteral("weather-overcast-symbolic")},
        {QStringLiteral("cloud.sun.fill"), QStringLiteral("weather-few-clouds-symbolic")},
        {QStringLiteral("sun.max.fill"), QStringLiteral("weather-clear-symbolic")},
        {QStringLiteral("cloud.fog.fill"), QStringLiteral("weather-fog-symbolic")},
        {QStringLiteral("cloud.rain.fill"), QStringLiteral("weather-showers-symbolic")},
        {QStringLiteral("cloud.snow.fill"), QStringLiteral("weather-snow-symbolic")},
        {QStringLiteral("cloud.bolt.rain.fill"), QStringLiteral("weather-storm-symbolic")},
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("folder.fill"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("video"), QStringLiteral("camera-video-symbolic")},
        {QStringLiteral("video.fill"), QStringLiteral("camera-video-symbolic")},
        {QStringLiteral("trash.fill"), QStringLiteral("user-trash-full-symbolic")},
        {QStringLiteral("questionmark.circle.fill"), QStringLiteral("dialog-question-symbolic")},
        {QStringLiteral("chevron.left.forwardslash.chevron.right"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("text.viewfinder"), QStringLiteral("scanner-symbolic")},
        {QStringLiteral("viewfinder"), QStringLiteral("zoom-fit-best-symbolic")},
        {QStringLiteral("doc.on.clipboard"), QStringLiteral("edit-paste-symbolic")},
        {QStringLiteral("rectangle.inset.filled.and.person.filled"), QStringLiteral("camera-web-symbolic")},
        {QStringLiteral("wrench.and.screwdriver"), QStringLiteral("applications-engineering-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("square.and.pencil"), QStringLiteral("document-edit-symbolic")},
        {QStringLiteral("square.and.arrow.down"), QStringLiteral("document-save-symbolic")},
        {QStringLiteral("doc.richtext"), QStringLiteral("x-office-presentation-symbolic")},
        {QStringLiteral("wand.and.stars"), QStringLiteral("tools-check-spelling-symbolic")},
        {QStringLiteral("captions.bubble"), QStringLiteral("media-view-subtitles-symbolic")},
        {QStringLiteral("scissors"), QStringLiteral("edit-cut-symbolic")},
        {QStringLiteral("info.circle"), QStringLiteral("dialog-information-symbolic")},
        {QStringLiteral("checkmark.circle"), QStringLiteral("emblem-ok-symbolic")},
        {QStringLiteral("envelope"), QStringLiteral("mail-unread-symbolic")},
        {QStringLiteral("film"), QStringLiteral("video-x-generic-symbolic")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in-symbolic")},
        {QStringLiteral("square.3.layers.3d"), QStringLiteral("view-paged-symbolic")},
        {QStringLiteral("checkmark.shield"), QStringLiteral("security-high-symbolic")},
        {QStringLiteral("lock.shield"), QStringLiteral("security-low-symbolic")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("macwindow"), QStringLiteral("focus-windows-symbolic")},
        {QStringLiteral("minus.rectangle"), QStringLiteral("window-minimize-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("minus.circle"), QStringLiteral("list-remove-symbolic")},
        {QStringLiteral("doc.badge.plus"), QStringLiteral("document-new-symbolic")},
        {QStringLiteral("arrow.triangle.2.circlepath.document"), QStringLiteral("view-refresh-symbolic")},
        {QStringLiteral("arrow.down.document"), QStringLiteral("document-save-symbolic")},
        {QStringLiteral("chevron.down"), QStringLiteral("go-down-symbolic")},
        {QStringLiteral("xmark"), QStringLiteral("window-close-symbolic")},
        {QStringLiteral("arrow.up.to.line"), QStringLiteral("go-top-symbolic")},
        {QStringLiteral("quote.bubble"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("arrow.left.arrow.right"), QStringLiteral("network-transmit-receive-symbolic")},
        {QStringLiteral("arrow.up.arrow.down"), QStringLiteral("mail-send-receive-symbolic")},
        {QStringLiteral("battery.75percent"), QStringLiteral("battery-good-symbolic")},
        {QStringLiteral("bolt.batteryblock"), QStringLiteral("battery-full-charging-symbolic")},
        {QStringLiteral("calendar.badge.clock"), QStringLiteral("x-office-calendar-symbolic")},
        {QStringLiteral("camera.viewfinder"), QStringLiteral("applets-screenshooter-symbolic")},
        {QStringLiteral("circle.grid.3x3"), QStringLiteral("view-app-grid-symbolic")},
        {QStringLiteral("clock"), QStringLiteral("preferences-system-time-symbolic")},
        {QStringLiteral("clock.arrow.circlepath"), QStringLiteral("document-open-recent-symbolic")},
        {QStringLiteral("desktopcomputer"), QStringLiteral("computer-symbolic")},
        {QStringLiteral("doc.text.magnifyingglass"), QStringLiteral("edit-find-symbolic")},
        {QStringLiteral("eject"), QStringLiteral("media-eject-symbolic")},
        {QStringLiteral("eraser"), QStringLiteral("edit-clear-symbolic")},
        {QStringLiteral("exclamationmark.circle"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("exclamationmark.triangle"), QStringLiteral("dialog-warning-symbolic")},
        {QStringLiteral("cursorarrow.motionlines"), QStringLiteral("input-mouse-symbolic")},
        {QStringLiteral("plus.magnifyingglass"), QStringLiteral("zoom-in-symbolic")},
        {QStringLiteral("externaldrive"), QStringLiteral("drive-removable-media-symbolic")},
        {QStringLiteral("eyedropper"), QStringLiteral("color-select-symbolic")},
        {QStringLiteral("globe"), QStringLiteral("web-browser-symbolic")},
        {QStringLiteral("internaldrive"), QStringLiteral("drive-harddisk-symbolic")},
        {QStringLiteral("key"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("link"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("text.alignleft"), QStringLiteral("format-justify-left-symbolic")},
        {QStringLiteral("doc"), QStringLiteral("text-x-generic-symbolic")},
        {QStringLiteral("doc.text"), QStringLiteral("x-office-document-symbolic")},
        {QStringLiteral("doc.on.doc"), QStringLiteral("edit-copy-symbolic")},
        {QStringLiteral("sidebar.right"), QStringLiteral("sidebar-show-right-symbolic")},
        {QStringLiteral("sidebar.left"), QStringLiteral("sidebar-show-symbolic")},
        {QStringLiteral("arrow.uturn.backward"), QStringLiteral("edit-undo-symbolic")},
        {QStringLiteral("arrow.uturn.forward"), QStringLiteral("edit-redo-symbolic")},
        {QStringLiteral("display"), QStringLiteral("video-display-symbolic")},
        {QStringLiteral("pause"), QStringLiteral("media-playback-pause-symbolic")},
        {QStringLiteral("link.badge.plus"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("link.circle"), QStringLiteral("insert-link-symbolic")},
        {QStringLiteral("list.bullet"), QStringLiteral("view-list-bullet-symbolic")},
        {QStringLiteral("list.number"), QStringLiteral("view-list-ordered-symbolic")},
        {QStringLiteral("lock.fill"), QStringLiteral("system-lock-screen-symbolic")},
        {QStringLiteral("mic.slash"), QStringLiteral("microphone-sensitivity-muted-symbolic")},
        {QStringLiteral("moon.zzz"), QStringLiteral("preferences-desktop-screensaver-symbolic")},
        {QStringLiteral("network"), QStringLiteral("network-wired-symbolic")},
        {QStringLiteral("note.text"), QStringLiteral("accessories-text-editor-symbolic")},
        {QStringLiteral("paintpalette"), QStringLiteral("applications-graphics-symbolic")},
        {QStringLiteral("person"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("photo.badge.exclamationmark"), QStringLiteral("image-missing-symbolic")},
        {QStringLiteral("photo.badge.plus"), QStringLiteral("insert-image-symbolic")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("folder-pictures-symbolic")},
        {QStringLiteral("shippingbox"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("speaker.slash"), QStringLiteral("audio-volume-muted-symbolic")},
        {QStringLiteral("speaker.wave.2"), QStringLiteral("audio-volume-medium-symbolic")},
        {QStringLiteral("sun.max"), QStringLiteral("display-brightness-symbolic")},
        {QStringLiteral("sunset"), QStringLiteral("daytime-sunset-symbolic")},
        {QStringLiteral("terminal"), QStringLiteral("utilities-terminal-symbolic")},
        {QStringLiteral("text.word.spacing"), QStringLiteral("format-justify-fill-symbolic")},
        {QStringLiteral("textformat"), QStringLiteral("preferences-desktop-font-symbolic")},
        {QStringLiteral("textformat.abc"), QStringLiteral("font-x-generic-symbolic")},
        {QStringLiteral("textformat.abc.dottedunderline"), QStringLiteral("tools-check-spelling-symbolic")},
        {QStringLiteral("wifi"), QStringLiteral("network-wireless-signal-excellent-symbolic")},
        {QStringLiteral("wifi.slash"), QStringLiteral("network-wireless-disabled-symbolic")},
        {QStringLiteral("wave.3.right.slash"), QStringLiteral("bluetooth-disabled-symbolic")},
        {QStringLiteral("eject.fill"), QStringLiteral("media-eject-symbolic")},
        {QStringLiteral("folder.badge.gearshape"), QStringLiteral("folder-open-symbolic")},
        {QStringLiteral("key.fill"), QStringLiteral("dialog-password-symbolic")},
        {QStringLiteral("mic.fill"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("mic.slash.fill"), QStringLiteral("microphone-sensitivity-muted-symbolic")},
        {QStringLiteral("paintpalette.fill"), QStringLiteral("applications-graphics-symbolic")},
        {QStringLiteral("person.fill"), QStringLiteral("avatar-default-symbolic")},
        {QStringLiteral("sunset.fill"), QStringLiteral("daytime-sunset-symbolic")},
        {QStringLiteral("gearshape.fill"), QStringLiteral("preferences-system-symbolic")},
        {QStringLiteral("safari"), QStringLiteral("web-browser-symbolic")},
        {QStringLiteral("message.fill"), QStringLiteral("chat-message-new-symbolic")},
        {QStringLiteral("doc.viewfinder"), QStringLiteral("scanner-symbolic")},
        {QStringLiteral("gearshape.2"), QStringLiteral("emblem-system-symbolic")},
        {QStringLiteral("accessibility"), QStringLiteral("preferences-desktop-accessibility-symbolic")},
        {QStringLiteral("rectangle.dashed.badge.record"), QStringLiteral("screen-shared-symbolic")},
        {QStringLiteral("mic"), QStringLiteral("audio-input-microphone-symbolic")},
        {QStringLiteral("bell"), QStringLiteral("preferences-system-notifications-symbolic")},
        {QStringLiteral("location"), QStringLiteral("find-location-symbolic")},
        {QStringLiteral("keyboard"), QStringLiteral("input-keyboard-symbolic")},
        // The system's named template images that controls ask for, which
        // this desktop draws from its icon theme.
        {QStringLiteral("BluetoothTemplate"), QStringLiteral("bluetooth-active-symbolic")},
        // The notch's output-device and connection notices.
        {QStringLiteral("headphones"), QStringLiteral("audio-headphones-symbolic")},
        {QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("bluetooth-active-symbolic")},
    };
    // A reference to the static table is returned, so looking up a name does not copy it.
    return table;
}

// An icon file read by the format its name gives, `pixels` square at most.
// Without a format, or with one that Qt itself reads (PNG), the reader would
// ask every image plugin whether it reads the file, which loads them all and
// the libraries they bring (TIFF, WebP, MNG, JPEG ...); with the format given
// and no guessing, at most the one plugin of that format is loaded.
QImage readIconFile(const QString& file, int pixels)
{
    // Just the last suffix counts, so a name ending in .symbolic.png gives "png". Lower case is
    // needed for the comparison with "svg" below.
    const QByteArray format = QFileInfo(file).suffix().toLower().toLatin1();
    QImageReader reader(file, format);
    reader.setAutoDetectImageFormat(false);
    if (format == "svg") {
        // The size is set before reading so that the drawing is rasterised at its final size,
        // which keeps its edges sharp; scaling afterwards would blur them.
        reader.setScaledSize(QSize(pixels, pixels));
        return reader.read();
    }
    // A file that cannot be read gives a null image. Its width and height are 0, so it passes the
    // size test below unscaled and reaches the caller as null. A picture of 96 by 48 asked for at
    // 24 becomes 24 by 12.
    QImage image = reader.read();
    // A larger picture is brought down to the size, a smaller one kept.
    if (image.width() > pixels || image.height() > pixels)
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// Whether scalable icons can be read here: asked of the SVG plugin alone, with
// the first scalable icon found.
bool svgReadable(const QString& svg)
{
    // The optional tells "not asked yet" from "no". The first answer stands for the life of the
    // process, and files passed later are not opened.
    static std::optional<bool> readable;
    if (!readable) {
        QImageReader reader(svg, "svg");
        reader.setAutoDetectImageFormat(false);
        readable = reader.canRead();
    }
    return *readable;
}

// The installed file of a symbolic theme icon closest to `size`, searched in
// the XDG data folders' icon themes (Adwaita first, then hicolor).
QString themeFile(const QString& iconName, int size)
{
    static QHash<QString, QString> cache;
    // The size is part of the key because the best PNG depends on it. For a scalable icon the same
    // path is then kept once per size.
    const QString key = iconName + QLatin1Char('@') + QString::number(size);
    // An empty path is a valid entry too: it records that nothing was found, so a missing icon
    // costs one search and not one per paint. An icon installed afterwards is not noticed by the
    // running program.
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;

    QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("icons"),
                                                  QStandardPaths::LocateDirectory);
    // This folder comes last as a fallback for when the XDG folders do not name it. When they do,
    // it is merely looked through a second time.
    roots.append(QStringLiteral("/usr/share/icons"));
    static const int sizes[] = {16, 24, 32, 48, 64, 96};
    QString found;
    // The start value lies far above the distances that ordinary icon sizes give, so the first
    // file that exists is accepted.
    int bestDistance = 1 << 20;
    for (const QString& root : roots) {
        for (const QString& theme : {QStringLiteral("Adwaita"), QStringLiteral("hicolor")}) {
            const QDir themeDir(root + QLatin1Char('/') + theme);
            if (!themeDir.exists())
                continue;
            for (const QString& scalable : {QStringLiteral("scalable"), QStringLiteral("symbolic")}) {
                const QDir dir(themeDir.filePath(scalable));
                // The folders at this level are the theme's contexts, such as actions or status.
                // The symbol table does not say which one holds an icon, so they are tried in
                // turn.
                for (const QString& context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    const QString svg = dir.filePath(context + QLatin1Char('/') + iconName + QStringLiteral(".svg"));
                    if (QFileInfo::exists(svg) && svgReadable(svg)) {
                        // A scalable file fits any size, so the search ends at the first one,
                        // before the PNG folders of this theme are looked at.
                        cache.insert(key, svg);
                        return svg;
                    }
                }
            }
            // Reached when this theme has no readable scalable file of that name. The PNG sizes
            // are compared across all contexts before one is settled on.
            for (int candidate : sizes) {
                const QDir dir(themeDir.filePath(QStringLiteral("%1x%1").arg(candidate)));
                if (!dir.exists())
                    continue;
                for (const QString& context : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                    // The symbolic file is tried first and a later one must be strictly closer, so
                    // within a context the plain PNG of the same size does not replace it.
                    for (const QString& suffix : {QStringLiteral(".symbolic.png"), QStringLiteral(".png")}) {
                        const QString file = dir.filePath(context + QLatin1Char('/') + iconName + suffix);
                        // The 1000 makes a picture that is too small lose to one that is large
                        // enough, since scaling down looks better than scaling up. For 20 the
                        // candidate 16 scores 1004, 24 scores 4 and 32 scores 12, so 24 wins. For
                        // 128 all are too small and 96, at 1032, is the nearest.
                        const int distance = std::abs(candidate - size) + (candidate < size ? 1000 : 0);
                        // The distance is compared first so that the disk is asked only about
                        // files that could win.
                        if (distance < bestDistance && QFileInfo::exists(file)) {
                            bestDistance = distance;
                            found = file;
                        }
                    }
                }
            }
            // A theme with a file of its own ends the search, even if the next theme or folder has
            // a closer size. This keeps icons in one style where possible.
            if (!found.isEmpty())
                break;
        }
        if (!found.isEmpty())
            break;
    }
    // Stored also when empty, which is what makes the early return above work for missing icons.
    cache.insert(key, found);
    return found;
}

// The theme icon in `file` drawn `pixels` square in the ink, like a template
// image. Reading and rasterising the file costs far more than drawing the
// result, and a dock paints the same few symbols on every frame: the tinted
// pictures are kept (a few hundred kilobytes at most), a null one for a
// file that does not read.
QImage tintedThemeIcon(const QString& file, int pixels, const QColor& ink)
{
    static QCache<QString, QImage> kept(2 * 1024 * 1024); // bytes; main thread only
    // File, size and full 16-bit ink, alpha included, tell the pictures apart; a changed colour
    // simply makes a new entry.
    const QString key = file + QLatin1Char('@') + QString::number(pixels) + QLatin1Char('#')
        + QString::number(ink.rgba64(), 16);
    // The pointer belongs to the cache and may be deleted by a later insert, so the image is
    // copied out at once. QImage shares its data, which makes the copy cheap.
    if (const QImage* known = kept.object(key))
        return *known;
    QImage tinted;
    const QImage drawn = readIconFile(file, pixels);
    if (!drawn.isNull()) {
        // The result is a full square of the asked size with an alpha channel, clear to begin
        // with, whatever size and format the file gave.
        tinted = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Qt::transparent);
        QPainter tint(&tinted);
        tint.setRenderHint(QPainter::SmoothPixmapTransform);
        // A picture smaller than the square is enlarged here, such as a 96 pixel PNG for a size of
        // 128.
        tint.drawImage(QRect(0, 0, pixels, pixels), drawn);
        // SourceIn keeps the ink where the picture already has alpha and scales it by that alpha.
        // The file's own colours vanish and its shape stays: ink at alpha 0.5 over an edge pixel
        // of 0.5 leaves 0.25.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(tinted.rect(), ink);
        // Painting is ended before the image is copied into the cache and returned.
        tint.end();
    }
    // The cost is in bytes, to match the limit: at 32 pixels a picture takes 4096, so 512 of them
    // fit. A null image has no bytes and is counted as 1. The cache owns the new copy and may drop
    // it at once if it is too large, which is why the local image is returned.
    kept.insert(key, new QImage(tinted), std::max<qsizetype>(tinted.sizeInBytes(), 1));
    return tinted;
}

// Draws the symbol into `frame`; false when there is nothing to draw.
bool draw(QPainter& painter, const QRectF& frame, const QString& symbol, const QColor& ink)
{
    // The first source that knows the name decides, and the later ones are not tried. The painter
    // is left with a changed pen, brush or font, so a caller has to save it or discard it.
    if (PierLaneGlyph::symbols().contains(symbol)) {
        painter.setPen(glyphPen(frame.width(), ink));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(PierLaneGlyph{symbol}.path(frame));
        return true;
    }
    if (const auto glyph = glyphs().constFind(symbol); glyph != glyphs().constEnd()) {
        painter.setPen(glyphPen(frame.width(), ink));
        painter.setBrush(Qt::NoBrush);
        const double inset = frame.width() * 0.06;
        (*glyph)(painter, frame.adjusted(inset, inset, -inset, -inset));
        return true;
    }
    // Last comes the icon theme. An empty name means that no table knows the symbol, and nothing
    // has been painted by then.
    const QString name = themeIconName(symbol);
    if (name.isEmpty())
        return false;
    // The painter's own ratio: a widget drawn into a sharper picture than
    // its screen (render, grab, a kept face) gets a sharp icon too.
    const int pixels = qMax(1, qRound(frame.width() * painterPixelRatio(painter)));
    // The file is picked by the size in device pixels. A frame of 16 on a painter of ratio 2 asks
    // for 32, so a larger PNG can be chosen there.
    const QString file = themeFile(name, pixels);
    if (file.isEmpty())
        return false;
    const QImage tinted = tintedThemeIcon(file, pixels, ink);
    // The file was found but could not be read. The cache remembers this too, so it is not opened
    // on each paint.
    if (tinted.isNull())
        return false;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is fitted back into the frame in the painter's own units, so 32 pixels fill a
    // frame of 16 on a painter of ratio 2.
    painter.drawImage(frame, tinted);
    return true;
}

} // namespace

QString themeIconName(const QString& symbol)
{
    // An unknown symbol gives an empty string, which draw() takes as "no icon". A symbol drawn
    // from a shape may still have a name here.
    return themeNames().value(symbol);
}

bool isKnown(const QString& symbol)
{
    // Tells whether the name is listed, not whether it can be drawn: a theme symbol is known even
    // where the desktop has no file for it. pixmap() giving null is the test for that.
    return PierLaneGlyph::symbols().contains(symbol) || glyphs().contains(symbol) || themeNames().contains(symbol);
}

QStringList knownSymbols()
{
    QStringList names = PierLaneGlyph::symbols().values() + glyphs().keys() + themeNames().keys();
    // Hash tables return their keys in no fixed order, so sorting is what makes the list the same
    // on each run.
    names.sort();
    return names;
}

QPen glyphPen(double size, const QColor& ink)
{
    // The line is a twelfth of the size, 2 at 24 and 1.33 at 16, so a symbol keeps its weight at
    // any scale. Round caps and joins are relied on by glyphs made of open lines and by the dotted
    // one.
    QPen pen(ink, size / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    return pen;
}

void paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& ink)
{
    // The frame is a square centred in the rectangle and is not cut to it. In a rectangle of 40 by
    // 20 a size of 16 starts at (12, 2), while a size of 30 would stick out above and below.
    const QRectF frame(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    // Glyphs leave their own pen, brush and font behind, so the caller's are saved here and put
    // back below.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The answer is dropped: a symbol that cannot be drawn leaves its place empty, without any
    // sign to the caller.
    draw(painter, frame, symbol, ink);
    painter.restore();
}

QPixmap pixmap(const QString& symbol, int size, const QColor& ink, qreal devicePixelRatio)
{
    // An empty image cannot be painted on, so a size of zero or less ends here with a null pixmap.
    if (size <= 0)
        return {};
    // Buttons ask for their symbol on every paint: the drawn pictures are
    // kept in Qt's pixmap cache, so the same symbol is the same pixmap (and
    // an icon made of it scales it once).
    const QString key = QStringLiteral("pierlane-symbol:") + symbol + QLatin1Char('@') + QString::number(size)
        + QLatin1Char('x') + QString::number(devicePixelRatio) + QLatin1Char('#')
        + QString::number(ink.rgba64(), 16);
    // The pixmap cache is shared by the whole application, which is why the key begins with a
    // prefix of its own. Size, ratio and ink follow, as each of them changes the pixels.
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    // The picture is made in device pixels: 16 at a ratio of 1.25 gives 20. The floor of 1 covers
    // a tiny ratio.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The image has no ratio set yet, so the frame is counted in its pixels and fills it edge to
    // edge. The line's width follows the frame and grows with the ratio.
    const bool drawn = draw(painter, QRectF(0, 0, pixels, pixels), symbol, ink);
    // The painter must let go of the image before its data is moved into the pixmap.
    painter.end();
    // A failure is not stored here, so the next call tries again. That is cheap for a theme icon,
    // as the search and the reading have their own caches.
    if (!drawn)
        return {};
    result = QPixmap::fromImage(std::move(image));
    // The ratio makes a picture of 32 pixels count as 16 units wide when drawn. It is set before
    // the insert so that the kept copy carries it too.
    result.setDevicePixelRatio(devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
}

namespace {

// A symbol's icon in one ink per mode, drawn when a paint first asks for
// it: a button on a plain screen draws its resting picture only, not the
// sharper and the disabled ones beside it. It answers as an icon made of the
// symbol's pictures at 1x and 2x would: the one nearer the screen's ratio,
// never more than the symbol's size, scaled down to a smaller ask; a mode
// given no ink of its own looks as the style makes it from the resting
// picture.
class SymbolIconEngine final : public QIconEngine {
public:
    // Inks by mode: Normal, Disabled, Active, Selected.
    SymbolIconEngine(QString symbol, int size, std::array<std::optional<QColor>, 4> inks)
        : m_symbol(std::move(symbol))
        , m_size(size)
        , m_inks(std::move(inks))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The device being painted on decides the sharpness, which may be a picture and not a
        // screen. The application's ratio stands in when the painter names no device.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : qApp->devicePixelRatio();
        // The size is passed on in device pixels, as scaledPixmap() expects; drawing into `rect`
        // brings the result back to the painter's units.
        const QPixmap picture = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        if (!picture.isNull())
            painter->drawPixmap(rect, picture);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // The largest square that fits, but no larger than the symbol: with a size of 16, an ask
        // of 20 by 14 gives 14 and one of 40 by 40 gives 16.
        const int side = qMin(m_size, qMin(size.width(), size.height()));
        return side > 0 ? QSize(side, side) : QSize();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        // A plain pixmap request names no screen, so it is answered from the picture at ratio 1.
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        // `size` is in device pixels, and the shorter side counts because the pictures are square.
        const int side = qMin(size.width(), size.height());
        if (side <= 0)
            return {};
        // The picture of the nearer ratio, the plainer one at a tie.
        const qreal ratio = scale > 1.5 ? 2.0 : 1.0;
        // A missing ink means that the style must make this mode's look. The resting ink is then
        // used for the source picture, so the first entry has to be set.
        const std::optional<QColor>& ink = m_inks[index(mode)];
        // The qualified name reaches the free function; plain pixmap() would be this class's own
        // member. Its picture is m_size times the ratio wide.
        const QPixmap picture = SymbolCatalog::pixmap(m_symbol, m_size, ink ? *ink : *m_inks[0], ratio);
        // A picture in the mode's own ink that is no wider than asked is returned as it is and not
        // enlarged. With a size of 16 at ratio 2 it has 32 pixels: an ask for 40 gets those 32, an
        // ask for 24 goes on to be scaled. A null picture also stops here.
        if (picture.isNull() || (ink && picture.width() <= side))
            return picture;
        // A picture scaled or made for a mode is kept beside the one it
        // comes from, as that one is: buttons ask on every paint.
        const QString key = QStringLiteral("pierlane-symbol-icon:") + QString::number(picture.cacheKey())
            + QLatin1Char('@') + QString::number(side) + QLatin1Char('#') + QString::number(ink ? -1 : int(mode));
        // The key names the source by its cacheKey(), which stays the same while pixmap() returns
        // the kept picture. Modes with an ink of their own share the number -1, since the source
        // differs already; the others need the mode, as the style treats them differently.
        QPixmap result;
        if (QPixmapCache::find(key, &result))
            return result;
        // Scaling is downwards only, and the aspect ratio can be ignored because both shapes are
        // square.
        result = picture.width() > side
            ? picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : picture;
        // The style works on the picture at its final size, so its effect is not blurred by
        // scaling.
        if (!ink)
            result = generated(mode, result);
        // Stored after both steps, so a later hit needs neither scaling nor the style.
        QPixmapCache::insert(key, result);
        return result;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // These are the pixel sizes of the two pictures scaledPixmap() starts from: 16 and 32 for
        // a size of 16.
        return {QSize(m_size, m_size), QSize(2 * m_size, 2 * m_size)};
    }

    QString key() const override { return QStringLiteral("PierLaneSymbol"); }
    // The members are plain values, so the default copy is complete and shares nothing that one
    // icon could change for another. The caller owns it.
    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    static int index(QIcon::Mode mode)
    {
        // The positions must match the order in which symbolIcon()'s callers list the inks:
        // resting, disabled, active, selected. A value not named here falls back to the resting
        // one.
        switch (mode) {
        case QIcon::Disabled:
            return 1;
        case QIcon::Active:
            return 2;
        case QIcon::Selected:
            return 3;
        case QIcon::Normal:
            break;
        }
        return 0;
    }

    // The style's picture for `mode` made from the resting one.
    static QPixmap generated(QIcon::Mode mode, const QPixmap& resting)
    {
        QStyle* style = QApplication::style();
        // Without a style the resting picture is used unchanged, which is better than an empty
        // icon.
        if (!style)
            return resting;
        QStyleOption option;
        // The option carries the application's palette, as a style may read its colours to build
        // the disabled or selected look. The engine knows no widget whose palette it could use.
        option.palette = QGuiApplication::palette();
        return style->generatedIconPixmap(mode, resting, &option);
    }

    QString m_symbol;
    // The side in logical units; the pictures have this many pixels at ratio 1 and twice as many
    // at ratio 2.
    int m_size;
    // Indexed through index(). The first entry must hold a colour, while an empty one among the
    // others leaves that mode to the style.
    std::array<std::optional<QColor>, 4> m_inks;
};

// The icon of `symbol` in `inks` (the resting one always given), null when
// the symbol draws nothing: its resting picture, the one a plain screen
// shows, is drawn now to tell.
QIcon symbolIcon(const QString& symbol, int size, const std::array<std::optional<QColor>, 4>& inks)
{
    // The first ink is read without a check, so callers must give it. The picture drawn for this
    // test is kept by pixmap(), so the first paint can use it again.
    if (pixmap(symbol, size, *inks[0]).isNull())
        return {};
    // The icon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new SymbolIconEngine(symbol, size, inks));
}

} // namespace

QIcon icon(const QString& symbol, const QColor& ink, int size)
{
    QColor dimmed = ink;
    // Half of the ink's own alpha, so an ink that is already see-through is dimmed further: 0.94
    // becomes 0.47.
    dimmed.setAlphaF(ink.alphaF() * 0.5f);
    // The style makes the highlighted and selected pictures from the resting
    // one, as for any icon given no picture of those modes.
    return symbolIcon(symbol, size, {ink, dimmed, std::nullopt, std::nullopt});
}

QIcon menuIcon(const QString& symbol, const QPalette& palette, int size)
{
    // One ink serves both the active and the selected mode, so the symbol matches the text of a
    // highlighted menu row. The colours are read now, and an icon made before a palette change
    // keeps the old ones.
    const QColor highlighted = palette.color(QPalette::Active, QPalette::HighlightedText);
    return symbolIcon(symbol, size,
                      {palette.color(QPalette::Active, QPalette::Text), palette.color(QPalette::Disabled, QPalette::Text),
                       highlighted, highlighted});
}

QSize labelSize(const QFont& font, const QString& symbol, int symbolSize, const QString& text)
{
    const QFontMetrics metrics(font);
    // An empty symbol takes no width, and the spacing is added only between a symbol and a text. A
    // symbol of 16 with a text 40 wide needs 56 plus the spacing, the text alone just 40.
    int width = symbol.isEmpty() ? 0 : symbolSize;
    if (!text.isEmpty())
        width += (width > 0 ? labelSpacing : 0) + metrics.horizontalAdvance(text);
    // The taller of the text line and the symbol decides. The font's height counts even with an
    // empty text, so labels with and without text line up.
    return QSize(width, qMax(metrics.height(), symbol.isEmpty() ? 0 : symbolSize));
}

void paintLabel(QPainter& painter, const QRectF& rect, const QFont& font, const QString& symbol, int symbolSize,
                const QString& text, const QColor& ink)
{
    // The whole label is centred, using the same sum as labelSize() so that layout and painting
    // agree. In a rectangle 100 wide a label of 60 starts 20 in; in one 40 wide it starts 10
    // before the left edge.
    double x = rect.x() + (rect.width() - labelSize(font, symbol, symbolSize, text).width()) / 2.0;
    if (!symbol.isEmpty()) {
        // The symbol is centred in height on its own, and paint() restores the painter before the
        // text is drawn.
        paint(painter, QRectF(x, rect.y() + (rect.height() - symbolSize) / 2.0, symbolSize, symbolSize), symbol,
              symbolSize, ink);
        // Moves on to where the text starts, by the same symbol size and spacing that labelSize()
        // counted.
        x += symbolSize + labelSpacing;
    }
    if (!text.isEmpty()) {
        // Pen and font stay set on the painter after the call, unlike the symbol's settings; a
        // caller that needs its own back has to save them.
        painter.setPen(ink);
        painter.setFont(font);
        // The text box reaches to the right edge of the rectangle, and the text is not shortened
        // when it is too long.
        painter.drawText(QRectF(x, rect.y(), rect.right() - x, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
}

} // namespace pierlane::SymbolCatalog
