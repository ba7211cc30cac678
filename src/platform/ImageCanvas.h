#pragma once

// The two drawings the converter needs of a decoded picture, done with the
// toolkit's painter off any window: the picture laid on a fresh 32-bit
// bitmap (over transparency, or flattened onto white), and the picture as
// the one page of a PDF without margins.

#include <QImage>
#include <QSize>

class QIODevice;
class QImageReader;

namespace pierlane::ImageCanvas {

// `image` drawn on a new bitmap of its size: premultiplied with its alpha
// kept when `keepAlpha` and it has one, else opaque over white. Null when
// the bitmap cannot be allocated.
QImage drawnOnBitmap(const QImage& image, bool keepAlpha);

// Writes `image` to `device` as a one-page PDF at `dotsPerInch`, the page
// exactly the picture's size and the picture filling it. False when the
// page cannot be set up or drawing cannot begin (the device refused it).
bool writePdfPage(const QImage& image, QIODevice* device, int dotsPerInch);

// The picture `reader` holds, whose header declared `size`, read with its
// longer side at most `maxPixelSize` (never enlarged) as premultiplied
// 32-bit, the format views draw without converting; null when reading or
// converting fails.
QImage readScaledDown(QImageReader& reader, QSize size, int maxPixelSize);

} // namespace pierlane::ImageCanvas
