#pragma once

// One reading of the pointer during a take, twenty a second. The position is
// a fraction of the captured frame, x from the left edge and y from the
// bottom edge; the time is seconds on the take's clock (or on the edited
// timeline once the timeline has mapped the track).

#include <QJsonObject>
#include <QJsonValue>

#include <vector>

namespace pierlane {

struct RecorderCursorSample {
    double time = 0;
    double x = 0;
    double y = 0;
    bool visible = false; // the pointer was inside the captured area
    bool pressed = false; // the primary button was held
    bool clicked = false; // a primary-button click began since the previous reading

    // Exactly the six keys.
    QJsonObject toJson() const;
    // All six keys are required; a missing key or a wrong type throws
    // JsonDecodeError. Other keys are ignored.
    static RecorderCursorSample fromJson(const QJsonValue& value);

    // A list the drawing and the sidecar can rely on: at most
    // maximumMotionSamples samples, times finite, not negative and never
    // going back, positions finite and within 0...1. The empty list passes.
    static bool valid(const std::vector<RecorderCursorSample>& samples);

    bool operator==(const RecorderCursorSample&) const = default;
};

} // namespace pierlane
