#pragma once

// The spring state of one moving notch frame and the frame-timing record of
// the animator that drives it. The spring is the animation kit's critically
// damped Spring, solved exactly over each step, so a late frame moves the
// panel the right distance instead of overshooting.
//
// The spring works on four components of a frame, always in this order: the
// horizontal centre, the top edge, the width and the height. Qt's y axis grows
// downwards, so the top edge is the frame's minimum y (a window system with y
// growing upwards would animate its maximum y; the velocity of that component
// has the opposite sign here, the motion on screen is the same). Animating
// these instead of the origin keeps the top centre of the panel, where the
// notch sits, fixed whenever the target keeps it fixed.

#include <QRectF>

#include <array>
#include <limits>

namespace pierlane {

struct NotchMotion {
    // A settled motion is within this distance (points) of its target on
    // every component...
    static constexpr double settleDistance = 0.15;
    // ...and slower than this (points per second) on every component.
    static constexpr double settleSpeed = 2;
    // A step never covers more than this many seconds.
    static constexpr double longestStep = 1;
    // The shortest spring period (seconds).
    static constexpr double shortestResponse = 0.1;

    QRectF frame;
    // Velocities of the centre x, top edge, width and height, in points per
    // second. A new motion starts at rest.
    std::array<double, 4> velocity{0, 0, 0, 0};

    NotchMotion() = default;
    explicit NotchMotion(const QRectF& frame, const std::array<double, 4>& velocity = {0, 0, 0, 0})
        : frame(frame)
        , velocity(velocity)
    {
    }

    // The four spring components of a rect, and the rect they describe (the
    // origin uses the components before the size is limited to 0).
    static std::array<double, 4> components(const QRectF& rect);
    static QRectF rect(const std::array<double, 4>& components);

    // Advances one display frame of `elapsed` seconds toward `target` with a
    // spring of period `response` seconds. Returns true once settled: the
    // frame is then exactly the target and the velocities are zero.
    bool advance(const QRectF& target, double elapsed, double response);
};

// When the frames of the animator arrived and whether they came late.
struct NotchMotionBudget {
    // A tick later than this after the previous one is late (seconds).
    static constexpr double lateTick = 1.0 / 24;
    // More late ticks in a row than this lower the frame rate.
    static constexpr int tolerableLateTicks = 2;
    // Requests further apart than this (seconds) start with a fresh budget.
    static constexpr double requestMemory = 1.2;

    // Uptime in seconds of the latest animation request.
    double lastRequest = -std::numeric_limits<double>::infinity();
    // How many ticks in a row arrived late.
    int delayedFrames = 0;
    // Frames have been late more than twice in a row since the last reset;
    // the animator then runs at its reduced rate.
    bool constrained = false;

    // Notes a request at uptime `now`; forgets the late frames when the
    // previous request is more than `requestMemory` ago.
    void noteRequest(double now);
    // Notes a tick `elapsed` seconds after the previous one (positive).
    // Returns true when this tick newly constrained the budget.
    bool noteTick(double elapsed);

    friend bool operator==(const NotchMotionBudget&, const NotchMotionBudget&) = default;
};

} // namespace pierlane
