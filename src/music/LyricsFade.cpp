/*
 * Builds the mask gradient in the rectangle's own coordinates, so it must be rebuilt whenever that
 * rectangle moves or resizes.
 */
#include "music/LyricsFade.h"

namespace pierlane {

QLinearGradient LyricsFade::gradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(topStop, Qt::black);
    gradient.setColorAt(bottomStop, Qt::black);
    gradient.setColorAt(1, Qt::transparent);
    return gradient;
}

} // namespace pierlane
