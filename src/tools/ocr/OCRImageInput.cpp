/*
 * Reads a local file into bytes and turns bytes into an image of bounded size, with each refusal
 * given as an outcome. decode() goes from cheap to costly: limits and byte count, then the probed
 * size, then the pixels, so an oversized image is turned away before it is decoded. The decoded
 * image is measured again, so the result does not rest on the declared size alone.
 */
#include "tools/ocr/OCRImageInput.h"

#include "foundation/SafeFileRead.h"


#include <cmath>

namespace pierlane::OCRImageInput {

OCROutcome<QByteArray> read(const QUrl& url, qint64 limit, const TaskCancellation* cancellation)
{
    if (!url.isLocalFile())
        return OCRError::localImageRequired;
    // A caller can tighten the default input limit but not raise it.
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
    // With decodedBytes at 8,000,000 the division gives 1,000,000 and the side is 1000; at 4 bytes
    // per pixel such a square takes 4,000,000 bytes, half the allowance.
    const qint64 byBytes = qint64(std::sqrt(double(limits.decodedBytes / 8)));
    return std::min(limits.recognitionDimension, byBytes);
}

OCROutcome<QImage> decode(const QByteArray& data, const OCRLimits& limits, const TaskCancellation* cancellation)
{
    // Qt's plugins alone: callers that hold the platform's codecs pass the
    // front that has them.
    return decode(ImageCodecs(), data, limits, cancellation);
}

OCROutcome<QImage> decode(const ImageCodecs& codecs, const QByteArray& data, const OCRLimits& limits,
                          const TaskCancellation* cancellation)
{
    // A 1 × 1 size tests the limits themselves before the data is looked at.
    if (auto error = limits.validate(1, 1))
        return *error;
    if (data.size() > limits.inputBytes)
        return OCRError::imageTooLarge;
    const auto probed = codecs.probe(data);
    const ImageCodecs::Probe* probe = std::get_if<ImageCodecs::Probe>(&probed);
    if (!probe)
        return OCRError::malformedImage;
    if (probe->imageCount > 1)
        return OCRError::multipleImages;
    const QSize declared = probe->size;
    if (!declared.isValid())
        return OCRError::malformedImage;
    // QSize counts 0 as valid, so an empty side passes the check above and is refused here.
    if (declared.width() <= 0 || declared.height() <= 0 || declared.width() > limits.sourceDimension
        || declared.height() > limits.sourceDimension)
        return OCRError::imageTooLarge;
    if (auto error = limits.validate(declared.width(), declared.height()))
        return *error;
    const qint64 cap = sizeCap(limits);
    if (cap < 1)
        return OCRError::imageTooLarge;
    if (cancelled(cancellation))
        return OCRCancelled{};

    const QImage image = codecs.decode(data, *probe, int(cap), cancellation);
    if (cancelled(cancellation))
        return OCRCancelled{};
    if (image.isNull())
        return OCRError::malformedImage;
    // The height is tested for 0 before it divides. Dividing the allowance, where a product of
    // line and height could grow large, keeps the comparison free of overflow.
    if (image.width() == 0 || image.height() == 0
        || std::max(image.width(), image.height()) > limits.recognitionDimension
        || qint64(image.bytesPerLine()) > limits.decodedBytes / image.height())
        return OCRError::imageTooLarge;
    return image;
}

} // namespace pierlane::OCRImageInput
