#pragma once

// The colour of a picture's most opaque pixel: the ink a symbol was drawn in.

#include <QColor>
#include <QImage>

namespace pierlane::testsupport {

inline QColor strongestInk(const QImage& image)
{
    QColor best = Qt::transparent;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = QColor::fromRgba(image.pixel(x, y));
            if (colour.alpha() > best.alpha())
                best = colour;
        }
    }
    return best;
}

} // namespace pierlane::testsupport
