/*
 * Gates refreshes with three time checks and feeds each result back: an owner that got true from
 * begin() reports the end through failed() or succeeded(), and the time stamps these leave decide
 * what the next begin() answers.
 */
#include "widgets/live/RefreshBudget.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Signed seconds from `from` to `to`: negative when `from` lies after `to`.
double refreshSecondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

} // namespace

bool RefreshBudget::begin(const QDateTime& now, bool force)
{
    if (lastAttempt && refreshSecondsBetween(*lastAttempt, now) < attemptFloor)
        return false;
    if (!force) {
        if (retryAfter && now < *retryAfter)
            return false;
        if (lastSuccess && refreshSecondsBetween(*lastSuccess, now) < freshness)
            return false;
    }
    lastAttempt = now;
    return true;
}

double RefreshBudget::delayAfter(int failuresInARow) const
{
    // With retryBase 120 and retryMaximum 900 the waits run 120, 240, 480, then 900, since 960 is
    // capped; the clamp also holds the exponent to 0 ... 7.
    const int exponent = std::clamp(failuresInARow, 1, maximumFailures) - 1;
    return std::min(retryBase * std::ldexp(1.0, exponent), retryMaximum);
}

void RefreshBudget::failed(const QDateTime& now)
{
    // Counted first, because delayAfter() expects the number that includes this failure.
    failures = std::min(failures + 1, maximumFailures);
    retryAfter = now.addMSecs(static_cast<qint64>(std::llround(delayAfter(failures) * 1000.0)));
}

void RefreshBudget::succeeded(const QDateTime& now)
{
    lastSuccess = now;
    failures = 0;
    retryAfter.reset();
}

void RefreshBudget::reset()
{
    lastAttempt.reset();
    lastSuccess.reset();
    retryAfter.reset();
    failures = 0;
}

} // namespace pierlane
