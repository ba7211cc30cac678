#pragma once

// Pictures that libswscale writes into. Its vector code writes lines in
// whole blocks of pixels (up to 16 BGRA pixels past a narrow line's width),
// and where it sees a line has no room for the last block it leaves the
// line's last pixels unwritten instead. A picture as tight as a plain QImage
// (four bytes a pixel, no padding) gets both: writes past the end of its
// heap block, which overwrite a neighbour's, and a strip of unset pixels at
// its right edge. A picture made here is laid out as FFmpeg lays out its own
// frames: each line padded to a multiple of 64 bytes and the buffer padded
// past the last line.

#include <QImage>
#include <QSize>

namespace pierlane {

class FfmpegFramePool;

// A picture of `size` in `format` (a 32-bit format whose bytes in memory are
// B, G, R, A: Format_RGB32 or Format_ARGB32) in memory of FFmpeg's own
// layout, which the picture owns. Its pixels are not set. A null picture
// when `size` is empty or memory runs out. With a `pool`, the memory comes
// from it (and goes back to it when the picture and its copies are gone).
QImage ffmpegScalerImage(QSize size, QImage::Format format, FfmpegFramePool* pool = nullptr);

} // namespace pierlane
