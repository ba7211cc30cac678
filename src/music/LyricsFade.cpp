#include "music/LyricsFade.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace pierlane {

double LyricsFade::opacity(double fraction)
{
    if (!(fraction >= 0) || !(fraction <= 1))
        return 0;
    if (fraction < topStop)
        return fraction / topStop;
    if (fraction <= bottomStop)
        return 1;
    return (1 - fraction) / (1 - bottomStop);
}

QLinearGradient LyricsFade::gradient(const QRectF& rect)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(topStop, Qt::black);
    gradient.setColorAt(bottomStop, Qt::black);
    gradient.setColorAt(1, Qt::transparent);
    return gradient;
}

void LyricsFade::apply(QPainter& painter, const QRectF& rect)
{
    if (!rect.isValid())
        return;
    painter.save();
    // Destination-in keeps the content and multiplies its alpha by the
    // mask's; the mask's colour does not matter.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.fillRect(rect, gradient(rect));
    painter.restore();
}

void LyricsFade::apply(QImage& image)
{
    if (image.isNull())
        return;
    if (!image.hasAlphaChannel())
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    apply(painter, QRectF(QPointF(0, 0), QSizeF(image.size()) / image.devicePixelRatio()));
}

} // namespace pierlane
