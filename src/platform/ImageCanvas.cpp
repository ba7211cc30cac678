/*
 * Draws decoded pictures onto 32-bit bitmaps or a single PDF page, and reads pictures at reduced
 * size. The functions are independent and keep no state; failure comes back as a null image or
 * false.
 */
#include "platform/ImageCanvas.h"

#include <QImageReader>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace pierlane::ImageCanvas {

QImage drawnOnBitmap(const QImage& image, bool keepAlpha)
{
    // Alpha needs both the request and a channel in the source; otherwise the white fill shows
    // through wherever the source is transparent.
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
    // PDF pages are measured in points, 72 to the inch: 600 pixels at 300 dots per inch make 600 *
    // 0.24 = 144 points, or two inches.
    const double pointsPerPixel = 72.0 / dotsPerInch;
    if (!writer.setPageSize(QPageSize(QSizeF(image.width() * pointsPerPixel, image.height() * pointsPerPixel),
                                      QPageSize::Point, QString(), QPageSize::ExactMatch))
        || !writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point))
        return false;
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // The painter's units are dots at the writer's resolution, so the pixel size fills the page
    // exactly; this relies on the zero margins set above.
    painter.drawImage(QRect(0, 0, image.width(), image.height()), image);
    painter.end();
    return true;
}

QImage readScaledDown(QImageReader& reader, QSize size, int maxPixelSize)
{
    const int longer = std::max(size.width(), size.height());
    if (longer > maxPixelSize && maxPixelSize > 0) {
        // 4000 x 3000 with a limit of 1000 scales by 0.25 to 1000 x 750. For 10000 x 3 with a
        // limit of 100 the height rounds to 0, so it is raised to 1 to keep the size valid.
        const double scale = double(maxPixelSize) / double(longer);
        reader.setScaledSize(QSize(std::max(1, int(std::lround(size.width() * scale))),
                                   std::max(1, int(std::lround(size.height() * scale)))));
    }
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    // Never a floating-point or 16-bit one.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

} // namespace pierlane::ImageCanvas
