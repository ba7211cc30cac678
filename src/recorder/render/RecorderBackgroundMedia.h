#pragma once

// Fitting a backdrop picture to the canvas, and how soft it is drawn.

#include "recorder/project/RecorderFrameStyle.h"

#include <QImage>
#include <QSize>

namespace pierlane::RecorderBackgroundMedia {

// `image` scaled to cover a canvas of `size`, centred, the surplus cut off:
// an opaque picture of exactly `size`. Black when the image is empty; a null
// image when `size` is empty.
QImage aspectFill(const QImage& image, QSize size);

// The blur radius of a backdrop in pixels of a canvas `canvasHeight` high:
// the style's blur, given for 1,080 pixels, scaled to the canvas; a blurred
// background whose blur is below 0.5 takes 24. 0 when the value or the
// height is not finite or the blur is not above 0.
double blurRadius(const RecorderFrameStyle& style, double canvasHeight);

} // namespace pierlane::RecorderBackgroundMedia
