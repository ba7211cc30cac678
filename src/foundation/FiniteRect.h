#pragma once

#include <QRectF>

namespace pierlane {

// All coordinates finite, the far edges included, and width and height not
// negative: a rectangle that is safe to place and clamp against.
bool isFiniteRect(const QRectF& rect);

} // namespace pierlane
