#include "widgets/WidgetWashLayer.h"

#include "widgets/kit/WidgetBackingSurface.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Each channel of `pixel` times `amount` / 255, rounded the way the raster
// engine's blends round (two channels at a time in each half of 64 bits).
inline quint32 scaled(quint32 pixel, quint32 amount)
{
    quint64 t = ((quint64(pixel) | (quint64(pixel) << 24)) & 0x00ff00ff00ff00ffULL) * amount;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// The tinted pixel over what the picture holds: premultiplied source over.
inline quint32 over(quint32 source, quint32 below)
{
    if (source == 0)
        return below;
    return source + scaled(below, 255 - (source >> 24));
}

// Device rows per band when a picture is drawn in bands: the raster engine
// hands a fill of 96 rows or more to its helper threads and waits for them.
constexpr int bandRows = 64;

} // namespace

void WidgetWashLayer::drawCoverage(const Key& key)
{
    QImage white(key.pixels, QImage::Format_ARGB32_Premultiplied);
    white.setDevicePixelRatio(key.ratio);
    white.fill(Qt::transparent);
    // The same clip and the same fill as the tint's own drawing, in white:
    // each channel of a pixel is then the coverage the tint gets there.
    QPainter painter(&white);
    painter.setRenderHints(QPainter::RenderHints(key.hints));
    painter.setTransform(QTransform(key.m11, 0, 0, key.m22, key.dx, key.dy));
    const QRectF bounds(key.left, key.top, key.width, key.height);
    painter.setClipPath(WidgetBackingSurface::shape(bounds, key.radius));
    painter.setClipRect(bounds, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    const QRectF fill(key.fillLeft, key.fillTop, key.fillWidth, key.fillHeight);
    if (key.regional)
        painter.fillRect(fill, QBrush(Qt::white));
    else
        painter.fillRect(fill, QColor(Qt::white));
    painter.end();
    m_coverage = white.convertToFormat(QImage::Format_Alpha8);
    // Where each row is covered, and its run of whole coverage: a rounded
    // rectangle's row is partly covered at its ends and whole between.
    m_rows.assign(size_t(m_coverage.height()), Row{});
    for (int y = 0; y < m_coverage.height(); ++y) {
        const uchar* coverage = m_coverage.constScanLine(y);
        const int width = m_coverage.width();
        Row& row = m_rows[size_t(y)];
        int begin = 0;
        while (begin < width && coverage[begin] == 0)
            ++begin;
        int end = width;
        while (end > begin && coverage[end - 1] == 0)
            --end;
        int wholeBegin = begin;
        while (wholeBegin < end && coverage[wholeBegin] != 255)
            ++wholeBegin;
        int wholeEnd = wholeBegin;
        while (wholeEnd < end && coverage[wholeEnd] == 255)
            ++wholeEnd;
        row = Row{begin, wholeBegin, wholeEnd, end};
    }
    ++m_coverageRenders;
}

bool WidgetWashLayer::paint(QPainter& painter, const QRectF& bounds, double radius, const WidgetAmbientTint& tint,
                            bool clear)
{
    QPaintDevice* device = painter.device();
    if (!m_keeping || !device || device->devType() != QInternal::Image || painter.hasClipping()
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QImage& picture = *static_cast<QImage*>(device);
    // Written to in place: a picture shared with another image would be
    // copied away from under the painter.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied || !picture.isDetached())
        return false;
    const QTransform transform = painter.transform();
    if (transform.type() > QTransform::TxScale)
        return false;

    QRectF fill = bounds;
    if (tint.region) {
        fill = QRectF(bounds.topLeft() - tint.region->origin, tint.region->dockSize);
        // The canvas is drawn unclipped: its own edge must lie outside the
        // picture, or the edge's coverage would count twice.
        if (!painter.deviceTransform().mapRect(fill).contains(QRectF(picture.rect())))
            return false;
    }

    Key key;
    key.pixels = picture.size();
    key.ratio = picture.devicePixelRatio();
    key.m11 = transform.m11();
    key.m22 = transform.m22();
    key.dx = transform.dx();
    key.dy = transform.dy();
    key.left = bounds.left();
    key.top = bounds.top();
    key.width = bounds.width();
    key.height = bounds.height();
    key.radius = radius;
    key.fillLeft = fill.left();
    key.fillTop = fill.top();
    key.fillWidth = fill.width();
    key.fillHeight = fill.height();
    key.regional = tint.region.has_value();
    key.hints = int(painter.renderHints());
    if (!m_key || !(*m_key == key)) {
        drawCoverage(key);
        m_key = key;
    }

    const int width = picture.width();
    const int height = picture.height();
    uchar* const pixels = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    if (!tint.region) {
        const double opacity = WidgetAmbientWash::flatOpacity(tint);
        if (!(opacity > 0))
            return true; // nothing drawn, as through the clip
        const double painted = painter.opacity() * opacity;
        if (m_flatOpacity != painted || m_flatColor != tint.color) {
            // One pixel filled as the clipped fill fills: the colour at the
            // painter's opacity, premultiplied and rounded by the engine.
            if (m_onePixel.isNull())
                m_onePixel = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
            m_onePixel.fill(Qt::transparent);
            {
                QPainter pixel(&m_onePixel);
                pixel.setOpacity(painted);
                pixel.fillRect(QRectF(0, 0, 1, 1), tint.color);
            }
            const quint32 colour = *reinterpret_cast<const quint32*>(m_onePixel.constScanLine(0));
            for (quint32 amount = 0; amount < 256; ++amount)
                m_flatPixels[amount] = scaled(colour, amount);
            m_flatColor = tint.color;
            m_flatOpacity = painted;
        }
        const quint32 whole = m_flatPixels[255];
        for (int y = 0; y < height; ++y) {
            const uchar* coverage = m_coverage.constScanLine(y);
            auto* target = reinterpret_cast<quint32*>(pixels + y * stride);
            const Row& row = m_rows[size_t(y)];
            const auto partly = [&](int from, int to) {
                for (int x = from; x < to; ++x) {
                    const uchar amount = coverage[x];
                    if (amount != 0)
                        target[x] = clear ? m_flatPixels[amount] : over(m_flatPixels[amount], target[x]);
                }
            };
            partly(row.begin, row.wholeBegin);
            if (clear) {
                std::fill(target + row.wholeBegin, target + row.wholeEnd, whole);
            } else {
                for (int x = row.wholeBegin; x < row.wholeEnd; ++x)
                    target[x] = over(whole, target[x]);
            }
            partly(row.wholeEnd, row.end);
        }
        return true;
    }

    // The regional canvas over the whole picture, then kept in by the
    // coverage. The canvas is not kept: a steady tint is not drawn again.
    QImage canvasPixels(picture.size(), QImage::Format_ARGB32_Premultiplied);
    canvasPixels.setDevicePixelRatio(picture.devicePixelRatio());
    canvasPixels.fill(Qt::transparent);
    {
        QPainter layer(&canvasPixels);
        layer.setRenderHints(painter.renderHints());
        layer.setOpacity(painter.opacity());
        const AlbumAmbientCanvas canvas = WidgetAmbientWash::canvas(tint, *tint.region);
        const qreal ratio = picture.devicePixelRatio();
        const int step = int(ratio);
        if (step >= 1 && step == ratio && height >= 96) {
            // In bands of whole points, so that each stays on this thread.
            const int points = std::max(1, bandRows / step);
            const int totalPoints = (height + step - 1) / step;
            for (int top = 0; top < totalPoints; top += points) {
                layer.setClipRect(QRect(0, top, (width + step - 1) / step, points));
                layer.setTransform(transform);
                canvas.draw(layer, fill);
                layer.resetTransform();
            }
        } else {
            layer.setTransform(transform);
            canvas.draw(layer, fill);
        }
    }
    for (int y = 0; y < height; ++y) {
        const uchar* coverage = m_coverage.constScanLine(y);
        const auto* source = reinterpret_cast<const quint32*>(canvasPixels.constScanLine(y));
        auto* target = reinterpret_cast<quint32*>(pixels + y * stride);
        const Row& row = m_rows[size_t(y)];
        const auto partly = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const quint32 amount = coverage[x];
                if (amount == 0)
                    continue;
                const quint32 kept = scaled(source[x], amount);
                target[x] = clear ? kept : over(kept, target[x]);
            }
        };
        partly(row.begin, row.wholeBegin);
        if (clear) {
            std::copy(source + row.wholeBegin, source + row.wholeEnd, target + row.wholeBegin);
        } else {
            for (int x = row.wholeBegin; x < row.wholeEnd; ++x)
                target[x] = over(source[x], target[x]);
        }
        partly(row.wholeEnd, row.end);
    }
    return true;
}

} // namespace pierlane
