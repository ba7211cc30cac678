#include "tools/ocr/OCRImageInput.h"

#include "foundation/SafeFileRead.h"

#include <QBuffer>
#include <QImageReader>

#include <cmath>

namespace pierlane::OCRImageInput {

namespace {

// A JPEG whose end-of-image marker is missing was cut short: its decoder
// fills the missing rows with grey instead of failing, and recognising half a
// picture would pass for a result.
bool jpegIsComplete(const QByteArray& data)
{
    qsizetype end = data.size();
    while (end > 0 && data.at(end - 1) == '\0')
        --end;
    return end >= 2 && uchar(data.at(end - 2)) == 0xFF && uchar(data.at(end - 1)) == 0xD9;
}

} // namespace

OCROutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation)
{
    if (!url.isLocalFile())
        return OCRError::localImageRequired;
    if (limit < 1 || limit > OCRLimits{}.inputBytes)
        return OCRError::invalidLimits;
    QByteArray bytes;
    switch (SafeFileRead::readBounded(url.toLocalFile(), limit, bytes, cancellation)) {
    case SafeFileRead::BoundedRead::read:
        return bytes;
    case SafeFileRead::BoundedRead::notRegular:
        return OCRError::localImageRequired;
    case SafeFileRead::BoundedRead::empty:
        return OCRError::malformedImage;
    case SafeFileRead::BoundedRead::tooLarge:
        return OCRError::imageTooLarge;
    case SafeFileRead::BoundedRead::cancelled:
        return OCRCancelled{};
    case SafeFileRead::BoundedRead::unopenable:
    case SafeFileRead::BoundedRead::failed:
        break;
    }
    return OCRError::unreadableImage;
}

qint64 sizeCap(const OCRLimits& limits)
{
    const qint64 byBytes = qint64(std::sqrt(double(limits.decodedBytes / 8)));
    return std::min(limits.recognitionDimension, byBytes);
}

OCROutcome<QImage> decode(const QByteArray& data, const OCRLimits& limits, const TaskCancellation* cancellation)
{
    if (auto error = limits.validate(1, 1))
        return *error;
    if (data.size() > limits.inputBytes)
        return OCRError::imageTooLarge;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return OCRError::malformedImage;
    const QByteArray format = reader.format();
    // Animations and multi-page files say how many images they hold; a
    // reader that cannot count answers 0 and holds one.
    if (reader.imageCount() > 1)
        return OCRError::multipleImages;
    const QSize declared = reader.size();
    if (!declared.isValid())
        return OCRError::malformedImage;
    if (declared.width() <= 0 || declared.height() <= 0 || declared.width() > limits.sourceDimension
        || declared.height() > limits.sourceDimension)
        return OCRError::imageTooLarge;
    if (auto error = limits.validate(declared.width(), declared.height()))
        return *error;
    const qint64 cap = sizeCap(limits);
    if (cap < 1)
        return OCRError::imageTooLarge;
    if (format == "jpeg" && !jpegIsComplete(data))
        return OCRError::malformedImage;
    if (cancelled(cancellation))
        return OCRCancelled{};

    const qint64 longer = std::max(declared.width(), declared.height());
    if (longer > cap) {
        const double factor = double(cap) / double(longer);
        const auto side = [factor, cap](int pixels) {
            return int(std::clamp<qint64>(qint64(std::floor(pixels * factor)), 1, cap));
        };
        reader.setScaledSize(QSize(side(declared.width()), side(declared.height())));
    }
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return OCRError::malformedImage;
    // A reader may hand back another size than its header declared (a GIF
    // frame larger than its screen); the cap holds whatever it returns.
    if (std::max(image.width(), image.height()) > cap)
        image = image.scaled(QSize(int(cap), int(cap)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return OCRError::malformedImage;
    if (image.width() == 0 || image.height() == 0
        || std::max(image.width(), image.height()) > limits.recognitionDimension
        || qint64(image.bytesPerLine()) > limits.decodedBytes / image.height())
        return OCRError::imageTooLarge;
    return image;
}

} // namespace pierlane::OCRImageInput
