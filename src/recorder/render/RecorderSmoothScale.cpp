#include "recorder/render/RecorderSmoothScale.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define PIERLANE_SMOOTH_SCALE_AVX2 1
#endif

namespace pierlane::RecorderSmoothScale {
namespace {

constexpr int fixedScale = 1 << 16;
constexpr int halfPoint = 1 << 15;
// The engine fetches a span in passes of at most this many pixels, each
// starting from the exact position of its first pixel.
constexpr int passLength = 2048;
// The columns are blended eight at a time; the blocks read that much past
// the last column they need.
constexpr int block = 8;
constexpr int readPast = 2 * block;

// The device-to-picture mapping as the engine rounds it: it moves the
// picture by 1/65536 of a pixel before inverting, so that a position on a
// pixel's edge rounds into it.
// Nothing when the mapping has no inverse, as the engine reckons it.
std::optional<QTransform> deviceToPicture(const QTransform& mapping)
{
    QTransform nudge;
    nudge.translate(1.0 / fixedScale, 1.0 / fixedScale);
    bool invertible = false;
    const QTransform back = (nudge * mapping).inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    return back;
}

// Each device column's left picture column and the right one's weight in
// 256ths; the same in every row of an area.
struct Columns {
    std::vector<int> left;
    std::vector<uint16_t> weight;
    int first = 0; // the leftmost picture column read
    int last = 0;  // the rightmost
};

Columns columnsOf(const QTransform& back, const QRect& area)
{
    Columns columns;
    const int length = area.width();
    columns.left.resize(static_cast<size_t>(length));
    columns.weight.resize(static_cast<size_t>(length));
    const int fdx = static_cast<int>(back.m11() * fixedScale);
    for (int start = 0; start < length; start += passLength) {
        const int pass = std::min(passLength, length - start);
        int fx = static_cast<int>((back.m11() * (area.left() + start + 0.5) + back.dx()) * fixedScale) - halfPoint;
        for (int i = 0; i < pass; ++i, fx += fdx) {
            columns.left[static_cast<size_t>(start + i)] = fx >> 16;
            columns.weight[static_cast<size_t>(start + i)] = static_cast<uint16_t>((fx & 0xffff) >> 8);
        }
    }
    columns.first = *std::min_element(columns.left.begin(), columns.left.end());
    columns.last = *std::max_element(columns.left.begin(), columns.left.end()) + 1;
    return columns;
}

// One row's two picture rows blended by `weight` (of the lower one, in
// 256ths), channel by channel, rounding down: `count` pixels.
void blendRows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, int count, uint32_t* into)
{
    const auto* a = reinterpret_cast<const uint8_t*>(upper);
    const auto* b = reinterpret_cast<const uint8_t*>(lower);
    auto* out = reinterpret_cast<uint8_t*>(into);
    const auto w = static_cast<uint16_t>(weight);
    const auto v = static_cast<uint16_t>(256 - weight);
    for (int i = 0; i < count * 4; ++i)
        out[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * v + b[i] * w) >> 8);
}

// Device pixels [from, to) of a row from its blended picture row `mid`,
// which starts at picture column `first`.
void blendColumns(const Columns& columns, const uint32_t* mid, int from, int to, uint32_t* into)
{
    for (int i = from; i < to; ++i) {
        const uint32_t* p = mid + (columns.left[static_cast<size_t>(i)] - columns.first);
        const uint32_t a = p[0];
        const uint32_t b = p[1];
        const uint32_t w = columns.weight[static_cast<size_t>(i)];
        const uint32_t v = 256 - w;
        const uint32_t rb = ((((a & 0xff00ff) * v + (b & 0xff00ff) * w) >> 8) & 0xff00ff);
        const uint32_t ag = ((((a >> 8) & 0xff00ff) * v + ((b >> 8) & 0xff00ff) * w) & 0xff00ff00);
        into[i] = rb | ag;
    }
}

#ifdef PIERLANE_SMOOTH_SCALE_AVX2

// Per block of eight device columns: where its two halves' neighbours start
// in the blended row, each column's place after that start, and the weights
// as the 16-bit lanes the blend works in.
struct Blocks {
    std::vector<int32_t> start; // two a block
    std::vector<int32_t> place; // eight a block
    std::vector<uint16_t> lanes; // 32 a block
    int count = 0;
};

// None when a half block's columns lie further apart than one load holds,
// which a pass starting again from its exact position could make so.
std::optional<Blocks> blocksOf(const Columns& columns)
{
    Blocks blocks;
    blocks.count = static_cast<int>(columns.left.size()) / block;
    blocks.start.resize(static_cast<size_t>(blocks.count) * 2);
    blocks.place.resize(static_cast<size_t>(blocks.count) * block);
    blocks.lanes.resize(static_cast<size_t>(blocks.count) * 32);
    // Widened from bytes, a 256-bit row holds columns 0, 1, 4 and 5 in its
    // low halves' lanes and 2, 3, 6 and 7 in its high ones'.
    constexpr int low[4] = {0, 1, 4, 5};
    constexpr int high[4] = {2, 3, 6, 7};
    for (int k = 0; k < blocks.count; ++k) {
        const size_t at = static_cast<size_t>(k) * block;
        for (int half = 0; half < 2; ++half) {
            const auto first = columns.left.begin() + static_cast<ptrdiff_t>(at) + half * 4;
            const auto [nearest, furthest] = std::minmax_element(first, first + 4);
            // The right neighbour comes from a load one pixel on, so the
            // furthest left one may be as far as the load's last lane.
            if (*furthest - *nearest > block - 1)
                return std::nullopt;
            blocks.start[static_cast<size_t>(k) * 2 + half] = *nearest - columns.first;
        }
        for (int j = 0; j < block; ++j)
            blocks.place[at + j] =
                columns.left[at + j] - columns.first - blocks.start[static_cast<size_t>(k) * 2 + j / 4];
        for (int q = 0; q < 4; ++q)
            for (int c = 0; c < 4; ++c) {
                const size_t lane = static_cast<size_t>(k) * 32 + (q / 2) * 8 + (q % 2) * 4 + c;
                blocks.lanes[lane] = columns.weight[at + low[q]];
                blocks.lanes[lane + 16] = columns.weight[at + high[q]];
            }
    }
    return blocks;
}

__attribute__((target("avx2"))) void blendRowsWide(const uint32_t* upper, const uint32_t* lower, uint32_t weight,
                                                   int count, uint32_t* into)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i w = _mm256_set1_epi16(static_cast<short>(weight));
    const __m256i v = _mm256_set1_epi16(static_cast<short>(256 - weight));
    int i = 0;
    for (; i + block <= count; i += block) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + i));
        const __m256i low = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), v),
                                                               _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), w)),
                                              8);
        const __m256i high = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), v),
                                                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), w)),
                                               8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + i), _mm256_packus_epi16(low, high));
    }
    blendRows(upper + i, lower + i, weight, count - i, into + i);
}

// No gathers: each half block's neighbours lie within eight pixels of its
// start (the picture is not shrunk below half), so two loads and a
// permutation bring them to their columns.
__attribute__((target("avx2"))) void blendColumnsWide(const Columns& columns, const Blocks& blocks,
                                                      const uint32_t* mid, uint32_t* into)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    for (int k = 0; k < blocks.count; ++k) {
        const uint32_t* lowStart = mid + blocks.start[static_cast<size_t>(k) * 2];
        const uint32_t* highStart = mid + blocks.start[static_cast<size_t>(k) * 2 + 1];
        const __m256i place = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&blocks.place[static_cast<size_t>(k) * block]));
        // The left neighbours, then the right ones from a load a pixel on.
        const __m256i a = _mm256_blend_epi32(
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lowStart)), place),
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(highStart)), place),
            0xf0);
        const __m256i b = _mm256_blend_epi32(
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lowStart + 1)), place),
            _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(highStart + 1)), place),
            0xf0);
        const __m256i* lanes = reinterpret_cast<const __m256i*>(&blocks.lanes[static_cast<size_t>(k) * 32]);
        const __m256i wLow = _mm256_loadu_si256(lanes);
        const __m256i wHigh = _mm256_loadu_si256(lanes + 1);
        const __m256i low = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_sub_epi16(full, wLow)),
                             _mm256_mullo_epi16(_mm256_unpacklo_epi8(b, zero), wLow)),
            8);
        const __m256i high = _mm256_srli_epi16(
            _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_sub_epi16(full, wHigh)),
                             _mm256_mullo_epi16(_mm256_unpackhi_epi8(b, zero), wHigh)),
            8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(into + static_cast<ptrdiff_t>(k) * block),
                            _mm256_packus_epi16(low, high));
    }
    blendColumns(columns, mid, blocks.count * block, static_cast<int>(columns.left.size()), into);
}

bool hasWideVectors()
{
    return __builtin_cpu_supports("avx2");
}

#endif

} // namespace

bool reproduces(const QImage& picture, const QTransform& mapping, const QRect& area)
{
    if (picture.format() != QImage::Format_RGB32 || picture.isNull() || area.isEmpty()
        || mapping.type() != QTransform::TxScale || !(mapping.m11() > 0) || !(mapping.m22() > 0))
        return false;
    const std::optional<QTransform> inverse = deviceToPicture(mapping);
    if (!inverse)
        return false;
    const QTransform& back = *inverse;
    const double m11 = back.m11();
    const double m22 = back.m22();
    // The engine's fixed-point path: a step between 1/256 of a pixel and two
    // pixels across (beyond that it reads columns more coarsely), a vertical
    // one it holds, and an origin near the device.
    // (The step is bounded before it is made fixed point: a picture shrunk
    // to a speck has a step no integer holds.)
    if (!(m11 > 1.0 / 256) || !(m11 <= 3) || static_cast<int>(m11 * fixedScale) > 2 * fixedScale
        || !(m22 > 1.0 / 256) || !(m22 < 100) || !(std::abs(back.dx()) < 1e4) || !(std::abs(back.dy()) < 1e4))
        return false;
    // Every position of the area in range of its 32-bit fixed point.
    const auto fits = [](double at) { return at * fixedScale > INT_MIN / 2 && at * fixedScale < INT_MAX / 2; };
    return fits(m11 * (area.left() + 0.5) + back.dx()) && fits(m11 * (area.right() + 1.5) + back.dx())
        && fits(m22 * (area.top() + 0.5) + back.dy()) && fits(m22 * (area.bottom() + 1.5) + back.dy());
}

namespace {

// The pixels of `area`, written a band of `rows` rows at a time to the rows
// `line` gives (the device row), each band handed to `done` with its first
// device row and its height once written.
bool smoothRows(const QImage& picture, const QTransform& mapping, const QRect& area, int rows,
                const std::function<uint32_t*(int y)>& line, const std::function<void(int top, int count)>& done,
                Kernel kernel)
{
    try {
        const QTransform back = *deviceToPicture(mapping);
        const Columns columns = columnsOf(back, area);
        const int span = columns.last - columns.first + 1;
        const int rightmost = picture.width() - 1;
        const bool clamped = columns.first < 0 || columns.last > rightmost;
#ifdef PIERLANE_SMOOTH_SCALE_AVX2
        const std::optional<Blocks> blocks =
            kernel == Kernel::widest && hasWideVectors() ? blocksOf(columns) : std::nullopt;
#else
        (void)kernel;
#endif
        std::vector<uint32_t> mid(static_cast<size_t>(span + readPast));
        // Where the columns run past the picture's sides, they read its
        // edge columns, as the engine clamps them.
        std::vector<uint32_t> upperRow;
        std::vector<uint32_t> lowerRow;
        if (clamped) {
            upperRow.resize(static_cast<size_t>(span));
            lowerRow.resize(static_cast<size_t>(span));
        }
        const double m22 = back.m22();
        const int bottom = picture.height() - 1;
        for (int top = 0; top < area.height(); top += rows) {
            const int count = std::min(rows, area.height() - top);
            for (int r = 0; r < count; ++r) {
                const int y = area.top() + top + r;
                const int fy = static_cast<int>((m22 * (y + 0.5) + back.dy()) * fixedScale) - halfPoint;
                int upper = fy >> 16;
                int lower = upper + 1;
                if (upper < 0)
                    upper = lower = 0;
                else if (upper >= bottom)
                    upper = lower = bottom;
                const auto* upperLine = reinterpret_cast<const uint32_t*>(picture.constScanLine(upper));
                const auto* lowerLine = reinterpret_cast<const uint32_t*>(picture.constScanLine(lower));
                const uint32_t* from = nullptr;
                const uint32_t* to = nullptr;
                if (!clamped) {
                    from = upperLine + columns.first;
                    to = lowerLine + columns.first;
                } else {
                    for (int i = 0; i < span; ++i) {
                        const int column = std::clamp(columns.first + i, 0, rightmost);
                        upperRow[static_cast<size_t>(i)] = upperLine[column];
                        lowerRow[static_cast<size_t>(i)] = lowerLine[column];
                    }
                    from = upperRow.data();
                    to = lowerRow.data();
                }
                const auto weight = static_cast<uint32_t>((fy & 0xffff) >> 8);
                uint32_t* const into = line(y);
#ifdef PIERLANE_SMOOTH_SCALE_AVX2
                if (blocks) {
                    blendRowsWide(from, to, weight, span, mid.data());
                    blendColumnsWide(columns, *blocks, mid.data(), into);
                    continue;
                }
#endif
                blendRows(from, to, weight, span, mid.data());
                blendColumns(columns, mid.data(), 0, area.width(), into);
            }
            done(area.top() + top, count);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool smoothInBands(const QImage& picture, const QTransform& mapping, const QRect& area, int bandRows,
                   const std::function<void(const QImage& band, int top)>& take, Kernel kernel)
{
    if (!reproduces(picture, mapping, area) || bandRows < 1)
        return false;
    const int rows = std::min(bandRows, area.height());
    QImage band(area.width(), rows, QImage::Format_RGB32);
    if (band.isNull())
        return false;
    uchar* const pixels = band.bits();
    const qsizetype stride = band.bytesPerLine();
    int bandTop = area.top();
    return smoothRows(
        picture, mapping, area, rows,
        [&](int y) { return reinterpret_cast<uint32_t*>(pixels + (y - bandTop) * stride); },
        [&](int top, int count) {
            take(QImage(pixels, area.width(), count, stride, QImage::Format_RGB32), top);
            bandTop = top + count;
        },
        kernel);
}

bool smoothOnto(const QImage& picture, const QTransform& mapping, const QRect& area, QImage& canvas, Kernel kernel)
{
    if (!reproduces(picture, mapping, area) || !canvas.rect().contains(area)
        || (canvas.format() != QImage::Format_RGB32 && canvas.format() != QImage::Format_ARGB32_Premultiplied))
        return false;
    uchar* const pixels = canvas.bits();
    if (!pixels)
        return false;
    const qsizetype stride = canvas.bytesPerLine();
    return smoothRows(
        picture, mapping, area, area.height(),
        [&](int y) { return reinterpret_cast<uint32_t*>(pixels + y * stride) + area.left(); }, [](int, int) {},
        kernel);
}

QImage smoothed(const QImage& picture, const QTransform& mapping, const QRect& area, Kernel kernel)
{
    QImage out;
    const bool made = smoothInBands(
        picture, mapping, area, area.height(), [&](const QImage& band, int) { out = band.copy(); }, kernel);
    return made ? out : QImage();
}

} // namespace pierlane::RecorderSmoothScale
