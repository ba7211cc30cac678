#pragma once

// One scene placed on the edited timeline: which stretch of which source it
// shows, at what speed, and where on the edited timeline it begins and how
// long it lasts there.

#include <QUrl>
#include <QUuid>

#include <optional>

namespace pierlane {

struct RecorderTimelineSegment {
    QUuid clipID;
    QUrl sourceURL;
    double sourceStart = 0;   // seconds in the source
    double sourceEnd = 0;     // seconds in the source
    double speed = 1;
    double timelineStart = 0; // seconds on the edited timeline: the lengths of the scenes before it
    double duration = 0;      // (sourceEnd - sourceStart) / speed

    double timelineEnd() const { return timelineStart + duration; }

    // The source moment shown at edited time `at`, held within the scene's
    // source range; nothing when `at` is not finite or lies more than 1e-9 s
    // outside the scene, so that a time rounded a hair past either edge
    // still finds it.
    std::optional<double> sourceTime(double at) const;

    friend bool operator==(const RecorderTimelineSegment&, const RecorderTimelineSegment&) = default;
};

} // namespace pierlane
