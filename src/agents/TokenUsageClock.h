#pragma once

// The clocks of the agent services (token usage and agent activity): the
// wall clock that dates reads and judges freshness, and the sleeps of the poll
// loops, which are measured on the boot clock so that they keep counting
// through a system sleep (after a wake the next read is due at once, not a
// whole interval later). Tests use a clock they move by hand.

#include <QDateTime>
#include <QObject>

#include <functional>
#include <memory>

namespace pierlane {

// A pending sleep; destroying it cancels it.
class TokenUsageTimer {
public:
    virtual ~TokenUsageTimer() = default;
};

class TokenUsageClock {
public:
    virtual ~TokenUsageClock() = default;
    virtual QDateTime now() const = 0;
    // Calls `fire` once, on the calling thread's event loop, `seconds` from
    // now on the boot clock. `fire` must not destroy the returned timer.
    virtual std::unique_ptr<TokenUsageTimer> after(double seconds, std::function<void()> fire) = 0;
};

// The system's clocks: QDateTime's wall clock and a timerfd on CLOCK_BOOTTIME.
// The sleeps asked for on the thread that asked first share one timerfd, set
// to the earliest of them, for the life of the clock; a sleep asked for on
// another thread gets one of its own.
class BootTokenUsageClock final : public TokenUsageClock {
public:
    // Opens a timer descriptor on the boot clock (non-blocking, closed on
    // exec); below 0 when none can be had.
    using TimerOpen = std::function<int()>;
    static int openBootTimer();

    explicit BootTokenUsageClock(TimerOpen open = openBootTimer);
    ~BootTokenUsageClock() override;
    BootTokenUsageClock(const BootTokenUsageClock&) = delete;
    BootTokenUsageClock& operator=(const BootTokenUsageClock&) = delete;

    QDateTime now() const override;
    std::unique_ptr<TokenUsageTimer> after(double seconds, std::function<void()> fire) override;

    // The shared descriptor and its pending sleeps (defined with the clock).
    class Wheel;

private:
    TimerOpen m_open;
    std::shared_ptr<Wheel> m_wheel;
};

// A poll loop: calls `tick` every `seconds` on `clock`, each call on a later
// turn of `context`'s event loop (never from inside the sleep that fired), the
// next sleep starting once `tick` has returned. Destroying the returned timer
// ends the loop, also from inside `tick`; so does the end of `context`.
std::unique_ptr<TokenUsageTimer> repeatEvery(std::shared_ptr<TokenUsageClock> clock, double seconds, QObject* context,
                                             std::function<void()> tick);

} // namespace pierlane
