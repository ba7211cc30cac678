/*
 * Turns errors and stages into their sentences, lists both enums, and checks a request's limits
 * and image size. The switches and the lists are kept by hand, so a new enumerator needs a case
 * and a list entry here. A stage's text doubles as its raw value: ocrStageFromRawValue compares
 * against rawValue, so rewording a sentence changes what it accepts.
 */
#include "tools/ocr/OCRValues.h"

namespace pierlane {

QString message(OCRError error)
{
    switch (error) {
    case OCRError::invalidLimits:
        return QStringLiteral("The image processing limits are invalid.");
    case OCRError::localImageRequired:
        return QStringLiteral("Choose or drop one local image file.");
    case OCRError::unreadableImage:
        return QStringLiteral("The image could not be read. Check its file permissions and try again.");
    case OCRError::malformedImage:
        return QStringLiteral("This is not a complete supported image. Try a PNG, JPEG, HEIC, or TIFF.");
    case OCRError::imageTooLarge:
        // The figures are written out, not taken from a request's limits: 32 MB is the default
        // inputBytes, 32 × 1,048,576, and 24 megapixels the default sourcePixels.
        return QStringLiteral("This image exceeds the safety limit. Use an image under 32 MB and 24 megapixels.");
    case OCRError::multipleImages:
        return QStringLiteral("Choose a single still image, not an animation or multi-page image.");
    case OCRError::recognitionFailed:
        return QStringLiteral("Text recognition could not finish. Try a clearer or smaller image.");
    case OCRError::textTooLarge:
        return QStringLiteral("The recognized text exceeds the 2 MB safety limit. Try a smaller region.");
    case OCRError::screenPermission:
        return QStringLiteral("Screen Recording access is required. Verify access or open System Settings.");
    case OCRError::captureFailed:
        return QStringLiteral("The system could not capture the screen. Verify access and try again.");
    case OCRError::captureTimedOut:
        return QStringLiteral("Screen capture timed out. Try capturing again.");
    case OCRError::saveFailed:
        return QStringLiteral("The text could not be saved. Choose a writable destination and try again.");
    }
    // Reached only by a value outside the enumerators; without a default case a compiler can warn
    // about a missing one.
    return {};
}

const QList<OCRError>& allOCRErrors()
{
    static const QList<OCRError> all{
        OCRError::invalidLimits,     OCRError::localImageRequired, OCRError::unreadableImage,
        OCRError::malformedImage,    OCRError::imageTooLarge,      OCRError::multipleImages,
        OCRError::recognitionFailed, OCRError::textTooLarge,       OCRError::screenPermission,
        OCRError::captureFailed,     OCRError::captureTimedOut,    OCRError::saveFailed,
    };
    return all;
}

std::optional<OCRError> OCRLimits::validate(qint64 width, qint64 height) const
{
    // The defaults serve as the ceiling, so a caller can tighten a limit but not raise it. A zero
    // or negative limit is refused too, before the image size is looked at.
    const OCRLimits upper;
    const auto inRange = [](qint64 value, qint64 top) { return value >= 1 && value <= top; };
    if (!inRange(inputBytes, upper.inputBytes) || !inRange(sourceDimension, upper.sourceDimension)
        || !inRange(sourcePixels, upper.sourcePixels) || !inRange(recognitionDimension, upper.recognitionDimension)
        || !inRange(decodedBytes, upper.decodedBytes) || !inRange(textBytes, upper.textBytes))
        return OCRError::invalidLimits;
    // Runs before the division below, which needs a height above 0. With the defaults 6000 × 4000
    // passes, as 24,000,000 / 4000 is 6000, while 6001 × 4000 is too large.
    if (width <= 0 || height <= 0 || width > sourceDimension || height > sourceDimension)
        return OCRError::imageTooLarge;
    // The same as width × height > sourcePixels, without forming the product.
    if (width > sourcePixels / height)
        return OCRError::imageTooLarge;
    return std::nullopt;
}

QString rawValue(OCRStage stage)
{
    switch (stage) {
    case OCRStage::reading:
        return QStringLiteral("Reading image\u2026");
    case OCRStage::recognizing:
        return QStringLiteral("Recognizing text on this computer\u2026");
    case OCRStage::capturing:
        return QStringLiteral("Select a screen region. Press Escape to cancel.");
    }
    return {};
}

std::optional<OCRStage> ocrStageFromRawValue(const QString& raw)
{
    // Matches the whole sentence exactly, ellipsis included; an empty or unknown text gives
    // nothing.
    for (OCRStage stage : allOCRStages()) {
        if (rawValue(stage) == raw)
            return stage;
    }
    return std::nullopt;
}

const QList<OCRStage>& allOCRStages()
{
    static const QList<OCRStage> all{OCRStage::reading, OCRStage::recognizing, OCRStage::capturing};
    return all;
}

} // namespace pierlane
