#include "recorder/render/RecorderCameraBlur.h"

#include "recorder/render/RecorderPixelSpace.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace pierlane {

namespace {

// Rounds of blending that leave taps at most 1.5 pixels apart over a
// spread of `pixels`, at most 64 taps.
int roundsFor(double pixels)
{
    return std::clamp(static_cast<int>(std::ceil(std::log2(std::max(pixels, 1.0) / 1.5))), 1, 6);
}

// `out` (the size of `in`) becomes the mean of `in` over ±radius pixels
// along `direction` (a unit step in image rows) through each pixel: taps
// one pixel apart along the direction's major axis, on the digital line of
// its slope through the pixel, the two outermost weighted by the radius's
// fraction, so that the smear grows smoothly with the radius. Running sums
// along each line visit every pixel once whatever the radius. Near the
// edges of `in` the segment is cut short: callers keep a margin wider than
// the radius and cut it off.
void boxAlong(const QImage& in, QImage& out, QPointF direction, double radius)
{
    const bool alongRows = std::fabs(direction.x()) >= std::fabs(direction.y());
    const double slope = alongRows ? direction.y() / direction.x() : direction.x() / direction.y();
    const int major = alongRows ? in.width() : in.height();
    const int minor = alongRows ? in.height() : in.width();
    // The reach in steps of the major axis: a diagonal smear takes fewer.
    const double reach = radius * std::max(std::fabs(direction.x()), std::fabs(direction.y()));
    const int n = static_cast<int>(std::floor(reach));
    const quint64 end = static_cast<quint64>(std::lround((reach - n) * 256));
    // Sums in 256ths: full taps weigh 256, the outermost two `end`; the mean
    // is a multiply by the reciprocal of the total weight.
    const quint64 total = 256 * static_cast<quint64>(2 * n + 1) + 2 * end;
    const quint64 reciprocal = ((quint64(1) << 40) + total / 2) / total;
    std::vector<int> offset(static_cast<size_t>(major));
    for (int i = 0; i < major; ++i)
        offset[static_cast<size_t>(i)] = static_cast<int>(std::lround(slope * i));
    const auto [low, high] = std::minmax_element(offset.begin(), offset.end());
    // Steps in 32-bit pixels along the major and the minor axis.
    const qsizetype row = in.bytesPerLine() / 4;
    const qsizetype majorStep = alongRows ? 1 : row;
    const qsizetype minorStep = alongRows ? row : 1;
    const quint32* source = reinterpret_cast<const quint32*>(in.constBits());
    quint32* target = reinterpret_cast<quint32*>(out.bits());
    // The line's pixels with n + 1 empty ones either side, so that the sums
    // need no test at the ends.
    std::vector<quint32> line(static_cast<size_t>(major + 2 * n + 2), 0u);
    quint32* values = line.data() + n + 1;
    const bool rising = offset.back() >= offset.front();
    for (int c = -*high; c < minor - *low; ++c) {
        // The line's stretch inside the picture: one run, as the offsets
        // only grow or only shrink.
        int first = 0;
        int last = major - 1;
        if (rising) {
            first = static_cast<int>(std::lower_bound(offset.begin(), offset.end(), -c) - offset.begin());
            last = static_cast<int>(std::lower_bound(offset.begin(), offset.end(), minor - c) - offset.begin()) - 1;
        } else {
            first = static_cast<int>(std::lower_bound(offset.begin(), offset.end(), minor - c - 1,
                                                      std::greater<int>()) - offset.begin());
            last = static_cast<int>(std::lower_bound(offset.begin(), offset.end(), -c - 1, std::greater<int>()) -
                                    offset.begin()) - 1;
        }
        if (first > last)
            continue;
        for (int k = first - n - 1; k < first; ++k)
            values[k] = 0;
        for (int k = first; k <= last; ++k)
            values[k] = source[k * majorStep + (c + offset[static_cast<size_t>(k)]) * minorStep];
        for (int k = last + 1; k <= last + n + 1; ++k)
            values[k] = 0;
        quint32 sum[4] = {};
        for (int k = first - n; k <= first + n; ++k)
            for (int b = 0; b < 4; ++b)
                sum[b] += (values[k] >> (8 * b)) & 0xffu;
        for (int i = first; i <= last; ++i) {
            const quint32 before = values[i - n - 1];
            const quint32 after = values[i + n + 1];
            const quint32 leaving = values[i - n];
            quint32 mean = 0;
            for (int b = 0; b < 4; ++b) {
                const quint32 a = (after >> (8 * b)) & 0xffu;
                const quint64 weighted = 256 * quint64(sum[b]) + end * (((before >> (8 * b)) & 0xffu) + a);
                mean |= static_cast<quint32>(std::min<quint64>((weighted * reciprocal + (quint64(1) << 39)) >> 40, 255))
                        << (8 * b);
                sum[b] = sum[b] + a - ((leaving >> (8 * b)) & 0xffu);
            }
            target[i * majorStep + (c + offset[static_cast<size_t>(i)]) * minorStep] = mean;
        }
    }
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
        // The smear runs over a margin of repeated edge pixels, wider than
        // its reach.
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
        // One pass of running sums: a box of ±R along the pan, its taps a
        // pixel apart, so a thin line is spread evenly and never into a
        // comb of copies.
        boxAlong(padded, other, direction, radius);
        std::swap(padded, other);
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
