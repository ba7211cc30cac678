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
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > largestSide
        || size.height() > largestSide || qint64(size.width()) * size.height() > largestArea)
        return std::nullopt;
    reader.setAutoTransform(true);
    if (qMax(size.width(), size.height()) > thumbnailSide)
        reader.setScaledSize(size.scaled(thumbnailSide, thumbnailSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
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
