#include "recorder/render/RecorderCameraBlur.h"

#include "recorder/render/RecorderPixelSpace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Rounds of blending that leave taps at most 1.5 pixels apart over a
// spread of `pixels`, at most 64 taps.
int roundsFor(double pixels)
{
    return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(pixels, 1.0) / 1.5))), 1, 6);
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

    // Each round blends the picture half and half with a copy of itself
    // moved (or enlarged) by half the previous round's amount, so k rounds
    // give 2^k evenly spaced taps for the cost of k blends. Every copy
    // covers the whole picture (enlarged, or moved over repeated edge
    // pixels), so the edges do not darken.
    if (zoomAmount > 0) {
        // Streaks from the centre hide detail anyway: the rounds run on a
        // picture of half the size, each a resampling of the whole of it.
        const bool halve = source.width() >= 64 && source.height() >= 64;
        QImage work = halve ? source.scaled(source.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                            : source;
        const QRectF workArea(QPointF(0, 0), QSizeF(work.size()));
        const double halfDiagonal = std::hypot(workArea.width(), workArea.height()) / 2.0;
        const double amountHere = halve ? zoomAmount / 2 : zoomAmount;
        double amount = std::log1p(amountHere / halfDiagonal); // the widest tap's log scale
        for (int round = 0; round < roundsFor(amountHere); ++round) {
            amount /= 2;
            const double s = std::exp(amount);
            const QImage before = work;
            QPainter painter(&work);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setOpacity(0.5);
            const QSizeF size(workArea.width() * s, workArea.height() * s);
            painter.drawImage(QRectF(workArea.center() - QPointF(size.width() / 2, size.height() / 2), size), before);
        }
        if (halve) {
            QPainter painter(&source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(area, work);
        } else {
            source = work;
        }
    }
    if (motionRadius > 0) {
        const QPointF direction = RecorderPixelSpace::imageDirection(motionAngle);
        // The copies are moved over a margin of repeated edge pixels, wider than
        // all the rounds' whole-pixel moves together.
        const int margin = static_cast<int>(std::ceil(motionRadius)) + 8;
        const int w = source.width();
        const int h = source.height();
        QImage padded(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        if (padded.isNull())
            return source;
        for (int y = 0; y < padded.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(std::clamp(y - margin, 0, h - 1)));
            auto* out = reinterpret_cast<QRgb*>(padded.scanLine(y));
            std::fill(out, out + margin, in[0]);
            std::copy(in, in + w, out + margin);
            std::fill(out + margin + w, out + padded.width(), in[w - 1]);
        }
        // Taps at ±s/2 for s = R, R/2, R/4 ... spread over ±R, each moved by
        // whole pixels (a plain blend, where a fraction would resample the
        // picture); the rounds end where the move would be under a pixel.
        // Two pictures take turns, so that no round copies one.
        QImage other(padded.size(), padded.format());
        if (other.isNull())
            return source;
        double span = 2 * motionRadius;
        for (int round = 0; round < roundsFor(2 * motionRadius); ++round) {
            span /= 2;
            const QPointF half = direction * (span / 2);
            const QPoint move(static_cast<int>(std::lround(half.x())), static_cast<int>(std::lround(half.y())));
            if (move.isNull())
                break;
            // The strip a move leaves bare keeps the other picture's old
            // pixels; all moves together stay within the margin, which is
            // cut off at the end.
            QPainter painter(&other);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(-move, padded);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setOpacity(0.5);
            painter.drawImage(move, padded);
            painter.end();
            std::swap(padded, other);
        }
        source = padded.copy(margin, margin, w, h);
    }
    return source;
}

} // namespace pierlane
