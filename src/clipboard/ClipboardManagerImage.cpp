#include "clipboard/ClipboardManagerImage.h"

#include "clipboard/ClipboardManagerPasteboardPolicy.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace pierlane::ClipboardManagerImage {

namespace {

bool acceptedFormat(const QByteArray& format)
{
    static const QList<QByteArray> formats{"png", "jpeg", "jpg", "tiff", "tif", "gif", "heic", "heif", "webp"};
    return formats.contains(format.toLower());
}

quint16 littleEndian16(const QByteArray& data, qsizetype at)
{
    return quint16(quint8(data.at(at)) | (quint8(data.at(at + 1)) << 8));
}

// The picture a GIF decodes to: Qt's reader reports a size of its own making,
// but paints the first frame on a canvas of the logical screen, grown to hold
// the frame. A 25-byte file can claim a canvas of 60,000 pixels by 4, or
// 505 by 27,000 (54 MB decoded), while the reader reports 1 by 4. Nothing
// when the file ends before its first frame's descriptor.
std::optional<QSize> gifCanvas(const QByteArray& data)
{
    constexpr qsizetype screenEnd = 13; // signature, version, logical screen descriptor
    if (data.size() < screenEnd)
        return std::nullopt;
    const int screenWidth = littleEndian16(data, 6);
    const int screenHeight = littleEndian16(data, 8);
    const quint8 screenFlags = quint8(data.at(10));
    qsizetype at = screenEnd;
    if (screenFlags & 0x80)
        at += 3 * (qsizetype(1) << ((screenFlags & 0x07) + 1)); // the global colour table
    while (at < data.size()) {
        const quint8 introducer = quint8(data.at(at));
        if (introducer == 0x2c) { // image descriptor: left, top, width, height
            if (at + 9 > data.size())
                return std::nullopt;
            const int right = littleEndian16(data, at + 1) + littleEndian16(data, at + 5);
            const int bottom = littleEndian16(data, at + 3) + littleEndian16(data, at + 7);
            return QSize(qMax(screenWidth, right), qMax(screenHeight, bottom));
        }
        if (introducer != 0x21 || at + 2 > data.size()) // only extensions come before it
            return std::nullopt;
        at += 2; // introducer and label, then data sub-blocks up to an empty one
        while (at < data.size() && quint8(data.at(at)) != 0)
            at += 1 + quint8(data.at(at));
        ++at;
    }
    return std::nullopt;
}

bool withinSourceLimits(const QSize& size)
{
    return size.isValid() && size.width() >= 1 && size.height() >= 1 && size.width() <= largestSide
           && size.height() <= largestSide && qint64(size.width()) * size.height() <= largestArea;
}

} // namespace

std::optional<QByteArray> thumbnail(const QByteArray& data, int inputLimit)
{
    if (data.isEmpty() || data.size() > inputLimit)
        return std::nullopt;
    QBuffer input;
    input.setData(data);
    if (!input.open(QIODevice::ReadOnly))
        return std::nullopt;
    QImageReader reader(&input);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead() || !acceptedFormat(reader.format()))
        return std::nullopt;
    // The header's size, read before any pixel is decoded.
    QSize size = reader.size();
    if (!withinSourceLimits(size))
        return std::nullopt;
    if (reader.format().toLower() == "gif") {
        const std::optional<QSize> canvas = gifCanvas(data);
        if (!canvas || !withinSourceLimits(*canvas))
            return std::nullopt;
        size = *canvas;
    }
    reader.setAutoTransform(true);
    if (qMax(size.width(), size.height()) > thumbnailSide)
        reader.setScaledSize(size.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // A picture larger than its header said is refused rather than kept: the
    // history keeps no thumbnail with a side over 640 pixels.
    if (image.isNull() || image.width() > thumbnailSide || image.height() > thumbnailSide)
        return std::nullopt;
    // No floating-point or 16-bit-per-channel pixels in the thumbnail.
    if (image.depth() > 32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QByteArray png;
    QBuffer output(&png);
    if (!output.open(QIODevice::WriteOnly))
        return std::nullopt;
    QImageWriter writer(&output, "png");
    if (!writer.write(image) || png.size() > thumbnailLimit)
        return std::nullopt;
    return png;
}

std::optional<ClipboardManagerItem> prepare(const ClipboardManagerSnapshot& snapshot)
{
    namespace Policy = ClipboardManagerPasteboardPolicy;
    std::optional<ClipboardManagerItem> item = Policy::item(snapshot);
    if (!item)
        return std::nullopt;
    const auto& representations = item->representations;
    QByteArray image;
    if (representations.contains(Policy::pngType))
        image = representations.value(Policy::pngType);
    else if (representations.contains(Policy::tiffType))
        image = representations.value(Policy::tiffType);
    else
        return item;
    item->thumbnailPNG = thumbnail(image, captureInputLimit);
    if (item->kind == ClipboardManagerKind::image && !item->thumbnailPNG)
        return std::nullopt;
    return item;
}

} // namespace pierlane::ClipboardManagerImage
