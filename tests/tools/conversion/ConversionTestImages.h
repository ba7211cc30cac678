#pragma once

// Pictures and files the converter's tests feed it, made by Qt's own
// writers so that each test knows exactly what a source holds.

#include <QBuffer>
#include <QtEndian>
#include <QImageWriter>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace pierlane::conversiontest {

// 40 × 30: the left half opaque red, the right half fully transparent.
inline QImage halfTransparent(QSize size = QSize(40, 30))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(230, 20, 20));
    return image;
}

inline QByteArray encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format, quality)) << format;
    return bytes;
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : data) {
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((value >> (24 - 8 * i)) & 0xFF);
    return bytes;
}

// A PNG chunk of `type` holding `data`, with its length and checksum.
inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// `png` with a text chunk right after its header chunk.
inline QByteArray withTextChunk(const QByteArray& png, const QByteArray& text)
{
    // Signature (8) and the header chunk (4 + 4 + 13 + 4).
    return png.left(33) + pngChunk("tEXt", "Comment" + QByteArray(1, '\0') + text) + png.mid(33);
}

// `png` whose header chunk claims `width` × `height`.
inline QByteArray pngClaiming(const QByteArray& png, quint32 width, quint32 height)
{
    QByteArray bytes = png;
    bytes.replace(16, 4, bigEndian(width));
    bytes.replace(20, 4, bigEndian(height));
    bytes.replace(29, 4, bigEndian(crc32(bytes.mid(12, 17))));
    return bytes;
}

// A JPEG of a 60 × 20 picture stored as it is, with the orientation tag
// saying it shows turned by 90 degrees: upright it is 20 × 60.
inline QByteArray sidewaysJpeg()
{
    QImage wide(60, 20, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    EXPECT_TRUE(writer.write(wide));
    return bytes;
}

// Two 1 × 1 frames: an animation.
inline QByteArray twoFrameGif()
{
    QByteArray gif = QByteArray::fromHex("474946383961" "01000100" "800000" "000000ffffff");
    const QByteArray frame = QByteArray::fromHex("21f90400" "0a000000" "2c000000000100010000" "0202440100");
    gif += frame;
    gif += frame;
    gif += char(0x3B);
    return gif;
}

// A baseline TIFF of `pages` 1 × 1 grey pages, one image file directory
// each, chained in order.
inline QByteArray greyTiff(int pages)
{
    const auto u16 = [](quint16 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 2);
    };
    const auto u32 = [](quint32 v) {
        v = qToLittleEndian(v);
        return QByteArray(reinterpret_cast<const char*>(&v), 4);
    };
    const auto entry = [&](quint16 tag, quint16 type, quint32 value) {
        const QByteArray field = type == 3 ? u16(quint16(value)) + QByteArray(2, '\0') : u32(value);
        return u16(tag) + u16(type) + u32(1) + field;
    };
    // Header, then per page: its directory (2 + 8 × 12 + 4 bytes) and its
    // one pixel, padded to an even offset.
    constexpr quint32 directoryBytes = 2 + 8 * 12 + 4;
    QByteArray tiff = QByteArray("II") + u16(42) + u32(8);
    for (int page = 0; page < pages; ++page) {
        const quint32 directory = quint32(tiff.size());
        const quint32 pixel = directory + directoryBytes;
        const quint32 next = page + 1 < pages ? pixel + 2 : 0;
        tiff += u16(8);
        tiff += entry(256, 3, 1) + entry(257, 3, 1) + entry(258, 3, 8) + entry(259, 3, 1) + entry(262, 3, 1) +
                entry(273, 4, pixel) + entry(278, 3, 1) + entry(279, 4, 1);
        tiff += u32(next);
        tiff += char(0x80);
        tiff += char(0);
    }
    return tiff;
}

} // namespace pierlane::conversiontest
