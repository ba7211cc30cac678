#include "recorder/render/RecorderCameraBlur.h"

#include "recorder/render/RecorderPixelSpace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

int copiesFor(double pixels)
{
    return std::clamp(static_cast<int>(std::ceil(pixels)) + 1, 2, 12);
}

} // namespace

RecorderCameraBlur RecorderCameraBlur::at(double time, const RecordingMotionTrack& track, QSizeF frame)
{
    const double w = frame.width();
    const double h = frame.height();
    const double t0 = std::max(time - 1.0 / 30.0, 0.0);
    const double dt = time - t0;
    if (!std::isfinite(dt) || !(dt > 0.001) || !(w > 0) || !(h > 0))
        return {};
    const RecordingMotionSample a = track.value(t0);
    const RecordingMotionSample b = track.value(time);
    const double z = std::clamp((a.zoom + b.zoom) / 2.0, 1.0, 2.0);
    const double dx = (b.x - a.x) * w * z;
    const double dy = (b.y - a.y) * h * z;
    const double cap = std::min(w, h) * 0.025;

    RecorderCameraBlur blur;
    const double motion = std::min(std::hypot(dx, dy) / dt / 120.0, cap);
    if (std::isfinite(motion) && motion >= 1.2) {
        blur.motionRadius = motion;
        blur.motionAngle = std::atan2(dy, dx);
    }
    const double zoom = std::min(
        std::hypot(w, h) * std::fabs(std::log(std::max(b.zoom, 1.0) / std::max(a.zoom, 1.0))) / dt * 0.5 / 60.0, cap);
    if (std::isfinite(zoom) && zoom >= 1)
        blur.zoomAmount = zoom;
    return blur;
}

QImage RecorderCameraBlur::apply(const QImage& image) const
{
    if (!(motionRadius > 0) && !(zoomAmount > 0))
        return image;
    if (image.isNull())
        return image;
    QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRectF area(QPointF(0, 0), QSizeF(source.size()));

    // Each copy drawn at 1/(k+1) over the mean of the k before it keeps a
    // running mean. Every copy covers the whole picture (enlarged, or moved
    // over edge pixels it repeats), so the edges do not darken.
    if (zoomAmount > 0) {
        const QImage sharp = source;
        const double halfDiagonal = std::hypot(area.width(), area.height()) / 2.0;
        const int copies = copiesFor(zoomAmount);
        QPainter painter(&source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int k = 1; k < copies; ++k) {
            const double s = 1.0 + zoomAmount / halfDiagonal * k / (copies - 1);
            const QSizeF size(area.width() * s, area.height() * s);
            painter.setOpacity(1.0 / (k + 1));
            painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), sharp);
        }
    }
    if (motionRadius > 0) {
        const QImage sharp = source;
        const QPointF step = RecorderPixelSpace::imageDirection(motionAngle);
        const int copies = copiesFor(2 * motionRadius);
        // The copies are moved over a margin of repeated edge pixels.
        const int margin = static_cast<int>(std::ceil(motionRadius)) + 1;
        QImage padded(source.width() + 2 * margin, source.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        if (padded.isNull())
            return source;
        const int w = source.width();
        const int h = source.height();
        for (int y = 0; y < padded.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(sharp.constScanLine(std::clamp(y - margin, 0, h - 1)));
            auto* out = reinterpret_cast<QRgb*>(padded.scanLine(y));
            std::fill(out, out + margin, in[0]);
            std::copy(in, in + w, out + margin);
            std::fill(out + margin + w, out + padded.width(), in[w - 1]);
        }
        QPainter painter(&source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        for (int k = 0; k < copies; ++k) {
            const double along = -motionRadius + 2.0 * motionRadius * k / (copies - 1);
            painter.setOpacity(1.0 / (k + 1));
            painter.drawImage(QPointF(-margin, -margin) + step * along, padded);
        }
    }
    return source;
}

} // namespace pierlane
