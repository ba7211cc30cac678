#pragma once

// Moves a panel's frame from one rectangle to another with a critically
// damped spring, stepped once per display frame. It touches no window: every
// step hands the new rectangle to a callback and the owner applies it (to a
// panel frame, a published size, a measurement).
//
// Built for interruption: a new target while moving bends the running motion
// toward it without a jump and without restarting the clock. It reports when
// it starts and stops being busy (activityChanged), and lowers its frame rate
// on its own when frames arrive late or the owner asks for a reduced rate
// (low power, a hot machine).
//
// Main thread only. Callbacks run synchronously inside animate(), tick() and
// cancel() and may themselves call animate() or cancel(); a generation
// counter lets the animator notice that and skip its own follow-up calls.
//
// The animator is copyable so that owners can hold it by value: a copy starts
// idle with a fresh clock of the same kind and the same callbacks installed
// by the owner (activityChanged, reducedRateRequested); a running motion
// belongs to the original alone.

#include "notch/NotchMotion.h"

#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>

class QScreen;

namespace pierlane {

// The clock that drives the animator: system uptime and a repeating tick.
class NotchFrameClock {
public:
    virtual ~NotchFrameClock() = default;

    // Seconds of a monotonic clock; never wall-clock time.
    virtual double uptime() const = 0;
    // Calls `tick` every `interval` seconds until stop().
    virtual void start(double interval, std::function<void()> tick) = 0;
    virtual void setInterval(double interval) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // The interval of the running clock; 0 when stopped.
    virtual double interval() const = 0;
    // A new, stopped clock of the same kind.
    virtual std::unique_ptr<NotchFrameClock> fresh() const = 0;
};

// The clock of the running program: a precise QTimer on the calling thread's
// event loop and the monotonic clock.
std::unique_ptr<NotchFrameClock> makeNotchTimerClock();

class NotchFrameAnimator {
public:
    using Update = std::function<void(const QRectF&)>;
    using Completion = std::function<void()>;

    // Frame rates: the normal one, the reduced one, and the rate of the
    // fallback clock when no display is known.
    static constexpr double normalFrameRate = 60;
    static constexpr double reducedFrameRate = 30;
    static constexpr double fallbackFrameRate = 30;
    // Every motion ends by this deadline after its target was given: the
    // larger of this many responses and the minimum below (seconds).
    static constexpr double deadlineResponses = 2.5;
    static constexpr double minimumDeadline = 0.7;
    static constexpr double defaultResponse = 0.42;

    NotchFrameAnimator();
    explicit NotchFrameAnimator(std::unique_ptr<NotchFrameClock> clock);
    NotchFrameAnimator(const NotchFrameAnimator& other);
    NotchFrameAnimator& operator=(const NotchFrameAnimator& other);
    // Stops the clock; no callback runs.
    ~NotchFrameAnimator();

    // Starts an animation from `from` to `to`, bends a running one toward
    // `to`, or jumps straight to `to` (reduced motion, or nothing to move).
    // `screen` chooses the display whose refresh drives the steps (the
    // primary one when none is given; a 1/30 s clock without any display).
    // `speed` is clamped to 0.5...2 (1 when not finite).
    //
    // A request with a rectangle that is not finite or has a negative size
    // is ignored: a running motion carries on to its own target and calls
    // its completion once, so the panel is never left frozen mid-way.
    void animate(const QRectF& from, const QRectF& to, bool reduceMotion, QScreen* screen, double speed,
                 Update update, Completion completion = {});
    // Stops where the motion is; the completion is dropped without a call and
    // no further update follows.
    void cancel();

    bool isAnimating() const { return m_isAnimating; }
    // Told true when an animation starts and false when it ends or is cancelled.
    std::function<void(bool)> activityChanged;
    // Asked whenever the frame rate is chosen: true runs at the reduced rate
    // (low-power mode, a hot machine). None counts as false.
    std::function<bool()> reducedRateRequested;

    // One step at uptime `time`; the clock calls it, tests may too.
    void tick(double time);

    // What the current or last motion is heading for, and how.
    QRectF target() const { return m_target; }
    double response() const { return m_response; }
    double speed() const { return m_speed; }
    const NotchMotionBudget& budget() const { return m_budget; }
    // Seconds between steps of the running clock; 0 when idle.
    double frameInterval() const;

    // Finite coordinates and a size that is not negative (empty is valid).
    static bool isValid(const QRectF& rect);
    static double clampedSpeed(double speed);
    // The spring period for a move from `from` to `to`: height changes are
    // slowest, then width changes; divided by the clamped speed.
    static double response(const QRectF& from, const QRectF& to, double speed);

private:
    void jump(const QRectF& to, const Update& update, const Completion& completion);
    void startClock(QScreen* screen);
    void configureRate();

    std::unique_ptr<NotchFrameClock> m_clock;
    std::uint64_t m_generation = 0;
    Update m_update;
    Completion m_completion;
    bool m_hasMotion = false;
    NotchMotion m_motion;
    QRectF m_target;
    double m_lastTick = 0;
    double m_targetStarted = 0;
    double m_response = defaultResponse;
    double m_speed = 1;
    NotchMotionBudget m_budget;
    // The display's refresh rate while a display drives the clock; 0 on the
    // fallback clock.
    double m_displayRefresh = 0;
    bool m_isAnimating = false;
};

} // namespace pierlane
