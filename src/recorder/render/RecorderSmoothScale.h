#pragma once

// A picture scaled and smoothed exactly as the raster engine smooths it when
// drawn scaled with SmoothPixmapTransform, in a fraction of its time. For a
// scale with no rotation and no shrinking below half size, the engine blends
// each device pixel from the four picture pixels round the point its centre
// shows, in 16.16 fixed point: two rows first, with weights in 256ths, then
// the two columns, each step rounding down. It steps that point along each
// span of up to 2048 pixels, starting again from the exact position at each
// span's start. Its own loop gathers every pixel's neighbours one at a time
// (and on processors whose gathers are slow, slowly); here the columns'
// neighbours and weights are worked out once for all the rows of an area.
//
// The values are the engine's only where every pixel reads inside the
// picture; the caller makes sure of that (the edges are clamped as the engine
// clamps them, but the engine may smooth there on another path).

#include <QImage>
#include <QRect>
#include <QTransform>

#include <functional>

namespace pierlane::RecorderSmoothScale {

// Which loops do the work: the portable ones, or those using the processor's
// 256-bit vectors where it has them (the portable ones where it has not).
// Both give the same pixels.
enum class Kernel { portable, widest };

// Whether `picture` drawn with `mapping` (picture to device pixels) over
// `area` is smoothed here as the raster engine would: an opaque 32-bit
// picture, a scale with no rotation or shear, not shrunk below half size
// across, and positions the engine's fixed point holds.
bool reproduces(const QImage& picture, const QTransform& mapping, const QRect& area);

// The device pixels of `area` of `picture` drawn with `mapping`, as
// `painter.drawImage` draws them under SmoothPixmapTransform: an opaque
// image the size of `area`. A null image when `reproduces` does not hold or
// the memory is not there.
QImage smoothed(const QImage& picture, const QTransform& mapping, const QRect& area,
                Kernel kernel = Kernel::widest);

// The same pixels handed out a band of at most `bandRows` rows at a time,
// top to bottom, with the device row each band starts at: a frame's worth
// never held at once. `take` must not keep the band, whose pixels the next
// band overwrites. False, with nothing handed out, where `smoothed` would be
// null.
bool smoothInBands(const QImage& picture, const QTransform& mapping, const QRect& area, int bandRows,
                   const std::function<void(const QImage& band, int top)>& take, Kernel kernel = Kernel::widest);

// The same pixels written straight into `canvas` over `area`, which must lie
// inside it, as drawing them there copies them (the picture is opaque): for
// a 32-bit canvas, RGB32 or premultiplied ARGB32. The caller makes sure
// nothing else shares the canvas's pixels (writing detaches a shared one,
// away from a painter working on it). False, with nothing written, where
// `smoothed` would be null or the canvas is not such an image.
bool smoothOnto(const QImage& picture, const QTransform& mapping, const QRect& area, QImage& canvas,
                Kernel kernel = Kernel::widest);

} // namespace pierlane::RecorderSmoothScale
