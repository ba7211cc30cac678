#pragma once

// The failures of everything that works on scenes and on the timeline built
// from them, each with the one sentence the user sees for it.

#include "foundation/RawValue.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace pierlane {

// In declaration order.
enum class RecorderTimelineError {
    empty,              // a timeline without scenes where one is needed
    tooManyClips,       // more than 32 scenes
    duplicateID,        // two scenes share an identifier
    unknownClip,        // an operation names a scene that is not in the list
    invalidRange,       // a scene shorter than a tenth of a second of edited video, or out of range
    invalidSpeed,       // a speed outside 0.25...4 or not finite
    invalidPosition,    // a position outside the edited timeline
    nonLocalMedia,      // a source that is not a file URL
    durationLimit,      // an edited timeline longer than 24 hours
    missingVideo,       // a source without a video track
    outsideSource,      // a scene ending after its source does
    invalidGeometry,    // a source video whose size or orientation cannot be used
    tooManyAudioTracks, // a source with more than 32 audio tracks
    invalidMotion,      // unusable pointer-motion data for a scene
    motionLimit,        // more pointer-motion data than the timeline may carry
    composition,        // the scenes' tracks could not be put together
};

QString rawValue(RecorderTimelineError error);
template <> std::optional<RecorderTimelineError> fromRawValue<RecorderTimelineError>(const QString& raw);
template <> const std::vector<RecorderTimelineError>& allCases<RecorderTimelineError>();

// The user-facing sentence of each failure (its error description).
QString message(RecorderTimelineError error);

inline size_t qHash(RecorderTimelineError error, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(error), seed);
}

// The thrown form, for the operations that fail with a RecorderTimelineError.
class RecorderTimelineException : public std::exception {
public:
    explicit RecorderTimelineException(RecorderTimelineError error);

    RecorderTimelineError error() const { return m_error; }
    QString errorDescription() const { return message(m_error); }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    RecorderTimelineError m_error;
    QByteArray m_what;
};

} // namespace pierlane
