#pragma once

// The two colours taken from the playing track's artwork, which the glow
// behind the dock, the widget wash and the other album-tinted surfaces are
// drawn from.

#include <QColor>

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
};

} // namespace pierlane
