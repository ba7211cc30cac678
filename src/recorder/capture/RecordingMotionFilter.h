#pragma once

// The camera that follows the pointer during a take, twenty readings a
// second. With automatic zoom a click starts a zoom towards 1.65 on the
// clicked spot that holds for at least 1.6 seconds; with pointer following
// it then keeps following while the pointer moves (activity within 1.2
// seconds), without it it stays on the spot until the time is up or the
// pointer strays more than 0.22 away. Pointer following alone gives a gentle
// 1.3 that follows a moving pointer. Otherwise the camera eases back to the
// whole frame, centred; in faster (0.24 s) than out (0.42 s).

#include "recorder/capture/RecordingMotionTrack.h"

#include <QPointF>

#include <limits>
#include <optional>

namespace pierlane {

// The three choices of a take's options the pointer motion reads; the
// session fills them from the take's options snapshot.
struct RecordingMotionOptions {
    bool followMouse = false;
    bool autoZoom = false;
    bool recordsPointer = false;

    bool any() const { return followMouse || autoZoom || recordsPointer; }
    friend bool operator==(const RecordingMotionOptions&, const RecordingMotionOptions&) = default;
};

struct RecordingMotionFilter {
    static constexpr double never = -std::numeric_limits<double>::infinity();

    double x = 0.5; // the smoothed centre in video points, not clamped
    double y = 0.5;
    double zoom = 1.0;
    double lastTime = 0;
    bool previousPressed = false;
    double lastActivity = never; // the last movement, press or click
    double lastClick = never;    // the click holding an automatic zoom
    std::optional<QPointF> activityPoint;
    QPointF focus{0.5, 0.5}; // where that click was

    // One reading at video time t: the pointer's video point (none when it
    // is outside the captured area), the button held now, and whether a
    // press was counted since the previous reading. A reading before the
    // last one changes nothing and repeats the current camera at the last
    // time.
    RecordingMotionSample sample(double time, std::optional<QPointF> point, bool pressed, bool clicked,
                                 const RecordingMotionOptions& options);

    friend bool operator==(const RecordingMotionFilter&, const RecordingMotionFilter&) = default;
};

} // namespace pierlane
