#pragma once

// The two colours taken from the playing track's artwork, which the glow
// behind the dock, the widget wash and the other album-tinted surfaces are
// drawn from.

#include <QByteArray>
#include <QColor>

#include <optional>

class QImage;

namespace pierlane {

// Clamps to 0...1; a value that is not a number becomes 0.
double clampedToUnit(double value);

// One artwork colour; red, green and blue in 0...1.
struct AlbumColor {
    double red = 0;
    double green = 0;
    double blue = 0;

    // The colour made saturated enough to glow: each channel is pushed away
    // from the luma by the factor `saturation` and clamped to 0...1; a colour
    // whose brightest channel ends up darker than `minBrightness` (but not
    // black) is scaled up to it. Opaque sRGB.
    QColor vivid(double saturation, double minBrightness) const;

    // Field by field; a NaN channel is never equal.
    friend bool operator==(const AlbumColor&, const AlbumColor&) = default;
};

struct AlbumPalette {
    // The most characteristic colour of the artwork.
    AlbumColor primary;
    // A clearly different second colour; the primary when there is none.
    AlbumColor secondary;

    friend bool operator==(const AlbumPalette&, const AlbumPalette&) = default;

    // The side of the square sample the colours are counted on.
    static constexpr int sampleSide = 24;

    // Reduces an image to its two colours. The image is shrunk to at most
    // 24 pixels on its longest side and stretched over a 24 x 24 square;
    // pixels that are nearly transparent, almost black or almost white do
    // not count, and colourful pixels weigh more than grey ones. None when
    // the image is null or has no pixel that counts. Any thread may call it.
    static std::optional<AlbumPalette> extract(const QImage& image);
    // The same from encoded image data in any format the image readers know;
    // none when the data cannot be read.
    static std::optional<AlbumPalette> extract(const QByteArray& encoded);
};

} // namespace pierlane
