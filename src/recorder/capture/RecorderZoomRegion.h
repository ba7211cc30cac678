#pragma once

// A span of a recording in which the user asks the camera to zoom onto a
// chosen spot. Times are seconds on the recording's own clock; the spot is a
// fraction of the frame, x from the left edge and y from the bottom edge.

#include <QJsonObject>
#include <QJsonValue>
#include <QUuid>

namespace pierlane {

struct RecorderZoomRegion {
    static constexpr double defaultX = 0.5;
    static constexpr double defaultY = 0.5;
    static constexpr double defaultZoom = 1.65;

    QUuid id;
    double start = 0;
    double end = 0;
    double x = defaultX;
    double y = defaultY;
    double zoom = defaultZoom; // 1 is the whole frame, 2 the most

    // All six keys, the stored values as they are.
    QJsonObject toJson() const;
    // "id", "start" and "end" are required; a missing "x", "y" or "zoom"
    // takes its default. The spot and the zoom are repaired: not finite gives
    // the default, others are clamped to 0...1 and 1...2. The span is read as
    // it is. A value of the wrong type throws JsonDecodeError.
    static RecorderZoomRegion fromJson(const QJsonValue& value);

    bool operator==(const RecorderZoomRegion&) const = default;
};

} // namespace pierlane
