#pragma once

// The soft blur of the frame drawing: backdrops behind the video and the
// video's drop shadow. A Gaussian of deviation sigma is approximated by
// three box passes each way (the sum of three boxes is within a few percent
// of the bell curve), which costs the same whatever the deviation. A wide
// blur loses nothing visible when it is worked on a smaller picture and
// stretched afterwards, so callers shrink by reduction(sigma) first.

#include <QImage>

namespace pierlane::RecorderBlur {

// What lies beyond the picture's edges: its edge pixels repeated (a
// backdrop, whose edges must not darken), or nothing (a shape on a
// transparent layer).
enum class Edges { clamp, transparent };

// `image` blurred, same size. Format_Alpha8 stays alpha only; every other
// format comes back as Format_ARGB32_Premultiplied. A deviation below 0.5
// or not finite leaves the picture as it is (converted).
QImage gaussian(const QImage& image, double sigma, Edges edges);

// By how much to shrink a picture before blurring it with `sigma`: the
// largest whole factor that keeps at least 1.5 pixels of deviation (a
// stretched picture that soft shows no steps); 1 for narrow blurs and for
// values that are not finite.
int reduction(double sigma);

} // namespace pierlane::RecorderBlur
