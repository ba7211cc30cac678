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

// One pass along each row of `channels`-byte pixels, src to dst.
void rowPass(const uint8_t* src, uint8_t* dst, int width, int height, qsizetype stride, int channels, int radius,
             Edges edges)
{
    const int window = 2 * radius + 1;
    const uint64_t scale = (uint64_t{1} << 32) / static_cast<uint64_t>(window);
    std::vector<uint8_t> line(static_cast<size_t>(width + 2 * radius) * static_cast<size_t>(channels));
    std::vector<uint32_t> sum(static_cast<size_t>(channels));
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = src + y * stride;
        uint8_t* out = dst + y * stride;
        const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
        std::memcpy(line.data() + static_cast<size_t>(radius) * static_cast<size_t>(channels), in, rowBytes);
        for (int i = 0; i < radius; ++i) {
            for (int c = 0; c < channels; ++c) {
                const bool clamp = edges == Edges::clamp;
                line[static_cast<size_t>(i * channels + c)] = clamp ? in[c] : 0;
                line[static_cast<size_t>((radius + width + i) * channels + c)] =
                    clamp ? in[(width - 1) * channels + c] : 0;
            }
        }
        std::fill(sum.begin(), sum.end(), 0u);
        for (int i = 0; i < window; ++i)
            for (int c = 0; c < channels; ++c)
                sum[static_cast<size_t>(c)] += line[static_cast<size_t>(i * channels + c)];
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const size_t k = static_cast<size_t>(c);
                out[x * channels + c] = static_cast<uint8_t>((sum[k] * scale + (uint64_t{1} << 31)) >> 32);
                if (x + 1 < width) {
                    sum[k] += line[static_cast<size_t>((x + window) * channels + c)];
                    sum[k] -= line[static_cast<size_t>(x * channels + c)];
                }
            }
        }
    }
}

// One pass down the columns, src to dst, a whole row at a time so that the
// memory is read in order.
void columnPass(const uint8_t* src, uint8_t* dst, int width, int height, qsizetype stride, int channels, int radius,
                Edges edges)
{
    const int window = 2 * radius + 1;
    const uint64_t scale = (uint64_t{1} << 32) / static_cast<uint64_t>(window);
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(channels);
    std::vector<uint32_t> sum(rowBytes, 0u);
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
            for (size_t i = 0; i < rowBytes; ++i)
                sum[i] += r[i];
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* out = dst + y * stride;
        for (size_t i = 0; i < rowBytes; ++i)
            out[i] = static_cast<uint8_t>((sum[i] * scale + (uint64_t{1} << 31)) >> 32);
        const uint8_t* incoming = row(y + radius + 1);
        const uint8_t* outgoing = row(y - radius);
        if (incoming)
            for (size_t i = 0; i < rowBytes; ++i)
                sum[i] += incoming[i];
        if (outgoing)
            for (size_t i = 0; i < rowBytes; ++i)
                sum[i] -= outgoing[i];
    }
}

} // namespace

QImage gaussian(const QImage& image, double sigma, Edges edges)
{
    QImage work = image.format() == QImage::Format_Alpha8 ? image.copy()
                                                          : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (work.isNull() || !std::isfinite(sigma) || sigma < 0.5)
        return work;
    const int radius = boxRadius(sigma);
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
        rowPass(a, b, width, height, stride, channels, radius, edges);
        columnPass(b, a, width, height, stride, channels, radius, edges);
    }
    return work;
}

int reduction(double sigma)
{
    if (!std::isfinite(sigma) || sigma < 4.0)
        return 1;
    return static_cast<int>(std::min(std::floor(sigma / 2.0), 256.0));
}

} // namespace pierlane::RecorderBlur
