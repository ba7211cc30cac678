/*
 * Drives a rectangle to a target by timer steps: animate() stores the target and callbacks and
 * starts the clock, whose timeouts lead to tick(), which advances m_motion and passes the result
 * to the update callback. Reduced motion and zero-length moves go through jump() instead, and
 * normal endings as well as jumps pass through cancel(). Because callbacks may re-enter the
 * animator, m_generation grows with each accepted target and each cancel(); code that calls out
 * compares it afterwards before going on. The clock must be running before configureRate() can
 * change its interval.
 */
#include "notch/NotchFrameAnimator.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace pierlane {

namespace {

// The QTimer is created at the first start() and reused after that, so a clock that is only
// constructed or copied owns no timer.
class NotchTimerClock final : public NotchFrameClock {
public:
    double uptime() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return std::chrono::duration<double>(now).count();
    }

    void start(double interval, std::function<void()> tick) override
    {
        if (!m_timer) {
            m_timer = std::make_unique<QTimer>();
            m_timer->setTimerType(Qt::PreciseTimer);
            QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] {
                if (m_tick) {
                    // A copy: the tick may stop or restart this clock.
                    const std::function<void()> tick = m_tick;
                    tick();
                }
            });
        }
        m_tick = std::move(tick);
        m_interval = interval;
        m_timer->start(milliseconds(interval));
    }

    void setInterval(double interval) override
    {
        m_interval = interval;
        // A stopped timer is left alone here, and start() sets its own interval later.
        if (m_timer && m_timer->isActive())
            m_timer->setInterval(milliseconds(interval));
    }

    void stop() override
    {
        if (m_timer)
            m_timer->stop();
        m_tick = nullptr;
        m_interval = 0;
    }

    bool isRunning() const override { return m_timer && m_timer->isActive(); }
    double interval() const override { return isRunning() ? m_interval : 0; }
    std::unique_ptr<NotchFrameClock> fresh() const override { return std::make_unique<NotchTimerClock>(); }

private:
    // Rounds to whole milliseconds, so 1/60 s becomes 17 ms and 1/30 s becomes 33 ms. The floor of
    // 1 matters because a QTimer with interval 0 fires on every pass of the event loop.
    static int milliseconds(double seconds) { return std::max(1, static_cast<int>(std::lround(seconds * 1000))); }

    std::unique_ptr<QTimer> m_timer;
    std::function<void()> m_tick;
    double m_interval = 0;
};

} // namespace

std::unique_ptr<NotchFrameClock> makeNotchTimerClock()
{
    return std::make_unique<NotchTimerClock>();
}

NotchFrameAnimator::NotchFrameAnimator()
    : NotchFrameAnimator(makeNotchTimerClock())
{
}

// A null clock is replaced by the timer clock, since the other methods use m_clock without
// checking it.
NotchFrameAnimator::NotchFrameAnimator(std::unique_ptr<NotchFrameClock> clock)
    : m_clock(clock ? std::move(clock) : makeNotchTimerClock())
{
}

NotchFrameAnimator::NotchFrameAnimator(const NotchFrameAnimator& other)
    : activityChanged(other.activityChanged)
    , reducedRateRequested(other.reducedRateRequested)
    , m_clock(other.m_clock->fresh())
{
}

NotchFrameAnimator& NotchFrameAnimator::operator=(const NotchFrameAnimator& other)
{
    if (this == &other)
        return *this;
    // Runs before the callbacks are replaced, so the end of a running motion is reported to the
    // old activityChanged.
    cancel();
    activityChanged = other.activityChanged;
    reducedRateRequested = other.reducedRateRequested;
    m_clock = other.m_clock->fresh();
    m_budget = NotchMotionBudget();
    return *this;
}

NotchFrameAnimator::~NotchFrameAnimator()
{
    m_clock->stop();
}

bool NotchFrameAnimator::isValid(const QRectF& rect)
{
    // The far edges are tested too, because two finite values can overflow when added: 1e308 +
    // 1e308 is infinite.
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width())
        && std::isfinite(rect.height()) && std::isfinite(rect.x() + rect.width())
        && std::isfinite(rect.y() + rect.height()) && rect.width() >= 0 && rect.height() >= 0;
}

double NotchFrameAnimator::clampedSpeed(double speed)
{
    return std::isfinite(speed) ? std::clamp(speed, 0.5, 2.0) : 1.0;
}

double NotchFrameAnimator::response(const QRectF& from, const QRectF& to, double speed)
{
    // Height wins over width. Growing from 40 to 300 high gives 0.30, or 0.15 at speed 2; a height
    // change of exactly 5 does not count and leaves the choice to the width.
    double base = 0.16;
    if (std::abs(to.height() - from.height()) > 5)
        base = to.height() < from.height() ? 0.32 : 0.30;
    else if (std::abs(to.width() - from.width()) > 24)
        base = to.width() < from.width() ? 0.22 : 0.20;
    return base / clampedSpeed(speed);
}

double NotchFrameAnimator::frameInterval() const
{
    return m_isAnimating ? m_clock->interval() : 0;
}

void NotchFrameAnimator::animate(const QRectF& from, const QRectF& to, bool reduceMotion, QScreen* screen,
                                 double speed, Update update, Completion completion)
{
    if (!isValid(from) || !isValid(to))
        return;
    const double clamped = clampedSpeed(speed);

    if (m_isAnimating && m_target == to && m_speed == clamped && !reduceMotion)
        return; // already heading there; the running motion keeps its callbacks
    if (reduceMotion || from == to) {
        jump(to, update, completion);
        return;
    }

    const std::uint64_t generation = ++m_generation;
    const bool wasRunning = m_isAnimating;

    m_budget.noteRequest(m_clock->uptime());
    // While a motion runs, `from` is ignored and the spring goes on from its present state, which
    // is what avoids a jump.
    if (!wasRunning || !m_hasMotion) {
        m_motion = NotchMotion(from);
        m_hasMotion = true;
    }
    m_target = to;
    m_update = std::move(update);
    m_completion = std::move(completion);
    m_speed = clamped;
    m_response = response(from, to, clamped);
    // Each new target restarts the deadline, while a bent motion keeps m_lastTick so that its next
    // step covers the whole time since the last one.
    m_targetStarted = m_clock->uptime();

    if (wasRunning) {
        configureRate();
        return;
    }
    m_lastTick = m_targetStarted;
    m_isAnimating = true;
    startClock(screen);
    if (activityChanged)
        activityChanged(true);
    // activityChanged may already have cancelled or retargeted the motion, in which case placing
    // the panel at `from` would be out of date.
    if (m_generation == generation && m_update) {
        const Update placeAtStart = m_update;
        placeAtStart(from);
    }
}

void NotchFrameAnimator::jump(const QRectF& to, const Update& update, const Completion& completion)
{
    // cancel() raises the generation by exactly one; any higher value means a callback has started
    // or cancelled something itself, and this jump gives way.
    const std::uint64_t expected = m_generation + 1;
    cancel();
    if (m_generation != expected)
        return;
    if (update)
        update(to);
    if (m_generation == expected && completion)
        completion();
}

void NotchFrameAnimator::startClock(QScreen* screen)
{
    QScreen* display = screen;
    // The primary screen is asked for only when the application object is a QGuiApplication;
    // otherwise the fallback rate stays.
    if (!display && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        display = QGuiApplication::primaryScreen();
    m_displayRefresh = 0;
    if (display) {
        const double refresh = display->refreshRate();
        m_displayRefresh = std::isfinite(refresh) && refresh > 0 ? refresh : normalFrameRate;
    }
    const double interval = 1.0 / fallbackFrameRate;
    m_clock->start(interval, [this] { tick(m_clock->uptime()); });
    configureRate();
}

void NotchFrameAnimator::configureRate()
{
    if (m_displayRefresh <= 0 || !m_clock->isRunning())
        return; // the fallback clock keeps its own rate
    const bool slow = m_budget.constrained || (reducedRateRequested && reducedRateRequested());
    // On a 144 Hz display this gives 60 steps a second, on a 50 Hz display 50, and 30 on either
    // when slow.
    const double rate = slow ? reducedFrameRate : normalFrameRate;
    // Never faster than the display refreshes, never slower than the reduced rate.
    const double preferred = std::max(std::min(rate, m_displayRefresh), reducedFrameRate);
    m_clock->setInterval(1.0 / preferred);
}

void NotchFrameAnimator::tick(double time)
{
    if (!m_hasMotion || !m_update) {
        cancel();
        return;
    }
    if (!std::isfinite(time) || time < m_lastTick)
        return;
    const std::uint64_t generation = m_generation;

    const double elapsed = time - m_lastTick;
    if (elapsed > 0 && m_budget.noteTick(elapsed))
        configureRate();

    // With a response of 0.30 the deadline is 2.5 * 0.30 = 0.75 s; with 0.16 the product is 0.4,
    // so the minimum of 0.7 s applies.
    const bool settled = m_motion.advance(m_target, elapsed, m_response);
    // The deadline ends every motion in bounded time, settled or not; a
    // frame the spring cannot describe any more ends it too, at the target,
    // rather than leaving the panel stopped half-way.
    const bool done = settled || time - m_targetStarted >= std::max(deadlineResponses * m_response, minimumDeadline)
        || !isValid(m_motion.frame);
    m_lastTick = time;

    // Called through a copy, because the callback may replace or clear m_update while it is
    // running.
    const Update update = m_update;
    if (!done) {
        update(m_motion.frame);
        return;
    }
    // A copy: the callback may give a new target.
    const QRectF target = m_target;
    update(target);
    // A new target given during the last update keeps the clock running, and its completion must
    // not be called for the old one.
    if (m_generation != generation)
        return;
    // Taken out before cancel(), which clears it. The order at the end is the update at the
    // target, activityChanged(false), then the completion, which is dropped if that report starts
    // or cancels a motion.
    const Completion completion = std::move(m_completion);
    m_completion = nullptr;
    cancel();
    if (m_generation == generation + 1 && completion)
        completion();
}

void NotchFrameAnimator::cancel()
{
    const bool wasRunning = m_isAnimating;
    ++m_generation;
    m_clock->stop();
    m_displayRefresh = 0;
    m_isAnimating = false;
    m_update = nullptr;
    m_completion = nullptr;
    m_hasMotion = false;
    m_motion = NotchMotion();
    if (wasRunning && activityChanged) {
        // Reported last, when the state is already idle, so the callback can start a new
        // animation; the copy survives activityChanged being replaced meanwhile.
        const std::function<void(bool)> report = activityChanged;
        report(false);
    }
}

} // namespace pierlane
