#pragma once

// The backdrop of the profiles popover: the translucent dark material in a
// rounded rectangle of corner radius 16. (Liquid glass is never available on
// this desktop, so its branch does not exist here.)

#include <QColor>
#include <QRectF>

class QPainter;

namespace pierlane::ProfileStripMaterial {

inline constexpr double cornerRadius = 16;

// The material's fill: a thin dark tint that keeps the content legible
// whether or not a compositor blurs what lies behind.
QColor fill();
void paint(QPainter& painter, const QRectF& rect);

} // namespace pierlane::ProfileStripMaterial
