/*
 * Wraps QImage pixels as frames without copying them, and turns borrowed planes into owned,
 * tightly packed ones. planeCount(), rowBytes() and planeRows() describe each format's memory
 * layout, and retained() sizes and fills its copy from them. The three must agree for every
 * format, or that copy would overrun its buffer or lose rows.
 */
#include "platform/MediaSample.h"

#include <QByteArray>
#include <QSysInfo>

#include <cstring>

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
    // The heap-held QImage shares the pixels and keeps them alive, and constBits() does not
    // detach, so the plane pointer stays valid as long as the owner.
    auto kept = std::make_shared<const QImage>(image);
    frame.width = kept->width();
    frame.height = kept->height();
    frame.planes[0] = kept->constBits();
    frame.strides[0] = int(kept->bytesPerLine());
    frame.owner = std::move(kept);
    return frame;
}

int MediaVideoFrame::rowBytes(PixelFormat format, int plane, int width)
{
    // Rounded up so an odd width keeps its last chroma sample: width 5 gives 3, hence 12 bytes for
    // a yuyv422 row.
    const int half = (width + 1) / 2;
    switch (format) {
    case PixelFormat::bgra:
    case PixelFormat::rgba:
        return width * 4;
    case PixelFormat::yuyv422:
        return half * 4;
    case PixelFormat::yuv422p:
    case PixelFormat::yuv420p:
        return plane == 0 ? width : half;
    case PixelFormat::nv12:
        return plane == 0 ? width : half * 2;
    }
    return width;
}

int MediaVideoFrame::planeRows(PixelFormat format, int plane, int height)
{
    if (plane > 0 && (format == PixelFormat::yuv420p || format == PixelFormat::nv12))
        return (height + 1) / 2;
    return height;
}

MediaVideoFrame MediaVideoFrame::retained() const
{
    // Past this check the planes in use have pointers and positive strides, which the copying
    // below needs.
    if (owner || isNull())
        return *this;
    MediaVideoFrame copy = *this;
    const int count = planeCount(format);
    qsizetype total = 0;
    std::array<qsizetype, 3> offsets{};
    // Planes lie back to back: a 4 by 4 yuv420p frame has offsets 0, 16 and 20, and 24 bytes in
    // total.
    for (int plane = 0; plane < count; ++plane) {
        offsets[size_t(plane)] = total;
        total += qsizetype(rowBytes(format, plane, width)) * planeRows(format, plane, height);
    }
    auto bytes = std::make_shared<QByteArray>(total, Qt::Uninitialized);
    for (int plane = 0; plane < count; ++plane) {
        const int row = rowBytes(format, plane, width);
        uchar* into = reinterpret_cast<uchar*>(bytes->data()) + offsets[size_t(plane)];
        // Copied by row because source strides may include padding, which the copy drops.
        for (int y = 0; y < planeRows(format, plane, height); ++y)
            std::memcpy(into + qsizetype(y) * row, planes[size_t(plane)] + qsizetype(y) * strides[size_t(plane)],
                        size_t(row));
        copy.planes[size_t(plane)] = into;
        copy.strides[size_t(plane)] = row;
    }
    copy.owner = std::move(bytes);
    return copy;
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
    // Entries beyond the format's plane count are ignored and may stay null.
    for (int plane = 0; plane < planeCount(format); ++plane) {
        if (!planes[size_t(plane)] || strides[size_t(plane)] <= 0)
            return true;
    }
    return false;
}

} // namespace pierlane
