#pragma once

// The failures of the caption feature, each with the message every caller
// shows unchanged.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

// In declaration order.
enum class RecorderCaptionError {
    invalidTiming,
    invalidText,
    tooManyCaptions,
    fileTooLarge,
    invalidSRT,
    noAudio,
    silentAudio,
    durationLimit,
    decodeFailed,
    bufferLimit,
    onDeviceUnavailable,
    missingUsageDescription,
    permissionDenied,
    timedOut,
    noSpeech,
    recognitionFailed,
};

QString rawValue(RecorderCaptionError error);
template <> std::optional<RecorderCaptionError> fromRawValue<RecorderCaptionError>(const QString& raw);
template <> const std::vector<RecorderCaptionError>& allCases<RecorderCaptionError>();

// The user-facing message of each failure (its error description).
QString message(RecorderCaptionError error);

inline size_t qHash(RecorderCaptionError error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error), seed);
}

// The thrown form.
class RecorderCaptionException : public std::exception {
public:
    explicit RecorderCaptionException(RecorderCaptionError error);

    RecorderCaptionError error() const { return m_error; }
    QString errorDescription() const { return message(m_error); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    RecorderCaptionError m_error;
    QByteArray m_what;
};

} // namespace pierlane
