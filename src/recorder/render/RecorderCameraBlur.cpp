#include "recorder/render/RecorderCameraBlur.h"

#include "recorder/render/RecorderPixelSpace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace pierlane {

namespace {

// Rounds of blending that leave taps at most 1.5 pixels apart over a
// spread of `pixels`, at most 64 taps.
int roundsFor(double pixels)
{
    return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(pixels, 1.0) / 1.5))), 1, 6);
}

// Each pixel of `out` where both taps fall inside `in` becomes the mean of
// `in` moved by +move and by -move, per 8-bit channel (premultiplied
// channels stay at most their alpha). The strip a move leaves bare keeps
// `out`'s old pixels; callers keep it in a margin they cut off. Whole rows
// of 32-bit pixels in one plain loop, which the compiler vectorises. False,
// and `out` untouched, for a move that leaves no pixel both taps.
bool meanOfMoved(const QImage& in, QImage& out, QPoint move, bool roundUp)
{
    const int w = in.width();
    const int h = in.height();
    const int mx = std::abs(move.x());
    const int my = std::abs(move.y());
    if (2 * mx >= w || 2 * my >= h)
        return false;
    const int sx = move.x();
    const int sy = move.y();
    for (int y = my; y < h - my; ++y) {
        const auto* ahead = reinterpret_cast<const quint32*>(in.constScanLine(y - sy));
        const auto* behind = reinterpret_cast<const quint32*>(in.constScanLine(y + sy));
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        if (roundUp) {
            for (int x = mx; x < w - mx; ++x) {
                const quint32 a = ahead[x - sx];
                const quint32 b = behind[x + sx];
                row[x] = (a | b) - (((a ^ b) & 0xfefefefeu) >> 1);
            }
        } else {
            for (int x = mx; x < w - mx; ++x) {
                const quint32 a = ahead[x - sx];
                const quint32 b = behind[x + sx];
                row[x] = (a & b) + (((a ^ b) & 0xfefefefeu) >> 1);
            }
        }
    }
    return true;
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

bool RecorderCameraBlur::isNone() const
{
    return !(motionRadius > 0) && !(zoomAmount > 0);
}

QSize RecorderCameraBlur::workingSize(QSize size) const
{
    // Streaks from the centre and a smear of several pixels hide detail
    // anyway: such blurs run on a picture of half the size, a quarter of the
    // work and memory, and are stretched back when drawn.
    const bool halve = !isNone() && size.width() >= 64 && size.height() >= 64 && (zoomAmount > 0 || motionRadius >= 4);
    return halve ? size / 2 : size;
}

QImage RecorderCameraBlur::apply(const QImage& image) const
{
    if (isNone() || image.isNull())
        return image;
    const QSize working = workingSize(image.size());
    if (working == image.size())
        return applyAtScale(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), 1.0);
    const QImage small = image.scaled(working, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage blurred = applyAtScale(small, static_cast<double>(working.width()) / image.width());
    QImage out(image.size(), QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return image;
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(out.size())), blurred);
    painter.end();
    return out;
}

QImage RecorderCameraBlur::applyAtScale(QImage work, double scale) const
{
    if (isNone() || work.isNull())
        return work;
    if (work.format() != QImage::Format_ARGB32_Premultiplied)
        work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // No second reference to `work` is kept: the rounds paint on it, and a
    // shared picture would be copied whole by the first painter.

    // Each round blends the picture half and half with a copy of itself
    // moved (or enlarged) by half the previous round's amount, so k rounds
    // give 2^k evenly spaced taps for the cost of k blends. Every copy
    // covers the whole picture (enlarged, or moved over repeated edge
    // pixels), so the edges do not darken.
    if (zoomAmount > 0) {
        const QRectF area(QPointF(0, 0), QSizeF(work.size()));
        const double halfDiagonal = std::hypot(area.width(), area.height()) / 2.0;
        const double amountHere = zoomAmount * scale;
        double amount = std::log1p(amountHere / halfDiagonal); // the widest tap's log scale
        QImage before(work.size(), work.format());
        if (before.isNull())
            return work;
        for (int round = 0; round < roundsFor(amountHere); ++round) {
            amount /= 2;
            const double s = std::exp(amount);
            std::swap(before, work);
            QPainter painter(&work);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(0, 0, before);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setOpacity(0.5);
            const QSizeF size(area.width() * s, area.height() * s);
            painter.drawImage(QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size), before);
        }
    }
    if (motionRadius > 0) {
        const double radius = motionRadius * scale;
        const QPointF direction = RecorderPixelSpace::imageDirection(motionAngle);
        // The copies are moved over a margin of repeated edge pixels, wider
        // than all the rounds' whole-pixel moves together.
        const int margin = static_cast<int>(std::ceil(radius)) + 8;
        const int w = work.width();
        const int h = work.height();
        QImage padded(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        QImage other(padded.size(), padded.format());
        if (padded.isNull() || other.isNull())
            return work;
        for (int y = 0; y < padded.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(work.constScanLine(std::clamp(y - margin, 0, h - 1)));
            auto* out = reinterpret_cast<QRgb*>(padded.scanLine(y));
            std::fill(out, out + margin, in[0]);
            std::copy(in, in + w, out + margin);
            std::fill(out + margin + w, out + padded.width(), in[w - 1]);
        }
        // The bare strips of the first rounds start as the padded picture,
        // so nothing uninitialised is ever read.
        std::memcpy(other.bits(), padded.constBits(), static_cast<size_t>(padded.sizeInBytes()));
        // Taps at ±s/2 for s = R, R/2, R/4 ... spread over ±R, each moved by
        // whole pixels (a plain mean of two pixels, where a fraction would
        // resample the picture); the rounds end where the move would be
        // under a pixel. The two pictures take turns, so that no round
        // copies one.
        double span = 2 * radius;
        for (int round = 0; round < roundsFor(2 * radius); ++round) {
            span /= 2;
            const QPointF half = direction * (span / 2);
            const QPoint move(static_cast<int>(std::lround(half.x())), static_cast<int>(std::lround(half.y())));
            if (move.isNull())
                break;
            // Rounding up and down by turns keeps the rounds from brightening
            // or darkening the picture.
            if (!meanOfMoved(padded, other, move, round % 2 == 1))
                break;
            std::swap(padded, other);
        }
        // The picture inside the margin, without copying it out: a view
        // that keeps the padded picture alive and reads through its rows.
        auto* kept = new QImage(std::move(padded));
        const uchar* first = kept->constBits() + static_cast<qsizetype>(margin) * kept->bytesPerLine() +
                             static_cast<qsizetype>(margin) * 4;
        return QImage(first, w, h, kept->bytesPerLine(), kept->format(),
                      [](void* image) { delete static_cast<QImage*>(image); }, kept);
    }
    return work;
}

} // namespace pierlane
