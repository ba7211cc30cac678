#pragma once

// The recorder's own failures, each with the one sentence the user sees for
// it, and the thrown form the capture steps use to hand one up.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

struct RecordingError {
    // In declaration order.
    enum class Kind {
        writer,             // the video or webcam writer, or the microphone, failed (`detail`)
        lowDiskSpace,       // too little free space before a take (`available`, `needed`)
        kept,               // publishing failed; the staged video was kept (`url`)
        targetGone,         // the chosen display or window no longer exists
        privacyUnavailable, // our own windows could not be kept out of the capture
        invalidDimensions,  // the capture size could not be fitted
        empty,              // no usable frame was captured
        save,               // the staged output could not be created or published
        invalidTrim,        // a trim range an export cannot take
    };

    Kind kind = Kind::save;
    QString detail;      // only for `writer`
    qint64 available = 0; // only for `lowDiskSpace`: free bytes
    qint64 needed = 0;    // only for `lowDiskSpace`: bytes a take needs at least
    QUrl url;            // only for `kept`: the file that was kept

    static RecordingError writer(QString detail) { return {Kind::writer, std::move(detail), 0, 0, {}}; }
    static RecordingError lowDiskSpace(qint64 available, qint64 needed)
    {
        return {Kind::lowDiskSpace, {}, available, needed, {}};
    }
    static RecordingError kept(QUrl url) { return {Kind::kept, {}, 0, 0, std::move(url)}; }
    static RecordingError targetGone() { return {Kind::targetGone, {}, 0, 0, {}}; }
    static RecordingError privacyUnavailable() { return {Kind::privacyUnavailable, {}, 0, 0, {}}; }
    static RecordingError invalidDimensions() { return {Kind::invalidDimensions, {}, 0, 0, {}}; }
    static RecordingError empty() { return {Kind::empty, {}, 0, 0, {}}; }
    static RecordingError save() { return {Kind::save, {}, 0, 0, {}}; }
    static RecordingError invalidTrim() { return {Kind::invalidTrim, {}, 0, 0, {}}; }

    // The sentence shown for this failure; never empty. It is also the
    // error's localised description.
    QString errorDescription() const;

    friend bool operator==(const RecordingError&, const RecordingError&) = default;
};

QString rawValue(RecordingError::Kind kind);
template <> std::optional<RecordingError::Kind> fromRawValue<RecordingError::Kind>(const QString& raw);
template <> const std::vector<RecordingError::Kind>& allCases<RecordingError::Kind>();

// The thrown form, for the steps of a take that fail with a RecordingError.
class RecordingException : public std::exception {
public:
    explicit RecordingException(RecordingError error);

    const RecordingError& error() const { return m_error; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    RecordingError m_error;
    QByteArray m_what;
};

} // namespace pierlane
