#pragma once

// The drawing of an output frame reasons in the video's own terms: pixels
// with the origin at the lower-left corner and y growing upwards, and points
// as fractions of the frame with y from the bottom edge. A QImage counts its
// rows from the top. These are the only places that turn one into the other.

#include <QPointF>
#include <QRectF>

namespace pierlane::RecorderPixelSpace {

// A rectangle of an image `height` pixels high, from lower-left pixels to
// the image's top-down rows.
QRectF toImage(const QRectF& rect, double height);

// A point likewise.
QPointF toImage(const QPointF& point, double height);

// A direction at `angle` radians, counter-clockwise from the x axis with y
// up, as a unit step in image rows.
QPointF imageDirection(double angle);

} // namespace pierlane::RecorderPixelSpace
