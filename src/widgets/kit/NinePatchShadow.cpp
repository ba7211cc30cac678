#include "widgets/kit/NinePatchShadow.h"

#include "widgets/kit/PainterPixelRatio.h"
#include "widgets/kit/WidgetBackingSurface.h"

#include <QCache>
#include <QHashFunctions>
#include <QList>
#include <QPainter>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRegion>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pierlane {

namespace {

// How far a continuous corner of radius r reaches along each edge (the
// backing surface's shape bends in 1.28 r from the corner).
constexpr double shadowCornerReach = 1.28;
// Kept pictures, by their bytes: a few dozen shadows at pixel ratio 2.
constexpr qsizetype shadowCacheBytes = 8 * 1024 * 1024;
// Shadows laid out at their painted size: the frames of a full dock.
constexpr qsizetype laidOutCacheBytes = 8 * 1024 * 1024;
// Rows copied at once: Qt hands a fill of 96 spans or more to its painting
// threads, and a clipped copy makes a span for each clip rectangle a row
// crosses.
constexpr int laidOutBandRows = 16;

// A picture's key: the style, the ratio, and on each axis where the shape
// starts within its first pixel and how long the picture's shape is (the
// patch's across a stretched side).
struct ShadowPictureKey {
    double cornerRadius = 0;
    double blurRadius = 0;
    QRgb color = 0;
    qreal ratio = 1;
    double phaseX = 0;
    double width = 0;
    double phaseY = 0;
    double height = 0;
    friend bool operator==(const ShadowPictureKey&, const ShadowPictureKey&) = default;
};

size_t qHash(const ShadowPictureKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.cornerRadius, key.blurRadius, key.color, key.ratio, key.phaseX, key.width,
                      key.phaseY, key.height);
}

// A shadow laid out at its painted size: its picture's key and the whole
// shadow's length on each axis in device pixels.
struct LaidOutShadowKey {
    ShadowPictureKey picture;
    int width = 0;
    int height = 0;
    friend bool operator==(const LaidOutShadowKey&, const LaidOutShadowKey&) = default;
};

size_t qHash(const LaidOutShadowKey& key, size_t seed = 0)
{
    return qHashMulti(seed, qHash(key.picture), key.width, key.height);
}

int reachPixels(double blurRadius, qreal ratio)
{
    const double sigma = std::isfinite(blurRadius) ? std::max(blurRadius, 0.0) * ratio : 0.0;
    return sigma < 0.05 ? 0 : int(std::ceil(3 * sigma));
}

// One pass of the separable Gaussian over `source` (width x height, row
// major), along rows (`horizontal`) or columns; outside the picture is clear.
void blurPass(const std::vector<float>& source, std::vector<float>& target, int width, int height,
              const std::vector<float>& kernel, bool horizontal)
{
    const int reach = int(kernel.size() / 2);
    const int length = horizontal ? width : height;
    const int lines = horizontal ? height : width;
    const size_t step = horizontal ? 1 : size_t(width);
    const size_t lineStep = horizontal ? size_t(width) : 1;
    for (int line = 0; line < lines; ++line) {
        const float* in = source.data() + size_t(line) * lineStep;
        float* out = target.data() + size_t(line) * lineStep;
        for (int i = 0; i < length; ++i) {
            const int from = std::max(0, i - reach);
            const int to = std::min(length - 1, i + reach);
            float sum = 0;
            for (int j = from; j <= to; ++j)
                sum += in[size_t(j) * step] * kernel[size_t(j - i + reach)];
            out[size_t(i) * step] = sum;
        }
    }
}

// `mask` (its alpha, Format_Alpha8) blurred with a Gaussian of deviation
// `sigma` pixels reaching `reach` pixels, in `color`.
QImage blurMaskPicture(const QImage& mask, double sigma, int reach, const QColor& color)
{
    const int width = mask.width();
    const int height = mask.height();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    std::vector<float> coverage(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y) {
        const uchar* line = mask.constScanLine(y);
        for (int x = 0; x < width; ++x)
            coverage[size_t(y) * size_t(width) + size_t(x)] = line[x] / 255.0f;
    }
    if (reach > 0) {
        std::vector<float> kernel(size_t(2 * reach + 1));
        double total = 0;
        for (int i = -reach; i <= reach; ++i) {
            const double weight = std::exp(-(i * i) / (2 * sigma * sigma));
            kernel[size_t(i + reach)] = float(weight);
            total += weight;
        }
        for (float& weight : kernel)
            weight = float(weight / total);
        std::vector<float> across(coverage.size());
        blurPass(coverage, across, width, height, kernel, true);
        blurPass(across, coverage, width, height, kernel, false);
    }

    const double alpha = color.alphaF();
    const double red = color.redF(), green = color.greenF(), blue = color.blueF();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double a = std::clamp(double(coverage[size_t(y) * size_t(width) + size_t(x)]), 0.0, 1.0) * alpha;
            if (a <= 0)
                continue;
            line[x] = qRgba(int(std::lround(red * a * 255)), int(std::lround(green * a * 255)),
                            int(std::lround(blue * a * 255)), int(std::lround(a * 255)));
        }
    }
    return picture;
}

// The blurred, coloured shadow of a shape `shapeSize` device pixels large
// placed at `offset` in a clear picture of `pictureSize` pixels; the corner
// radius and the blur's deviation are in device pixels too.
QImage blurShadowPicture(QSize pictureSize, const QPointF& offset, const QSizeF& shapeSize, double radius,
                         double sigma, int reach, const QColor& color, qreal ratio)
{
    const int width = std::max(pictureSize.width(), 1);
    const int height = std::max(pictureSize.height(), 1);
    if (shapeSize.isEmpty()) {
        QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        return picture;
    }
    QImage mask(width, height, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(WidgetBackingSurface::shape(QRectF(offset, shapeSize), radius), Qt::black);
    }
    QImage picture = blurMaskPicture(mask, sigma, reach, color);
    picture.setDevicePixelRatio(ratio);
    return picture;
}

// The corner radius the shape really has: the backing surface's shape keeps
// it to half the shorter side.
double effectiveCornerRadius(const QSizeF& size, double cornerRadius)
{
    const double half = std::max(std::min(size.width(), size.height()) / 2, 0.0);
    return std::isfinite(cornerRadius) ? std::clamp(cornerRadius, 0.0, half) : 0.0;
}

// One axis of a shadow in device pixels. The picture starts on a whole pixel
// `reach` before the shape's first pixel and ends `reach` past its last; the
// shape keeps its place within its first pixel (`phase`).
struct ShadowAxis {
    int start = 0;         // the picture's first pixel
    int length = 0;        // the whole picture's pixels
    double phase = 0;      // where the shape starts within its first pixel
    double shape = 0;      // the shape's length
    int cap = 0;           // pixels kept as they are at each end when stretched
    bool stretched = false;
    double patchShape = 0; // the length of the shape in the picture blurred

    ShadowAxis(double from, double size, int reach, int corner, bool stretchable)
    {
        const int first = int(std::floor(from));
        start = first - reach;
        phase = from - first;
        shape = size;
        length = int(std::ceil(from + size - 1e-9)) - first + 2 * reach;
        // The middle pixel's blur reaches neither corner: each cap holds a
        // corner, the reach outside the shape and the reach inside it.
        cap = 2 * reach + corner + 2;
        stretched = stretchable && length >= 2 * cap + 1;
        // The patch drops the whole pixels between the caps but one, so its
        // shape ends as far into its last pixel as the real one.
        patchShape = stretched ? size - (length - (2 * cap + 1)) : size;
    }
    int pictureLength() const { return stretched ? 2 * cap + 1 : length; }
};

// Where one stretch of the picture goes along one axis, in device pixels.
struct ShadowSpan {
    int source = 0;
    int sourceLength = 0;
    int target = 0;
    int targetLength = 0;
};

// The spans of one axis: the two caps as they are and the middle pixel
// stretched between them, or the whole picture at its own size.
QList<ShadowSpan> shadowSpans(const ShadowAxis& axis)
{
    if (!axis.stretched)
        return {ShadowSpan{0, axis.length, axis.start, axis.length}};
    return {ShadowSpan{0, axis.cap, axis.start, axis.cap},
            ShadowSpan{axis.cap, 1, axis.start + axis.cap, axis.length - 2 * axis.cap},
            ShadowSpan{axis.cap + 1, axis.cap, axis.start + axis.length - axis.cap, axis.cap}};
}

// For each device pixel along an axis of the whole shadow, the picture's
// pixel it shows: the caps as they are, the middle pixel repeated between.
std::vector<int> sourcePixels(const ShadowAxis& axis)
{
    std::vector<int> pixels(size_t(std::max(axis.length, 0)));
    for (const ShadowSpan& span : shadowSpans(axis)) {
        for (int i = 0; i < span.targetLength; ++i) {
            const int at = span.target - axis.start + i;
            if (at >= 0 && at < axis.length)
                pixels[size_t(at)] = span.source + (span.sourceLength == span.targetLength ? i : 0);
        }
    }
    return pixels;
}

// The picture's caps and stretched middle laid out at the whole shadow's
// size, pixel by pixel (a stretch repeats a single pixel, so this is what a
// scaled blit of it would draw).
QImage laidOutShadow(const QImage& picture, const ShadowAxis& across, const ShadowAxis& down, qreal ratio)
{
    QImage whole(std::max(across.length, 1), std::max(down.length, 1), QImage::Format_ARGB32_Premultiplied);
    whole.setDevicePixelRatio(ratio);
    const std::vector<int> columns = sourcePixels(across);
    const std::vector<int> rows = sourcePixels(down);
    for (int y = 0; y < down.length; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(picture.constScanLine(std::clamp(rows[size_t(y)], 0, picture.height() - 1)));
        auto* out = reinterpret_cast<QRgb*>(whole.scanLine(y));
        for (int x = 0; x < across.length; ++x)
            out[x] = in[std::clamp(columns[size_t(x)], 0, picture.width() - 1)];
    }
    return whole;
}

} // namespace

struct NinePatchShadowCache::State {
    QCache<ShadowPictureKey, QImage> pictures{shadowCacheBytes};
    QCache<LaidOutShadowKey, QImage> laidOut{laidOutCacheBytes};
    Statistics statistics;
    bool caching = true;
};

NinePatchShadowCache::NinePatchShadowCache()
    : m_state(std::make_unique<State>())
{
}

NinePatchShadowCache::~NinePatchShadowCache() = default;

void NinePatchShadowCache::setCaching(bool on) { m_state->caching = on; }

bool NinePatchShadowCache::caching() const { return m_state->caching; }

NinePatchShadowCache::Statistics NinePatchShadowCache::statistics() const { return m_state->statistics; }

void NinePatchShadowCache::reset()
{
    m_state->pictures.clear();
    m_state->laidOut.clear();
    m_state->statistics = {};
}

QImage NinePatchShadow::blurred(const QImage& picture, double blurRadius, const QColor& color)
{
    const QImage mask = picture.convertToFormat(QImage::Format_Alpha8);
    const double sigma = std::isfinite(blurRadius) ? std::max(blurRadius, 0.0) : 0.0;
    return blurMaskPicture(mask, sigma, reachPixels(blurRadius, 1), color);
}

double NinePatchShadow::reach(double blurRadius, qreal ratio)
{
    return ratio > 0 ? reachPixels(blurRadius, ratio) / ratio : 0.0;
}

void NinePatchShadow::paint(QPainter& painter, const QRectF& shape, const Style& style, NinePatchShadowCache& owner,
                            qreal ratio)
{
    if (shape.isEmpty() || style.color.alpha() == 0 || painter.opacity() <= 0)
        return;
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = painterPixelRatio(painter);
    NinePatchShadowCache::State& cache = *owner.m_state;
    const int reachPx = reachPixels(style.blurRadius, ratio);
    const double radius = effectiveCornerRadius(shape.size(), style.cornerRadius);
    const double shortHalf = std::min(shape.width(), shape.height()) / 2;
    const int cornerPx = int(std::ceil(std::min(shadowCornerReach * radius, shortHalf) * ratio));

    // In device pixels of the painter's own coordinates (their origin lies
    // on a whole pixel); with caching off the whole shadow is blurred.
    const ShadowAxis across(shape.left() * ratio, shape.width() * ratio, reachPx, cornerPx, cache.caching);
    const ShadowAxis down(shape.top() * ratio, shape.height() * ratio, reachPx, cornerPx, cache.caching);

    const ShadowPictureKey key{radius,       style.blurRadius,  style.color.rgba(), ratio,
                               across.phase, across.patchShape, down.phase,        down.patchShape};
    QImage picture;
    const QImage* kept = cache.caching ? cache.pictures.object(key) : nullptr;
    if (kept) {
        ++cache.statistics.hits;
        picture = *kept;
    } else {
        picture = blurShadowPicture(QSize(across.pictureLength(), down.pictureLength()),
                                    QPointF(reachPx + across.phase, reachPx + down.phase),
                                    QSizeF(across.patchShape, down.patchShape), radius * ratio,
                                    style.blurRadius * ratio, reachPx, style.color, ratio);
        ++cache.statistics.blurs;
        // A picture larger than the whole cache is drawn once and let go.
        if (cache.caching)
            cache.pictures.insert(key, new QImage(picture), std::max<qsizetype>(picture.sizeInBytes(), 1));
    }

    // A stretched blit of a picture is drawn span by span, and Qt hands a
    // tall one to its painting threads, waking each of them; the same shadow
    // laid out at its size once draws as one plain copy every time after.
    const bool stretched = across.stretched || down.stretched;
    if (cache.caching && stretched && painter.transform().type() <= QTransform::TxTranslate
        && picture.format() == QImage::Format_ARGB32_Premultiplied) {
        const LaidOutShadowKey wholeKey{key, across.length, down.length};
        const QImage* whole = cache.laidOut.object(wholeKey);
        if (!whole) {
            auto* made = new QImage(laidOutShadow(picture, across, down, ratio));
            const qsizetype bytes = std::max<qsizetype>(made->sizeInBytes(), 1);
            if (cache.laidOut.insert(wholeKey, made, bytes))
                whole = cache.laidOut.object(wholeKey);
            else
                whole = nullptr;
        }
        if (whole) {
            // A repaint of a few pixels (a clock's seconds hand over the
            // shadow) draws only the bands it reaches: the others would be
            // clipped away whole, each after the same work of setting up a
            // copy. The paint's clip lies in device pixels.
            const QRegion clip = painter.paintEngine() ? painter.paintEngine()->systemClip() : QRegion();
            const QTransform toDevice = painter.deviceTransform();
            // In bands of a few rows: Qt splits a fill of many spans (a
            // clipped copy has one or more a row) over its threads too.
            for (int row = 0; row < whole->height(); row += laidOutBandRows) {
                const int rows = std::min(laidOutBandRows, whole->height() - row);
                const QRectF band(across.start / ratio, (down.start + row) / ratio, whole->width() / ratio,
                                  rows / ratio);
                // A pixel more on every side for the copy's rounding.
                if (!clip.isEmpty() && !clip.intersects(toDevice.mapRect(band).toAlignedRect().adjusted(-1, -1, 1, 1)))
                    continue;
                painter.drawImage(band.topLeft(), *whole, QRectF(0, row, whole->width(), rows));
            }
            return;
        }
    }

    for (const ShadowSpan& row : shadowSpans(down)) {
        for (const ShadowSpan& column : shadowSpans(across)) {
            if (column.targetLength <= 0 || row.targetLength <= 0)
                continue;
            painter.drawImage(QRectF(column.target / ratio, row.target / ratio, column.targetLength / ratio,
                                     row.targetLength / ratio),
                              picture, QRectF(column.source, row.source, column.sourceLength, row.sourceLength));
        }
    }
}

} // namespace pierlane
