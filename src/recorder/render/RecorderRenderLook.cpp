#include "recorder/render/RecorderRenderLook.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace pierlane::RecorderRenderLook {

QColor color(const RecorderRenderColor& color, double alpha)
{
    auto unit = [](double v) { return static_cast<float>(std::clamp(std::isfinite(v) ? v : 0.0, 0.0, 1.0)); };
    return QColor::fromRgbF(unit(color.red), unit(color.green), unit(color.blue), unit(alpha));
}

QImage background(QSize size, const RecorderRenderColor& base, const RecorderFrameStyle& style,
                  const std::optional<QImage>& backdrop, const QRect& covered)
{
    if (size.isEmpty())
        return {};
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    const QColor baseColor = color(base);
    if (style.background == RecorderFrameStyle::Background::solid) {
        canvas.fill(baseColor);
        return canvas;
    }
    if (backdrop && !backdrop->isNull()) {
        if (backdrop->size() == size && backdrop->format() == canvas.format())
            return *backdrop;
        canvas.fill(Qt::black);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), size), *backdrop);
        return canvas;
    }
    // Rows run down, so the image's top-left corner is the canvas's top-left.
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, baseColor);
    gradient.setColorAt(1, color(style.secondColor));
    QPainter painter(&canvas);
    painter.setClipRegion(QRegion(canvas.rect()).subtracted(QRegion(covered)));
    painter.fillRect(canvas.rect(), gradient);
    return canvas;
}

} // namespace pierlane::RecorderRenderLook
