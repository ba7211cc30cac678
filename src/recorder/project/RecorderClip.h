#pragma once

// One scene of an edit: a range of a local source video played at a chosen
// speed. The edited timeline is the scenes laid end to end, each taking
// (end - start) / speed seconds of it. Every path that accepts a scene checks
// it with validate(), the one scene rule.

#include <QJsonObject>
#include <QUrl>
#include <QUuid>

namespace pierlane {

// The bounds of a scene list, which a project's scenes keep too: at most 32
// scenes and 24 hours of edited video.
inline constexpr qsizetype maximumTimelineClips = 32;
inline constexpr double maximumTimelineLength = 86400;

struct RecorderClip {
    QUuid id;
    QUrl sourceURL;
    double start = 0; // seconds in the source
    double end = 0;   // seconds in the source
    double speed = 1; // playback rate: 2 plays twice as fast

    // The time the scene takes on the edited timeline.
    double editedLength() const { return (end - start) / speed; }

    // Throws RecorderTimelineException: nonLocalMedia, then invalidSpeed,
    // then invalidRange (0 <= start < end <= 604,800 and at least 0.1 s of
    // edited video); the first rule broken decides.
    void validate() const;

    // All five keys, the source as a URL string.
    QJsonObject toJson() const;
    // A missing or null id gets a fresh one, a missing or null speed is 1;
    // a missing or mistyped source, start or end throws JsonDecodeError.
    // The decoded scene is validated.
    static RecorderClip fromJson(const QJsonObject& object);

    // Field by field, doubles numerically (a NaN equals nothing).
    friend bool operator==(const RecorderClip&, const RecorderClip&) = default;
};

} // namespace pierlane
