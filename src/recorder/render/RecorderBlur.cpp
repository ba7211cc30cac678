#include "recorder/render/RecorderBlur.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace pierlane::RecorderBlur {

namespace {

// Box half-width whose three passes match a Gaussian of `sigma`: three
// boxes of width w have the variance 3 (w² − 1) / 12.
int boxRadius(double sigma)
{
    return static_cast<int>(std::lround((std::sqrt(4.0 * sigma * sigma + 1.0) - 1.0) / 2.0));
}

// The mean of a window of `window` bytes as a multiply and a shift: sums
// stay below 255 × window, so 32 bits hold sum × scale for windows up to
// 255 (wider ones are split by reduction()), within half a step of exact.
struct WindowMean {
    uint32_t scale;
    explicit WindowMean(int window) : scale((65536u + static_cast<uint32_t>(window) / 2) / static_cast<uint32_t>(window)) {}
    uint8_t operator()(uint32_t sum) const { return static_cast<uint8_t>(std::min<uint32_t>((sum * scale + 32768u) >> 16, 255u)); }
};

// One pass along each row of `Channels`-byte pixels, src to dst.
template <int Channels>
void rowPass(const uint8_t* src, uint8_t* dst, int width, int height, qsizetype stride, int radius, Edges edges)
{
    const int window = 2 * radius + 1;
    const WindowMean mean(window);
    std::vector<uint8_t> line(static_cast<size_t>(width + 2 * radius + 1) * Channels);
    const bool clamp = edges == Edges::clamp;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src + y * stride;
        uint8_t* out = dst + y * stride;
        uint8_t* l = line.data();
        std::memcpy(l + radius * Channels, in, static_cast<size_t>(width) * Channels);
        for (int i = 0; i < radius; ++i) {
            for (int c = 0; c < Channels; ++c) {
                l[i * Channels + c] = clamp ? in[c] : 0;
                l[(radius + width + i) * Channels + c] = clamp ? in[(width - 1) * Channels + c] : 0;
            }
        }
        // One spare entry past the end keeps the loop free of a test.
        for (int c = 0; c < Channels; ++c)
            l[(width + 2 * radius) * Channels + c] = 0;
        uint32_t sum[Channels] = {};
        for (int i = 0; i < window; ++i)
            for (int c = 0; c < Channels; ++c)
                sum[c] += l[i * Channels + c];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < Channels; ++c) {
                out[x * Channels + c] = mean(sum[c]);
                sum[c] += l[(x + window) * Channels + c];
                sum[c] -= l[x * Channels + c];
            }
        }
    }
}

// One pass down the columns, src to dst, a whole row at a time so that the
// memory is read in order.
void columnPass(const uint8_t* src, uint8_t* dst, int rowBytes, int height, qsizetype stride, int radius, Edges edges)
{
    const WindowMean mean(2 * radius + 1);
    std::vector<uint32_t> sum(static_cast<size_t>(rowBytes), 0u);
    uint32_t* s = sum.data();
    // A row index outside the picture: the edge row, or none.
    auto row = [&](int y) -> const uint8_t* {
        if (y >= 0 && y < height)
            return src + y * stride;
        if (edges == Edges::transparent)
            return nullptr;
        return src + std::clamp(y, 0, height - 1) * stride;
    };
    for (int y = -radius; y <= radius; ++y) {
        if (const uint8_t* r = row(y))
            for (int i = 0; i < rowBytes; ++i)
                s[i] += r[i];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + y * stride;
        for (int i = 0; i < rowBytes; ++i)
            out[i] = mean(s[i]);
        const uint8_t* incoming = row(y + radius + 1);
        const uint8_t* outgoing = row(y - radius);
        if (incoming)
            for (int i = 0; i < rowBytes; ++i)
                s[i] += incoming[i];
        if (outgoing)
            for (int i = 0; i < rowBytes; ++i)
                s[i] -= outgoing[i];
    }
}

} // namespace

QImage gaussian(const QImage& image, double sigma, Edges edges)
{
    QImage work = image.format() == QImage::Format_Alpha8 ? image.copy()
                                                          : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (work.isNull() || !std::isfinite(sigma) || sigma < 0.5)
        return work;
    const int radius = std::min(boxRadius(sigma), 127);
    if (radius < 1)
        return work;
    const int channels = work.format() == QImage::Format_Alpha8 ? 1 : 4;
    const int width = work.width();
    const int height = work.height();
    const qsizetype stride = work.bytesPerLine();
    QImage other(width, height, work.format());
    if (other.isNull())
        return work;
    uint8_t* a = work.bits();
    uint8_t* b = other.bits();
    // Premultiplied channels blur independently and stay premultiplied: a
    // mean of values each at most their alpha is at most the mean alpha.
    for (int pass = 0; pass < 3; ++pass) {
        if (channels == 1)
            rowPass<1>(a, b, width, height, stride, radius, edges);
        else
            rowPass<4>(a, b, width, height, stride, radius, edges);
        columnPass(b, a, width * channels, height, stride, radius, edges);
    }
    return work;
}

int reduction(double sigma)
{
    if (!std::isfinite(sigma) || sigma < 3.0)
        return 1;
    return static_cast<int>(std::min(std::floor(sigma / 1.5), 256.0));
}

} // namespace pierlane::RecorderBlur
