#pragma once

// Where the webcam recording appears: the canvas corner of its overlay, and
// the pieces of webcam recordings placed on the edited timeline.

#include "foundation/RawValue.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace pierlane {

enum class RecorderWebcamPosition { bottomRight, bottomLeft, topRight, topLeft };

QString rawValue(RecorderWebcamPosition position);
template <> std::optional<RecorderWebcamPosition> fromRawValue<RecorderWebcamPosition>(const QString& raw);
template <> const std::vector<RecorderWebcamPosition>& allCases<RecorderWebcamPosition>();

inline size_t qHash(RecorderWebcamPosition position, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(position), seed);
}

// One piece of a webcam recording: sourceStart...sourceEnd of the file,
// played at `speed` from timelineStart on the edited timeline.
struct RecorderWebcamSegment {
    QUrl sourceURL;
    double sourceStart = 0;   // seconds into the source file
    double sourceEnd = 0;     // seconds into the source file
    double timelineStart = 0; // seconds on the edited timeline
    double speed = 1;

    // The time the piece covers on the edited timeline.
    double timelineDuration() const { return (sourceEnd - sourceStart) / speed; }

    // The segment unchanged, or RecorderRenderException(invalidOptions):
    // a file URL, finite times, 0 <= sourceStart < sourceEnd,
    // timelineStart >= 0, speed 0.25...4 and a finite duration.
    RecorderWebcamSegment validated() const;

    QJsonObject toJson() const;
    // Every key is required; a missing, null or mistyped one throws
    // JsonDecodeError. Nothing is checked.
    static RecorderWebcamSegment fromJson(const QJsonObject& object);

    friend bool operator==(const RecorderWebcamSegment&, const RecorderWebcamSegment&) = default;
};

} // namespace pierlane
