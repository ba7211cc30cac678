#pragma once

// The plain values every step of text recognition passes around: the limits
// that bound one request, the failures with the sentences the window shows
// unchanged, the progress stages whose raw values are status texts, the
// result, and the token by which stale work is recognised. Safe to create
// and copy on any thread.

#include <QString>
#include <QUuid>

#include <QList>

#include <optional>
#include <variant>

namespace pierlane {

enum class OCRError {
    invalidLimits,
    localImageRequired,
    unreadableImage,
    malformedImage,
    imageTooLarge,
    multipleImages,
    recognitionFailed,
    textTooLarge,
    screenPermission,
    captureFailed,
    captureTimedOut,
    saveFailed,
};

// The sentence shown for `error`, word for word.
QString message(OCRError error);
const QList<OCRError>& allOCRErrors();

// The user (or whoever owns the request) gave up: never a failure, and shown
// as a cancellation.
struct OCRCancelled {
    friend bool operator==(OCRCancelled, OCRCancelled) { return true; }
};

// What a step of recognition ends with: its value, a failure or the
// cancellation.
template <typename T>
using OCROutcome = std::variant<T, OCRError, OCRCancelled>;

// The failure or the cancellation `outcome` ended with, as an outcome of
// another step; nothing when it holds its value.
template <typename To, typename From>
std::optional<OCROutcome<To>> stopOf(const OCROutcome<From>& outcome)
{
    if (const OCRError* error = std::get_if<OCRError>(&outcome))
        return OCROutcome<To>(*error);
    if (std::holds_alternative<OCRCancelled>(outcome))
        return OCROutcome<To>(OCRCancelled{});
    return std::nullopt;
}

struct OCRLimits {
    // A value made without arguments holds the one set every caller
    // passes: the upper end of every accepted range.
    qint64 inputBytes = 33'554'432;
    qint64 sourceDimension = 32'768;
    qint64 sourcePixels = 24'000'000;
    qint64 recognitionDimension = 4'096;
    qint64 decodedBytes = 67'108'864;
    qint64 textBytes = 2'097'152;

    // Nothing when the limits are in range and a `width` × `height` image
    // fits them; otherwise why not. Pass 1 × 1 to check the limits alone.
    std::optional<OCRError> validate(qint64 width, qint64 height) const;

    friend bool operator==(const OCRLimits&, const OCRLimits&) = default;
};

enum class OCRStage {
    reading,
    recognizing,
    capturing,
};

// The status text shown while the stage lasts.
QString rawValue(OCRStage stage);
std::optional<OCRStage> ocrStageFromRawValue(const QString& raw);
const QList<OCRStage>& allOCRStages();

struct OCRResult {
    // The recognised lines joined by a line feed; empty when nothing was read.
    QString text;
    // The pixel size of the image that was recognised (after any reduction).
    qint64 width = 0;
    qint64 height = 0;

    friend bool operator==(const OCRResult&, const OCRResult&) = default;
};

struct OCRGeneration {
    QUuid current;
};

} // namespace pierlane
