#pragma once

// The animation kit every view shares: pure curves (a damped spring, the
// ease-out curve, cubic keyframes of one number) and `Animator`, a small
// driver on Qt's animation timer that moves one number along such a curve.
// Times are seconds. QtCore only, so models and services may hold an Animator
// without pulling in widgets.

#include <QObject>
#include <QVariantAnimation>

#include <variant>
#include <vector>

namespace pierlane {

// A spring of unit mass given the way designers tune it: `response` is the
// period of the undamped oscillation (seconds) and `dampingFraction` the ratio
// to critical damping (1 = critically damped, no overshoot; below 1 it
// bounces; above 1 it creeps). Stiffness = (2π/response)², damping =
// 4π·dampingFraction/response.
//
// Interrupted springs carry their velocity into the next one (see Animator);
// there is no separate blend period.
struct Spring {
    double response = 0.55;
    double dampingFraction = 0.825;

    double stiffness() const;
    double damping() const;

    // The offset from the resting point at time t of a spring released at
    // offset x0 with velocity v0 (units per second). Negative t counts as 0.
    double displacement(double t, double x0, double v0 = 0) const;
    // The velocity of that motion at time t.
    double velocity(double t, double x0, double v0 = 0) const;

    // Progress of a move from 0 to 1 started at rest: 0 at t = 0, tending to 1.
    double value(double t) const { return 1 + displacement(t, -1); }

    // The time after which the offset stays within `epsilon` of rest for good,
    // for a spring released at x0 with velocity v0. For a bouncing spring it
    // is read from the envelope of the oscillation (so it never ends early);
    // without damping the spring never settles and the result is infinite.
    double settleTime(double x0 = -1, double v0 = 0, double epsilon = 0.001) const;

    friend bool operator==(const Spring&, const Spring&) = default;
};

// The ease-out timing curve, cubic-bezier(0, 0, 0.58, 1): starts fast, ends
// gently. `fraction` is the elapsed fraction of the duration (clamped to
// 0...1); the result is the progress, 0 at the start and 1 at the end.
double easeOutProgress(double fraction);

// A general cubic Bézier timing curve from (0,0) to (1,1) with control points
// (x1,y1) and (x2,y2), x1 and x2 within 0...1.
double cubicBezierProgress(double x1, double y1, double x2, double y2, double fraction);

// Ease-out over a duration.
struct EaseOut {
    double duration = 0.35;

    // Progress at time t: 0 before the start, 1 from the end on.
    double value(double t) const;

    friend bool operator==(const EaseOut&, const EaseOut&) = default;
};

// One keyframe: the number travels to `target` over `duration` seconds.
struct CubicKeyframe {
    double target = 0;
    double duration = 0;

    friend bool operator==(const CubicKeyframe&, const CubicKeyframe&) = default;
};

// Cubic keyframes of one number: a smooth curve starting at `initial` that
// passes through every keyframe's target at the end of its duration. Each
// stretch is a cubic Hermite segment; the velocity at an inner keyframe comes
// from its neighbours (Catmull-Rom: the change from the previous target to the
// next one over the time between them), and the motion starts and ends at rest
// (velocity 0 at the initial value and at the last target). Like any such
// curve it may overshoot a target that lies between two higher (or lower)
// neighbours.
struct KeyframeTrack {
    double initial = 0;
    std::vector<CubicKeyframe> keyframes;

    // The sum of the keyframes' durations.
    double duration() const;
    // The number at time t: `initial` before the start, the last target from
    // the end on.
    double value(double t) const;

    friend bool operator==(const KeyframeTrack&, const KeyframeTrack&) = default;
};

// How an Animator moves to a new target.
using AnimationCurve = std::variant<Spring, EaseOut>;

// Drives one number from where it is to a target along a curve, on Qt's
// animation timer, and reports every step through valueChanged. A new target
// while moving starts from the current value; a spring also keeps the current
// velocity. With reduced motion on every change jumps at once, and turning it
// on mid-way jumps to where the motion was going.
class Animator : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
public:
    explicit Animator(double value = 0, QObject* parent = nullptr);

    double value() const { return m_value; }
    // Where the current motion ends (the value itself when at rest).
    double target() const { return m_target; }
    bool isRunning() const;

    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);

    // Moves to `target` along `curve`; jumps when reduced motion is on. A
    // target equal to the current one while moving keeps the motion.
    void animateTo(double target, const AnimationCurve& curve);
    // Plays the keyframes from their start; ends at their last target. With
    // reduced motion on it jumps to that target.
    void play(const KeyframeTrack& track);
    // Stops any motion and sets the value.
    void jumpTo(double value);
    // Stops where the value is now.
    void stop();

signals:
    void valueChanged(double value);
    void reduceMotionChanged(bool on);
    // A motion played to its end (not sent for jumps, stop() or jumpTo()).
    void finished();

private:
    struct SpringMotion {
        Spring spring;
        double x0 = 0; // start offset from the target
        double v0 = 0;
    };
    struct EaseMotion {
        EaseOut ease;
        double from = 0;
    };
    using Motion = std::variant<std::monostate, SpringMotion, EaseMotion, KeyframeTrack>;

    void start(Motion motion, double target, double duration);
    void step(double t);
    void setValue(double value);
    double currentVelocity() const;
    double elapsed() const;

    QVariantAnimation m_clock; // runs from 0 to the motion's duration, linearly
    Motion m_motion;
    double m_value = 0;
    double m_target = 0;
    bool m_reduceMotion = false;
};

} // namespace pierlane
