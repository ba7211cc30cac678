/*
 * Scales a backdrop picture to cover the canvas and works out its blur radius in canvas pixels.
 */
#include "recorder/render/RecorderBackgroundMedia.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane::RecorderBackgroundMedia {

QImage aspectFill(const QImage& image, QSize size)
{
    if (size.isEmpty())
        return {};
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // Filled before the image is looked at: this black is the result for an empty image and shows
    // through transparent pixels.
    canvas.fill(Qt::black);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return canvas;
    // The larger ratio covers both sides. A 400x300 image on 1600x900 has ratios 4 and 3, becomes
    // 1600x1200 and loses 150 rows at the top and bottom.
    const double s = std::max(static_cast<double>(size.width()) / image.width(),
                              static_cast<double>(size.height()) / image.height());
    const QSizeF scaled(image.width() * s, image.height() * s);
    // Centring is symmetric, so it reads the same with rows running down.
    const QRectF target(QPointF(size.width() / 2.0 - scaled.width() / 2.0, size.height() / 2.0 - scaled.height() / 2.0),
                        scaled);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return canvas;
}

double blurRadius(const RecorderFrameStyle& style, double canvasHeight)
{
    double v = style.blur;
    if (style.background == RecorderFrameStyle::Background::blurred && v < 0.5)
        v = 24;
    if (!std::isfinite(v) || !(v > 0) || !std::isfinite(canvasHeight))
        return 0;
    // A blur of 24 on a canvas 2160 high gives 48.
    return canvasHeight * v / 1080.0;
}

} // namespace pierlane::RecorderBackgroundMedia
