#include "recorder/capture/RecorderDrawnCursor.h"

#include "recorder/capture/RecorderCursorPath.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pierlane::RecorderDrawnCursor {

namespace {

// The arrow in drawing units: 20 high, y running downwards, tip at the origin.
QPainterPath arrowOutline()
{
    const QPolygonF polygon{QPointF(0, 0),    QPointF(0, 17),      QPointF(4.2, 13.3), QPointF(7, 20),
                            QPointF(9.6, 18.9), QPointF(6.9, 12.4), QPointF(12.4, 12.4)};
    QPainterPath path;
    path.addPolygon(polygon);
    path.closeSubpath();
    path.setFillRule(Qt::WindingFill);
    return path;
}

// A blur whose spread matches a Gaussian of `sigma` pixels: three passes of
// a box filter each way, on the alpha of a square image of side n.
void blurAlpha(std::vector<float>& alpha, int n, double sigma)
{
    const int radius = static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
    if (radius < 1)
        return;
    const float width = static_cast<float>(2 * radius + 1);
    std::vector<float> line(static_cast<size_t>(n));
    auto pass = [&](int stride, int step) {
        for (int row = 0; row < n; ++row) {
            float* base = alpha.data() + static_cast<size_t>(row) * static_cast<size_t>(stride);
            for (int i = 0; i < n; ++i)
                line[static_cast<size_t>(i)] = base[static_cast<size_t>(i) * static_cast<size_t>(step)];
            float sum = 0;
            for (int i = 0; i <= std::min(radius, n - 1); ++i)
                sum += line[static_cast<size_t>(i)];
            for (int i = 0; i < n; ++i) {
                base[static_cast<size_t>(i) * static_cast<size_t>(step)] = sum / width;
                if (i + radius + 1 < n)
                    sum += line[static_cast<size_t>(i + radius + 1)];
                if (i - radius >= 0)
                    sum -= line[static_cast<size_t>(i - radius)];
            }
        }
    };
    for (int round = 0; round < 3; ++round) {
        pass(n, 1); // rows
        pass(1, n); // columns
    }
}

// Drawing units onto the image: origin at the centre, turned, scaled.
QTransform arrowTransform(int n, double unit, double scale, double angle)
{
    QTransform t;
    t.translate(n / 2.0, n / 2.0);
    // The angle turns counter-clockwise in y-up terms; rows here run down.
    t.rotateRadians(-angle);
    t.scale(unit * scale, unit * scale);
    return t;
}

} // namespace

std::optional<QImage> arrow(double height, double scale, double angle)
{
    if (!std::isfinite(angle) || !std::isfinite(scale) || !std::isfinite(height) || !(height > 0.0))
        return std::nullopt;
    const double side = std::ceil(2.4 * height);
    if (side < 5.0 || side > 1024.0)
        return std::nullopt;
    const int n = static_cast<int>(side);
    const double unit = height / 20.0;
    const QPainterPath outline = arrowOutline();
    const QTransform transform = arrowTransform(n, unit, scale, angle);

    // The shadow: the arrow's shape moved down by 1.2 units and blurred by
    // 2.4, black at 0.38.
    QImage shape(n, n, QImage::Format_ARGB32_Premultiplied);
    if (shape.isNull())
        return std::nullopt;
    shape.fill(Qt::transparent);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform * QTransform::fromTranslate(0, 1.2 * unit));
        painter.fillPath(outline, Qt::black);
    }
    std::vector<float> alpha(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (int y = 0; y < n; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shape.constScanLine(y));
        for (int x = 0; x < n; ++x)
            alpha[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] =
                static_cast<float>(qAlpha(row[x]));
    }
    blurAlpha(alpha, n, 2.4 * unit / 2.0);

    QImage image(n, n, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    for (int y = 0; y < n; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < n; ++x) {
            const float a = alpha[static_cast<size_t>(y) * static_cast<size_t>(n) + static_cast<size_t>(x)] * 0.38f;
            row[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(a)), 0, 255));
        }
    }

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    painter.fillPath(outline, Qt::white);
    QPen pen(QColor::fromRgbF(0.05f, 0.05f, 0.05f, 0.95f));
    pen.setWidthF(1.5);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(outline, pen);
    painter.end();
    return image;
}

void draw(QPainter& painter, QSizeF frame, const std::vector<RecorderCursorSample>& samples, double t,
          const RecorderCursorSettings& settings)
{
    if (frame.isEmpty())
        return;
    const std::optional<QPointF> p = RecorderCursorPath::smoothed(samples, t, settings.smoothing);
    if (!p)
        return;
    const double width = frame.width();
    const double scale = settings.clickBounce ? RecorderCursorPath::bounceScale(samples, t) : 1.0;

    double angle = 0.0;
    if (settings.sway && std::isfinite(settings.swayStrength) && settings.swayStrength > 0.0) {
        const double k = std::max(settings.smoothing, 0.5);
        const auto before = RecorderCursorPath::smoothed(samples, std::max(t - 0.06, 0.0), k);
        const auto after = RecorderCursorPath::smoothed(samples, t + 0.06, k);
        if (before && after) {
            // Pixels a second across a frame 1920 wide, whatever its size.
            const double vx = (after->x() - before->x()) * 1920.0 / 0.12;
            if (std::fabs(vx) > 20.0)
                angle = std::min(settings.swayStrength, 1.0) * -0.35 * std::clamp(vx / 1400.0, -1.0, 1.0);
        }
    }

    const double height = std::max(width / 1920.0 * 26.0 * settings.size, 10.0);
    const std::optional<QImage> image = arrow(height, scale, angle);
    if (!image)
        return;

    // Video points run up from the bottom edge; image rows run down.
    const QPointF tip(width * p->x(), frame.height() * (1.0 - p->y()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(tip - QPointF(image->width() / 2.0, image->height() / 2.0), *image);
    painter.restore();
}

QImage composite(QImage frame, const std::vector<RecorderCursorSample>& samples, double t,
                 const RecorderCursorSettings& settings)
{
    if (frame.isNull() || !RecorderCursorPath::smoothed(samples, t, settings.smoothing))
        return frame;
    QImage out = std::move(frame);
    if (out.format() == QImage::Format_Indexed8 || out.format() == QImage::Format_Mono ||
        out.format() == QImage::Format_MonoLSB)
        out = out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    draw(painter, QSizeF(out.size()), samples, t, settings);
    painter.end();
    return out;
}

} // namespace pierlane::RecorderDrawnCursor
