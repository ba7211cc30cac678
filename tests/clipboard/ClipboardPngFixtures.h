#pragma once

// Small PNG fixtures for the thumbnail tests: images of one colour made in
// memory, padded to an exact byte size with a private chunk, cut short, or
// with a header that claims another size; and GIFs whose logical screen or
// frame is far larger than their few bytes.

#include "clipboard/ClipboardTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QtEndian>

namespace pierlane::testsupport {

inline quint32 pngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xffffffffu;
    for (char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1u) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return crc ^ 0xffffffffu;
}

inline QByteArray pngChunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += type + data;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc(type + data), crc.data());
    return chunk + crc;
}

// A PNG of `width` by `height` pixels, all `colour`.
inline QByteArray solidPng(int width, int height, QColor colour = QColor(200, 40, 30))
{
    return encodedImage(width, height, "png", QImage::Format_ARGB32, colour);
}

// `png` grown to exactly `size` bytes by a private ancillary chunk before its
// end chunk (decoders skip it).
inline QByteArray paddedPng(const QByteArray& png, qsizetype size)
{
    const QByteArray end = png.right(12);
    const QByteArray padding(size - png.size() - 12, 'p');
    return png.left(png.size() - 12) + pngChunk("paDd", padding) + end;
}

// `png` whose header claims `width` by `height` pixels (with a matching
// checksum); the pixel data is left as it was.
inline QByteArray pngClaiming(QByteArray png, quint32 width, quint32 height)
{
    qToBigEndian<quint32>(width, png.data() + 16);
    qToBigEndian<quint32>(height, png.data() + 20);
    qToBigEndian<quint32>(pngCrc(png.mid(12, 17)), png.data() + 29);
    return png;
}

// A GIF of one frame of `frameWidth` by `frameHeight` pixels at `left`, with
// no colour table, on a logical screen of `screenWidth` by `screenHeight`:
// 29 bytes, however large the picture it claims.
inline QByteArray gifOf(quint16 screenWidth, quint16 screenHeight, quint16 frameWidth, quint16 frameHeight,
                        quint16 left = 0)
{
    const auto le16 = [](quint16 value) {
        QByteArray bytes(2, '\0');
        qToLittleEndian<quint16>(value, bytes.data());
        return bytes;
    };
    return "GIF89a" + le16(screenWidth) + le16(screenHeight) + QByteArray(3, '\0') + "," + le16(left) + le16(0)
           + le16(frameWidth) + le16(frameHeight) + QByteArray(1, '\0') + QByteArray("\x02\x02\x4c\x01\x00;", 6);
}

} // namespace pierlane::testsupport
