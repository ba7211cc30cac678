#pragma once

// The clocks of token usage: the wall clock that dates reads and judges
// freshness, and the 5-second sleeps of the poll loop, which are measured on
// the boot clock so that they keep counting through a system sleep (after a
// wake the next read is due at once, not 5 seconds later). Tests use a clock
// they move by hand.

#include <QDateTime>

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
class BootTokenUsageClock final : public TokenUsageClock {
public:
    QDateTime now() const override;
    std::unique_ptr<TokenUsageTimer> after(double seconds, std::function<void()> fire) override;
};

} // namespace pierlane
