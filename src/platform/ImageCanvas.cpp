#include "platform/ImageCanvas.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pierlane::ImageCanvas {

QImage drawnOnBitmap(const QImage& image, bool keepAlpha)
{
    const bool alpha = keepAlpha && image.hasAlphaChannel();
    QImage bitmap(image.size(), alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (bitmap.isNull())
        return bitmap;
    bitmap.fill(alpha ? Qt::transparent : Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(QPoint(0, 0), image);
    painter.end();
    return bitmap;
}

bool writePdfPage(const QImage& image, QIODevice* device, int dotsPerInch)
{
    QPdfWriter writer(device);
    writer.setResolution(dotsPerInch);
    const double pointsPerPixel = 72.0 / dotsPerInch;
    if (!writer.setPageSize(QPageSize(QSizeF(image.width() * pointsPerPixel, image.height() * pointsPerPixel),
                                      QPageSize::Point, QString(), QPageSize::ExactMatch))
        || !writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point))
        return false;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    painter.end();
    return true;
}

} // namespace pierlane::ImageCanvas
