#include "platform/MediaSample.h"

#include <QSysInfo>

namespace pierlane {

MediaVideoFrame MediaVideoFrame::fromImage(const QImage& image)
{
    MediaVideoFrame frame;
    if (image.isNull())
        return frame;
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // 0xAARRGGBB words: blue first in memory on a little-endian machine.
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            return frame;
        frame.format = PixelFormat::bgra;
        break;
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
        frame.format = PixelFormat::rgba;
        break;
    default:
        return frame;
    }
    frame.width = image.width();
    frame.height = image.height();
    frame.planes[0] = image.constBits();
    frame.strides[0] = int(image.bytesPerLine());
    return frame;
}

int MediaVideoFrame::planeCount(PixelFormat format)
{
    switch (format) {
    case PixelFormat::bgra:
    case PixelFormat::rgba:
    case PixelFormat::yuyv422:
        return 1;
    case PixelFormat::nv12:
        return 2;
    case PixelFormat::yuv422p:
    case PixelFormat::yuv420p:
        return 3;
    }
    return 1;
}

bool MediaVideoFrame::isNull() const
{
    if (width <= 0 || height <= 0)
        return true;
    for (int plane = 0; plane < planeCount(format); ++plane) {
        if (!planes[size_t(plane)] || strides[size_t(plane)] <= 0)
            return true;
    }
    return false;
}

} // namespace pierlane
