#pragma once

// The refresh policy of the services that feed widgets from the network:
// whether a refresh may start now, how the last one ended, and how long to
// wait after failures (a capped exponential back-off). A plain value; each
// owner keeps exactly one and is the only code that changes it, on the main
// thread. Nothing here reads a clock: every call is given `now`, so the owner
// decides where time comes from. Held in memory only.

#include <QDateTime>

#include <optional>

namespace pierlane {

struct RefreshBudget {
    // Two attempts are never closer than this, forced or not.
    static constexpr double attemptFloor = 5;
    // Failures in a row are counted up to this many.
    static constexpr int maximumFailures = 8;

    double freshness = 0;    // seconds a success stays fresh
    double retryBase = 0;    // back-off after the first failure in a row
    double retryMaximum = 0; // upper bound of the back-off
    std::optional<QDateTime> lastAttempt;
    std::optional<QDateTime> lastSuccess;
    int failures = 0; // 0 ... maximumFailures
    std::optional<QDateTime> retryAfter; // absent exactly when failures is 0

    RefreshBudget() = default;
    RefreshBudget(double freshness, double retryBase, double retryMaximum)
        : freshness(freshness)
        , retryBase(retryBase)
        , retryMaximum(retryMaximum)
    {
    }

    // The weather service's numbers: fresh for 30 minutes, back-off from 2 to 15 minutes.
    static RefreshBudget weather() { return RefreshBudget(1800, 120, 900); }
    // The GitHub service's numbers: fresh for 15 minutes, back-off from 1 to 15 minutes.
    static RefreshBudget gitHub() { return RefreshBudget(900, 60, 900); }

    // Whether a refresh may start at `now`; on true the attempt is recorded
    // and the caller starts its work. A refused call changes nothing. Time
    // stamps later than `now` (a clock set back) count as too recent.
    bool begin(const QDateTime& now, bool force);
    // The refresh that began last failed at `now`: one more failure in a row
    // and the back-off that follows from it.
    void failed(const QDateTime& now);
    // The refresh that began last succeeded at `now`.
    void succeeded(const QDateTime& now);
    // Forgets every time stamp and failure; the three numbers stay.
    void reset();

    // The wait after the n-th failure in a row: retryBase x 2^(n - 1), at
    // most retryMaximum (n below 1 counts as 1).
    double delayAfter(int failuresInARow) const;

    friend bool operator==(const RefreshBudget&, const RefreshBudget&) = default;
};

} // namespace pierlane
