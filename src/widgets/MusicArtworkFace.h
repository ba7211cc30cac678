#pragma once

// The album sleeve of the media faces: a square of `size` points holding the
// artwork content, with rounded corners and a faint edge; a playing sleeve
// carries a soft lift. The content is drawn by the caller into the square.

#include <QRectF>

#include <functional>

class QPainter;

namespace pierlane::MusicArtworkFace {

// The sleeve's corner radius for a side of `size` points.
double cornerRadius(double size);

// Draws the sleeve at `square`; `content` paints the artwork into the
// rectangle it is handed, already clipped to the sleeve's shape.
void paint(QPainter& painter, const QRectF& square, bool playing,
           const std::function<void(QPainter&, const QRectF&)>& content);

} // namespace pierlane::MusicArtworkFace
