#pragma once

// The album sleeve of the media faces: a square of `size` points holding the
// artwork content, with rounded corners and a faint white rim drawn inside
// its edge, and the placeholder record shown in it when no artwork is known.
// The sleeve is a drawing, not a control: it carries no accessible element.

#include <QColor>
#include <QRectF>

#include <array>
#include <functional>

class QPainter;

namespace pierlane::MusicArtworkFace {

// The sleeve's corner radius for a side of `size` points: 7 above 36, else 5.
double cornerRadius(double size);

// The rim: white at this opacity, this wide, inside the sleeve's edge.
constexpr double rimOpacity = 0.16;
constexpr double rimWidth = 0.5;

// Draws the sleeve at `square` (a square of side s; a non-square rectangle
// gets the largest centred square). `content` paints the artwork into the
// s x s rectangle it is handed, already clipped to the sleeve's shape.
// `playing` is part of every caller's description of the sleeve; the
// drawing is the same either way.
void paint(QPainter& painter, const QRectF& square, bool playing,
           const std::function<void(QPainter&, const QRectF&)>& content);

} // namespace pierlane::MusicArtworkFace

namespace pierlane::MissingMusicArtwork {

// The record's dark body (sRGB 36, 42, 43), also the spindle hole's colour.
QColor recordColour();
// The insets of the three grooves in an area `width` wide: 3, 3 + 0.09 w
// and 3 + 0.18 w points.
std::array<double, 3> grooveInsets(double width);
// The orange label: a circle of 0.24 of the area's width and height, centred.
QRectF labelRect(const QRectF& area);
// The spindle hole: 2 x 2 points, centred.
QRectF holeRect(const QRectF& area);

// Draws the placeholder record over the whole of `area`; the grooves take
// the widget text colour of the appearance (`dark` for a dark one).
void paint(QPainter& painter, const QRectF& area, bool dark);

} // namespace pierlane::MissingMusicArtwork
