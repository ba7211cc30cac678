/*
 * Evaluates damped springs, timing curves and keyframe tracks as pure functions of time, and plays
 * them through one Qt clock. Each spring query solves the motion afresh in SpringSolution, so a
 * Spring holds nothing but its two parameters. An Animator turns a request into a motion, a target
 * and a duration; each clock tick then evaluates the motion at the elapsed seconds and passes the
 * result to setValue(), which reports changes. An empty motion means rest, and it is put in place
 * before the clock is stopped or a final value is reported.
 */
#include "foundation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace pierlane {

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// Within this distance of 1 the damping fraction is treated as critical; the
// underdamped form divides by a damped frequency that vanishes there.
constexpr double criticalTolerance = 1e-6;
// A motion never runs longer than this, whatever its curve says; it then
// lands on its target.
constexpr double longestMotion = 60;

} // namespace

// ---- Spring ----

double Spring::stiffness() const
{
    const double omega = twoPi / response;
    return omega * omega;
}

double Spring::damping() const
{
    // Critical damping of a unit mass is 2·omega, so this is that figure times the damping
    // fraction.
    return 2 * twoPi * dampingFraction / response;
}

namespace {

// The closed-form motion of a damped unit mass, in the three damping regimes.
struct SpringSolution {
    enum class Regime { instant, under, critical, over } regime = Regime::instant;
    double x0 = 0;
    double v0 = 0;
    double omega = 0; // undamped angular frequency
    double zeta = 0;
    // under: decay rate, damped frequency and the sine coefficient
    double decay = 0, damped = 0, sineTerm = 0;
    // critical: the linear coefficient
    double linear = 0;
    // over: the two rates and their coefficients
    double r1 = 0, r2 = 0, c1 = 0, c2 = 0;

    SpringSolution(const Spring& spring, double x0In, double v0In) : x0(x0In), v0(v0In)
    {
        // The negated comparison also catches a NaN response, which would otherwise spread into
        // every coefficient.
        if (!(spring.response > 0) || !std::isfinite(spring.response))
            return; // no response time: the spring is at rest at once
        omega = twoPi / spring.response;
        // A negative fraction would make the oscillation grow without end, so it counts as
        // undamped.
        zeta = std::max(0.0, spring.dampingFraction);
        if (std::abs(zeta - 1) < criticalTolerance) {
            regime = Regime::critical;
            linear = v0 + omega * x0;
        } else if (zeta < 1) {
            regime = Regime::under;
            decay = zeta * omega;
            damped = omega * std::sqrt(1 - zeta * zeta);
            // Chosen so that the derivative at t = 0 equals v0: -decay·x0 + sineTerm·damped = v0.
            sineTerm = (v0 + decay * x0) / damped;
        } else {
            regime = Regime::over;
            const double s = omega * std::sqrt(zeta * zeta - 1);
            // Both rates are negative and r1 is the slower one. With omega 1 and zeta 1.25, s is
            // 0.75, giving r1 = -0.5 and r2 = -2.
            r1 = -omega * zeta + s;
            r2 = -omega * zeta - s;
            // Solves c1 + c2 = x0 and c1·r1 + c2·r2 = v0. With the rates -0.5 and -2, x0 = -1 and
            // v0 = 0 give c2 = 1/3 and c1 = -4/3. The divisor is -2s, which the critical tolerance
            // keeps away from zero.
            c2 = (v0 - r1 * x0) / (r2 - r1);
            c1 = x0 - c2;
        }
    }

    double position(double t) const
    {
        t = std::max(0.0, t);
        switch (regime) {
        case Regime::instant:
            return t > 0 ? 0 : x0;
        case Regime::under:
            return std::exp(-decay * t) * (x0 * std::cos(damped * t) + sineTerm * std::sin(damped * t));
        case Regime::critical:
            return std::exp(-omega * t) * (x0 + linear * t);
        case Regime::over:
            return c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
        }
        return 0;
    }

    double speed(double t) const
    {
        t = std::max(0.0, t);
        switch (regime) {
        case Regime::instant:
            return 0;
        case Regime::under: {
            const double c = std::cos(damped * t), s = std::sin(damped * t);
            // The product rule applied to position(); the two must change together, or an
            // interrupted spring would carry on at the wrong speed.
            return std::exp(-decay * t)
                * ((-decay * x0 + sineTerm * damped) * c + (-decay * sineTerm - x0 * damped) * s);
        }
        case Regime::critical:
            return std::exp(-omega * t) * (v0 - omega * linear * t);
        case Regime::over:
            return c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t);
        }
        return 0;
    }

    // A bound on |position(s)| for every s >= t, decreasing in t (for the
    // critical case only once t >= 1/omega).
    double bound(double t) const
    {
        switch (regime) {
        case Regime::instant:
            return 0;
        case Regime::under:
            // A cosine and a sine of the same frequency add up to one wave whose amplitude is the
            // hypotenuse of their coefficients.
            return std::exp(-decay * t) * std::hypot(x0, sineTerm);
        case Regime::critical:
            return std::exp(-omega * t) * (std::abs(x0) + std::abs(linear) * t);
        case Regime::over:
            return std::abs(c1) * std::exp(r1 * t) + std::abs(c2) * std::exp(r2 * t);
        }
        return 0;
    }
};

} // namespace

double Spring::displacement(double t, double x0, double v0) const
{
    return SpringSolution(*this, x0, v0).position(t);
}

double Spring::velocity(double t, double x0, double v0) const
{
    return SpringSolution(*this, x0, v0).speed(t);
}

double Spring::settleTime(double x0, double v0, double epsilon) const
{
    const SpringSolution motion(*this, x0, v0);
    using Regime = SpringSolution::Regime;
    if (motion.regime == Regime::instant || (x0 == 0 && v0 == 0))
        return 0;
    epsilon = std::abs(epsilon);
    if (motion.regime == Regime::under) {
        // Only a damping fraction of zero or less gets here; Animator::start() caps the infinite
        // result.
        if (motion.decay <= 0)
            return std::numeric_limits<double>::infinity();
        const double amplitude = motion.bound(0);
        // Solves amplitude·exp(-decay·t) = epsilon for t. Amplitude 1, epsilon 0.001 and decay 10
        // give ln(1000) / 10, about 0.69 s.
        return amplitude <= epsilon ? 0 : std::log(amplitude / epsilon) / motion.decay;
    }

    // Critical or overdamped: no oscillation, at most one crossing of rest.
    // Find a time past which the bound keeps under epsilon, then look back
    // for the last moment the motion itself was outside it.
    double horizon = std::max(response, 1 / motion.omega);
    // The starting horizon is at least 1/omega, from where the critical bound falls too. The cap
    // ends the doubling for a spring that creeps extremely slowly.
    while (motion.bound(horizon) >= epsilon && horizon < longestMotion * 1000)
        horizon *= 2;
    constexpr int steps = 4000;
    const double h = horizon / steps;
    double outside = -1;
    // Scanning from the far end makes the first hit the last sampled moment outside epsilon, even
    // when the motion crosses rest on the way.
    for (int i = steps; i >= 0; --i) {
        if (std::abs(motion.position(i * h)) >= epsilon) {
            outside = i * h;
            break;
        }
    }
    if (outside < 0)
        return 0;
    double lo = outside, hi = std::min(horizon, outside + h);
    // lo stays outside epsilon and hi moves only to times within it, so returning hi errs on the
    // settled side.
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (std::abs(motion.position(mid)) >= epsilon ? lo : hi) = mid;
    }
    return hi;
}

// ---- Timing curves ----

double cubicBezierProgress(double x1, double y1, double x2, double y2, double fraction)
{
    if (!(fraction > 0))
        return 0;
    if (fraction >= 1)
        return 1;
    const auto coordinate = [](double a, double b, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
    };
    // x(s) rises monotonically for control points within 0...1: bisect.
    double lo = 0, hi = 1;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        (coordinate(x1, x2, mid) < fraction ? lo : hi) = mid;
    }
    return coordinate(y1, y2, (lo + hi) / 2);
}

double easeOutProgress(double fraction)
{
    return cubicBezierProgress(0, 0, 0.58, 1, fraction);
}

double EaseOut::value(double t) const
{
    // Without a positive duration the curve is a step at t = 0, which also avoids dividing by
    // zero.
    if (!(duration > 0))
        return t >= 0 ? 1 : 0;
    return easeOutProgress(t / duration);
}

// ---- Keyframes ----

double KeyframeTrack::duration() const
{
    double total = 0;
    // Negative durations count as zero here and in value(), so both agree on where the track ends.
    for (const CubicKeyframe& keyframe : keyframes)
        total += std::max(0.0, keyframe.duration);
    return total;
}

double KeyframeTrack::value(double t) const
{
    const size_t count = keyframes.size();
    if (count == 0 || !(t > 0))
        return initial;

    // Knot i is the start (i = 0) or the end of keyframe i.
    std::vector<double> times(count + 1, 0.0), values(count + 1, initial);
    for (size_t i = 0; i < count; ++i) {
        times[i + 1] = times[i] + std::max(0.0, keyframes[i].duration);
        values[i + 1] = keyframes[i].target;
    }
    if (t >= times[count])
        return values[count];

    // Velocity at knot i. From 0 to 10 in one second and on to 30 in the next, the middle knot
    // gets (30 - 0) / 2 = 15 per second.
    const auto slope = [&](size_t i) {
        if (i == 0 || i == count)
            return 0.0;
        const double span = times[i + 1] - times[i - 1];
        return span > 0 ? (values[i + 1] - values[i - 1]) / span : 0.0;
    };

    size_t i = 0;
    // Passes over stretches of no length: with durations 1, 0, 1 and t = 1 it stops at the third
    // keyframe, so the second acts as a jump.
    while (i + 1 < count && t >= times[i + 1])
        ++i;
    const double h = times[i + 1] - times[i];
    if (!(h > 0))
        return values[i + 1];
    const double s = (t - times[i]) / h;
    const double s2 = s * s, s3 = s2 * s;
    // The slopes are per second while s runs from 0 to 1 over the stretch, hence the factor h on
    // both.
    return (2 * s3 - 3 * s2 + 1) * values[i] + (s3 - 2 * s2 + s) * h * slope(i)
        + (-2 * s3 + 3 * s2) * values[i + 1] + (s3 - s2) * h * slope(i + 1);
}

// ---- Animator ----

Animator::Animator(double value, QObject* parent) : QObject(parent), m_value(value), m_target(value)
{
    // The clock's value is read as elapsed seconds, so easing belongs in the motion and never
    // here.
    m_clock.setEasingCurve(QEasingCurve::Linear);
    m_clock.setStartValue(0.0);
    connect(&m_clock, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        if (!std::holds_alternative<std::monostate>(m_motion))
            step(t.toDouble());
    });
    connect(&m_clock, &QVariantAnimation::finished, this, [this] {
        if (std::holds_alternative<std::monostate>(m_motion))
            return;
        // Cleared before the value is reported, so a motion started by a valueChanged listener is
        // not wiped. Setting the target exactly removes the remainder a spring still has within
        // its tolerance.
        m_motion = std::monostate{};
        setValue(m_target);
        emit finished();
    });
}

bool Animator::isRunning() const
{
    return m_clock.state() == QAbstractAnimation::Running;
}

void Animator::setReduceMotion(bool on)
{
    if (m_reduceMotion == on)
        return;
    m_reduceMotion = on;
    if (on && isRunning())
        jumpTo(m_target);
    emit reduceMotionChanged(on);
}

void Animator::animateTo(double target, const AnimationCurve& curve)
{
    if (isRunning() ? target == m_target : target == m_value)
        return;
    if (const Spring* spring = std::get_if<Spring>(&curve)) {
        const double x0 = m_value - target;
        // Must be read before start(), which discards the old motion and target that the velocity
        // is computed from.
        const double v0 = isRunning() ? currentVelocity() : 0;
        // Settling is judged relative to the size of the move: from 0 to 100 at rest, epsilon is
        // 0.1. The velocity term keeps the scale above zero when a moving value is sent to the
        // very point it is passing.
        const double scale = std::max(std::abs(x0), std::abs(v0) * spring->response);
        const double duration = spring->settleTime(x0, v0, std::max(scale * 1e-3, 1e-9));
        start(SpringMotion{*spring, x0, v0}, target, duration);
    } else {
        const EaseOut& ease = std::get<EaseOut>(curve);
        start(EaseMotion{ease, m_value}, target, ease.duration);
    }
}

void Animator::play(const KeyframeTrack& track)
{
    const double end = track.keyframes.empty() ? track.initial : track.keyframes.back().target;
    start(track, end, track.duration());
}

void Animator::jumpTo(double value)
{
    m_motion = std::monostate{};
    m_clock.stop();
    // Set before the value is reported, so listeners already see target() equal to value().
    m_target = value;
    setValue(value);
}

void Animator::stop()
{
    m_motion = std::monostate{};
    m_clock.stop();
    m_target = m_value;
}

void Animator::start(Motion motion, double target, double duration)
{
    m_motion = std::monostate{};
    m_clock.stop();
    m_target = target;
    // A jump leaves the motion empty and the clock stopped, so finished() is not sent.
    if (m_reduceMotion || !(duration > 0)) {
        setValue(target);
        return;
    }
    // Must precede the conversion to int below, which an infinite duration would overflow.
    duration = std::min(duration, longestMotion);
    m_motion = std::move(motion);
    // Rounded up to whole milliseconds, at least one: 1.2345 s runs for 1235 ms, while the end
    // value stays 1.2345.
    m_clock.setDuration(std::max(1, int(std::ceil(duration * 1000))));
    m_clock.setEndValue(duration);
    m_clock.start();
    // Applies the starting point at once; a keyframe track thereby moves the value to its initial
    // number.
    step(0);
}

double Animator::elapsed() const
{
    return m_clock.currentValue().toDouble();
}

void Animator::step(double t)
{
    if (const auto* spring = std::get_if<SpringMotion>(&m_motion))
        setValue(m_target + spring->spring.displacement(t, spring->x0, spring->v0));
    else if (const auto* ease = std::get_if<EaseMotion>(&m_motion))
        setValue(ease->from + (m_target - ease->from) * ease->ease.value(t));
    else if (const auto* track = std::get_if<KeyframeTrack>(&m_motion))
        setValue(track->value(t));
}

double Animator::currentVelocity() const
{
    const double t = elapsed();
    if (const auto* spring = std::get_if<SpringMotion>(&m_motion))
        return spring->spring.velocity(t, spring->x0, spring->v0);
    // Other curves: a central difference is close enough to carry on from.
    constexpr double dt = 1e-4;
    const auto at = [this](double s) {
        if (const auto* ease = std::get_if<EaseMotion>(&m_motion))
            return ease->from + (m_target - ease->from) * ease->ease.value(s);
        if (const auto* track = std::get_if<KeyframeTrack>(&m_motion))
            return track->value(s);
        return m_value;
    };
    // Near the start the lower sample is held at 0 and the divisor shrinks with it: at t = 0 this
    // is (at(dt) - at(0)) / dt.
    return (at(t + dt) - at(std::max(0.0, t - dt))) / (t + dt - std::max(0.0, t - dt));
}

void Animator::setValue(double value)
{
    // Ticks that leave the number unchanged send no signal.
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(value);
}

} // namespace pierlane
