/*
 * Reduces a picture to two representative colours and derives glowing versions of them. Encoded
 * data is decoded at a small size and passed to the image overload, which resamples it to a fixed
 * square, sorts the pixels that count into 216 coarse colour cells and ranks the cells by score.
 * The best cell gives the primary colour, and the next one far enough from it gives the secondary.
 */
#include "music/AlbumPalette.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace pierlane {

double clampedToUnit(double value)
{
    // Every comparison with NaN is false, so the negated form sends it to 0 along with the
    // negatives.
    if (!(value > 0))
        return 0;
    return std::min(value, 1.0);
}

QColor AlbumColor::vivid(double saturation, double minBrightness) const
{
    // Channels above the luma rise and those below it fall. With saturation 1.45, (0.6, 0.4, 0.4)
    // has a luma of about 0.46 and becomes about (0.66, 0.37, 0.37).
    const double luma = 0.299 * red + 0.587 * green + 0.114 * blue;
    double r = clampedToUnit(luma + saturation * (red - luma));
    double g = clampedToUnit(luma + saturation * (green - luma));
    double b = clampedToUnit(luma + saturation * (blue - luma));
    const double brightest = std::max({r, g, b});
    // Testing for a brightest channel above 0 avoids a division by zero for black. One common
    // factor keeps the channel ratios: a brightest channel of 0.15 with a minimum of 0.3 doubles
    // all three.
    if (brightest > 0 && minBrightness > brightest) {
        const double lift = minBrightness / brightest;
        r = std::min(r * lift, 1.0);
        g = std::min(g * lift, 1.0);
        b = std::min(b * lift, 1.0);
    }
    return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
}

namespace {

// One quantised colour cell of the sample: sums of the channels and weights
// of the pixels that fell into it.
struct PaletteBucket {
    double r = 0;
    double g = 0;
    double b = 0;
    double score = 0;
    int count = 0;
    int cell = -1; // -1 until the first pixel arrives

    // Needs a count above 0; extract() drops empty cells before calling it.
    AlbumColor average() const { return {r / count, g / count, b / count}; }
};

// The image squeezed onto the 24 x 24 sample, premultiplied, bytes R G B A.
QImage paletteSample(const QImage& image)
{
    constexpr int side = AlbumPalette::sampleSide;
    QImage sample(side, side, QImage::Format_RGBA8888_Premultiplied);
    sample.fill(Qt::transparent);
    // Shrink first (never enlarge) so that the sample is made from the whole
    // picture, then stretch that over the square.
    QImage small = image;
    if (image.width() > side || image.height() > side)
        small = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&sample);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The target is the full square whatever the shape: a 48 x 24 picture arrives here as 24 x 12
    // and is stretched to twice its height.
    painter.drawImage(QRectF(0, 0, side, side), small);
    painter.end();
    return sample;
}

} // namespace

std::optional<AlbumPalette> AlbumPalette::extract(const QImage& image)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    const QImage sample = paletteSample(image);
    if (sample.isNull())
        return std::nullopt;

    std::array<PaletteBucket, 216> cells;
    for (int y = 0; y < sampleSide; ++y) {
        const uchar* row = sample.constScanLine(y);
        for (int x = 0; x < sampleSide; ++x) {
            const uchar* pixel = row + 4 * x;
            // The colour bytes are premultiplied and are not divided back. Requiring an alpha of
            // at least 221 keeps the resulting darkening below about 14 percent.
            if (pixel[3] <= 220)
                continue;
            const double r = pixel[0] / 255.0;
            const double g = pixel[1] / 255.0;
            const double b = pixel[2] / 255.0;
            const double mx = std::max({r, g, b});
            if (mx <= 0.12)
                continue;
            const double mn = std::min({r, g, b});
            if (mn >= 0.93)
                continue;
            // Each channel falls into steps 0 to 5, with 5 reached only at full value, so the
            // index ends at 215. For example, (1, 0.5, 0) gives 180 + 12 + 0 = 192.
            const int cell = int(r * 5) * 36 + int(g * 5) * 6 + int(b * 5);
            PaletteBucket& bucket = cells[size_t(cell)];
            bucket.cell = cell;
            bucket.r += r;
            bucket.g += g;
            bucket.b += b;
            // A grey pixel adds 0.2 and a fully saturated one 2.2, so eleven grey pixels weigh as
            // much as one pure red.
            bucket.score += (mx - mn) * 2 + 0.2;
            bucket.count += 1;
        }
    }

    std::vector<PaletteBucket> buckets;
    for (const PaletteBucket& bucket : cells) {
        if (bucket.count > 0)
            buckets.push_back(bucket);
    }
    if (buckets.empty())
        return std::nullopt;
    // Equal scores are ordered by cell number, so the same picture gives the same palette each
    // time.
    std::stable_sort(buckets.begin(), buckets.end(), [](const PaletteBucket& a, const PaletteBucket& b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.cell < b.cell;
    });

    AlbumPalette palette;
    palette.primary = buckets.front().average();
    palette.secondary = palette.primary;
    for (size_t i = 1; i < buckets.size(); ++i) {
        const AlbumColor candidate = buckets[i].average();
        const double distance = std::abs(candidate.red - palette.primary.red)
            + std::abs(candidate.green - palette.primary.green) + std::abs(candidate.blue - palette.primary.blue);
        // The buckets are in score order, so the first one whose channel differences sum to more
        // than 0.4 is the strongest distinct colour and the search can end.
        if (distance > 0.4) {
            palette.secondary = candidate;
            break;
        }
    }
    return palette;
}

std::optional<AlbumPalette> AlbumPalette::extract(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&buffer);
    // The limit is in megabytes; an image that needs more fails to read and gives no palette.
    reader.setAllocationLimit(64);
    // Only 24 pixels are needed: let the decoder shrink what it can while it
    // reads (still from the whole picture).
    const QSize size = reader.size();
    // A very flat picture would round to a zero side: 2400 x 10 scales to 24 x 0, which is raised
    // to 24 x 1.
    if (size.isValid() && (size.width() > sampleSide || size.height() > sampleSide))
        reader.setScaledSize(size.scaled(sampleSide, sampleSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return extract(image);
}

} // namespace pierlane
