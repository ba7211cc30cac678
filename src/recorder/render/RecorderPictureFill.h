#pragma once

// A rounded rectangle filled with a picture, as a brush of that picture
// fills it, in less time. A picture brush is read as a tiling pattern, which
// the raster engine smooths a pixel at a time with each column wrapped round
// the picture: several milliseconds for a 1080p video. In each row, the run
// of wholly covered pixels is drawn as the picture itself instead, smoothed
// a line at a time: the same run read from the same first pixel gives the
// same values, as long as no pixel of it reads past the picture's edge,
// where the two would part (the pattern wraps round, the picture stops), and
// the picture is not shrunk below half its size, where the picture is read
// with coarser weights. Those runs are smoothed by our own loops where they
// give the engine's values (an opaque picture scaled without rotation), and
// copied in. The rest (the soft edges, a row whose run reads past the edge)
// and every other case are filled from the brush.

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QTransform>

class QPainter;

namespace pierlane::RecorderPictureFill {

// Fills `shown`, the rectangle `target` (the painter's device pixels, with
// no transform on the painter) with corners of `radius`, with `picture`
// placed by `mapping`, pixel for pixel as `painter.fillPath(shown, brush)`
// does with a brush of `picture` whose transform is `mapping`, under the
// painter's render hints.
void fill(QPainter& painter, const QPainterPath& shown, const QImage& picture, const QTransform& mapping,
          const QRectF& target, double radius);

} // namespace pierlane::RecorderPictureFill
