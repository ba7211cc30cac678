#include "widgets/WidgetWashLayer.h"

#include "widgets/kit/WidgetBackingSurface.h"

#include <QBrush>
#include <QPaintDevice>
#include <QPainterPath>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstring>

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

void WidgetWashLayer::fillCanvas(QPainter& painter, QImage& picture, const QTransform& transform,
                                 const AlbumAmbientCanvas& glow, const QRectF& fill)
{
    const int width = picture.width();
    const int height = picture.height();
    const qreal ratio = picture.devicePixelRatio();
    const int step = int(ratio);
    painter.save();
    // At whole opacity the glow is written over what the picture holds: the
    // pixels it gives over a clear picture, without clearing it first.
    if (painter.opacity() * glow.layerOpacity() == 1)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (step < 1 || step != ratio) {
        painter.setTransform(transform);
        glow.draw(painter, fill);
        painter.restore();
        return;
    }
    // A radial glow is the same at the same distance from its centre. Where
    // the centre lies on the boundary of two device rows or in the middle of
    // one (the dock's glow is centred on the strip's height, and so on each
    // widget's), the rows below it are those above it mirrored: they are
    // copied rather than filled again.
    int mirror = 0; // the centre's device row, doubled; 0: none
    if (glow.source) {
        const double centre = (transform.m22() * (fill.top() + glow.source->y() * fill.height()) + transform.dy()) * ratio;
        const double twice = 2 * centre;
        if (twice == std::floor(twice) && twice >= 2 && twice <= 2.0 * height)
            mirror = int(twice);
    }
    // Rows [0, upper) and [lower, height) are filled; each row r between is
    // row mirror - 1 - r.
    const int upper = mirror ? (mirror + 1) / 2 : height;
    const int lower = mirror ? std::min(mirror, height) : height;
    const QTransform device = QTransform::fromScale(1 / ratio, 1 / ratio);
    const auto fillRows = [&](int from, int to) {
        if (to <= from)
            return;
        if (to - from < 96) {
            // Fewer rows than the engine hands to its helper threads.
            painter.setTransform(device);
            painter.setClipRect(QRect(0, from, width, to - from));
            painter.setTransform(transform);
            glow.draw(painter, fill);
            return;
        }
        // In bands, so that each stays on this thread.
        for (int top = from; top < to; top += bandRows) {
            painter.setTransform(device);
            painter.setClipRect(QRect(0, top, width, std::min(bandRows, to - top)));
            painter.setTransform(transform);
            glow.draw(painter, fill);
        }
    };
    fillRows(0, upper);
    if (lower < height)
        fillRows(lower, height);
    painter.restore();
    uchar* const pixels = picture.bits();
    const qsizetype stride = picture.bytesPerLine();
    for (int row = upper; row < lower; ++row)
        std::memcpy(pixels + row * stride, pixels + (mirror - 1 - row) * stride, size_t(width) * 4);
}

bool WidgetWashLayer::paint(QPainter& painter, const QRectF& bounds, double radius, const WidgetAmbientTint& tint,
                            Beneath beneath)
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
    const bool clear = beneath != Beneath::drawn;
    const bool unset = beneath == Beneath::unset;
    if (!tint.region) {
        const double opacity = WidgetAmbientWash::flatOpacity(tint);
        if (!(opacity > 0)) {
            // Nothing drawn, as through the clip.
            if (unset)
                picture.fill(Qt::transparent);
            return true;
        }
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
                if (unset) {
                    // The pixels of no coverage too (m_flatPixels[0] is clear).
                    for (int x = from; x < to; ++x)
                        target[x] = m_flatPixels[coverage[x]];
                    return;
                }
                for (int x = from; x < to; ++x) {
                    const uchar amount = coverage[x];
                    if (amount != 0)
                        target[x] = clear ? m_flatPixels[amount] : over(m_flatPixels[amount], target[x]);
                }
            };
            if (unset)
                std::fill(target, target + row.begin, 0u);
            partly(row.begin, row.wholeBegin);
            if (clear) {
                std::fill(target + row.wholeBegin, target + row.wholeEnd, whole);
            } else {
                for (int x = row.wholeBegin; x < row.wholeEnd; ++x)
                    target[x] = over(whole, target[x]);
            }
            partly(row.wholeEnd, row.end);
            if (unset)
                std::fill(target + row.end, target + width, 0u);
        }
        return true;
    }

    const AlbumAmbientCanvas glow = WidgetAmbientWash::canvas(tint, *tint.region);
    if (!glow.paint) {
        if (unset)
            picture.fill(Qt::transparent);
        return true; // nothing drawn, as through the clip
    }
    const bool wholeOpacity = painter.opacity() * glow.layerOpacity() == 1;
    if (clear) {
        // Nothing lies beneath: the canvas is filled straight into the
        // picture, over its whole, and then kept in by the coverage.
        if (unset && !wholeOpacity)
            picture.fill(Qt::transparent);
        fillCanvas(painter, picture, transform, glow, fill);
        for (int y = 0; y < height; ++y) {
            const uchar* coverage = m_coverage.constScanLine(y);
            auto* target = reinterpret_cast<quint32*>(pixels + y * stride);
            const Row& row = m_rows[size_t(y)];
            const auto partly = [&](int from, int to) {
                for (int x = from; x < to; ++x)
                    target[x] = scaled(target[x], coverage[x]);
            };
            std::fill(target, target + row.begin, 0u);
            partly(row.begin, row.wholeBegin);
            partly(row.wholeEnd, row.end);
            std::fill(target + row.end, target + width, 0u);
        }
        return true;
    }

    // Over what the picture holds: the canvas over the whole picture in a
    // picture of its own, then kept in by the coverage. The canvas is not
    // kept: a steady tint is not drawn again.
    if (m_canvas.size() != picture.size() || m_canvas.devicePixelRatio() != picture.devicePixelRatio()) {
        m_canvas = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        m_canvas.setDevicePixelRatio(picture.devicePixelRatio());
    }
    if (!wholeOpacity)
        m_canvas.fill(Qt::transparent);
    {
        QPainter layer(&m_canvas);
        layer.setRenderHints(painter.renderHints());
        layer.setOpacity(painter.opacity());
        fillCanvas(layer, m_canvas, transform, glow, fill);
    }
    for (int y = 0; y < height; ++y) {
        const uchar* coverage = m_coverage.constScanLine(y);
        const auto* source = reinterpret_cast<const quint32*>(m_canvas.constScanLine(y));
        auto* target = reinterpret_cast<quint32*>(pixels + y * stride);
        const Row& row = m_rows[size_t(y)];
        const auto partly = [&](int from, int to) {
            for (int x = from; x < to; ++x) {
                const quint32 amount = coverage[x];
                if (amount != 0)
                    target[x] = over(scaled(source[x], amount), target[x]);
            }
        };
        partly(row.begin, row.wholeBegin);
        for (int x = row.wholeBegin; x < row.wholeEnd; ++x)
            target[x] = over(source[x], target[x]);
        partly(row.wholeEnd, row.end);
    }
    return true;
}

} // namespace pierlane
