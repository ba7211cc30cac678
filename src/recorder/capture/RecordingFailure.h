#pragma once

// What a failed take or request finally shows: the sentence, and whether the
// cure is the Screen Recording permission in the settings. classify() turns
// whatever a take's steps failed with into one.

#include "platform/ScreenCapture.h"
#include "recorder/capture/RecordingError.h"

#include <QString>

#include <exception>
#include <variant>

namespace pierlane {

// The take's work was cancelled before it ended.
struct RecordingCancelled {
    friend bool operator==(const RecordingCancelled&, const RecordingCancelled&) = default;
};

// The thrown form of a cancellation.
class RecordingCancelledException : public std::exception {
public:
    const char* what() const noexcept override { return "Recording cancelled."; }
};

// Any other failure, with the sentence its source gives for it.
struct OtherRecordingFailure {
    QString description;
    friend bool operator==(const OtherRecordingFailure&, const OtherRecordingFailure&) = default;
};

// Everything a take's steps can fail with: a cancellation, the recorder's own
// error, the screen capture's error (by domain and code), anything else.
using RecordingFailureCause = std::variant<RecordingCancelled, RecordingError, ScreenCaptureError, OtherRecordingFailure>;

struct RecordingFailure {
    static inline const QString cancelledText = QStringLiteral("Recording cancelled.");

    QString message;
    bool needsSettings = false;

    // `preflight`: whether Screen Recording access counts as granted right
    // now. Never fails: an unknown failure shows its own description.
    static RecordingFailure classify(const RecordingFailureCause& cause, bool preflight);
    // The same for a thrown failure: RecordingException, a cancellation,
    // ScreenCaptureException, or any other exception by its text.
    static RecordingFailure classify(const std::exception_ptr& thrown, bool preflight);

    friend bool operator==(const RecordingFailure&, const RecordingFailure&) = default;
};

// The thrown form of a screen capture's error.
class ScreenCaptureException : public std::exception {
public:
    explicit ScreenCaptureException(ScreenCaptureError error);

    const ScreenCaptureError& error() const { return m_error; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    ScreenCaptureError m_error;
    QByteArray m_what;
};

} // namespace pierlane
