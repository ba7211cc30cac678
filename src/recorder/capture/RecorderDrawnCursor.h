#pragma once

// The pointer arrow the editor draws over a take recorded without the system
// pointer: crisp at any size, gliding with the smoothing, dipping on clicks
// and tilting with horizontal movement. It is drawn anew for every frame and
// is always opaque; nothing is cached between frames.

#include "recorder/capture/RecorderCursorSample.h"
#include "recorder/capture/RecorderCursorSettings.h"

#include <QImage>
#include <QSizeF>

#include <optional>
#include <vector>

class QPainter;

namespace pierlane::RecorderDrawnCursor {

// The arrow `height` pixels high (times `scale`), turned by `angle` radians
// clockwise on screen for a negative angle, with a soft shadow below it, in
// a square transparent image whose centre is the arrow's tip, the pointer's
// hot spot. The shadow follows the height only, so it does not shrink during
// a click's dip. None when an input is not finite, the height is not above
// 0, or the image side would fall outside 5...1024 pixels.
std::optional<QImage> arrow(double height, double scale, double angle);

// The frame with the arrow drawn where the samples put the pointer at time
// t, its tip on the spot; the frame unchanged while the pointer is outside
// the captured area or when no arrow can be drawn. The arrow is 26 pixels
// high on a frame 1920 pixels wide at size 1, and never under 10. A frame
// handed over with std::move is drawn on in place, without a copy.
QImage composite(QImage frame, const std::vector<RecorderCursorSample>& samples, double t,
                 const RecorderCursorSettings& settings);

// The same arrow drawn by `painter` over a frame of `frame` pixels, in that
// frame's pixels (image rows): a caller whose painter maps the frame onto
// another picture draws the arrow there, without a copy of the frame.
void draw(QPainter& painter, QSizeF frame, const std::vector<RecorderCursorSample>& samples, double t,
          const RecorderCursorSettings& settings);

} // namespace pierlane::RecorderDrawnCursor
