#pragma once

// The token figures read from one log (or summed over several) and how
// current they are.

#include <QDateTime>
#include <QtGlobal>

#include <optional>

namespace pierlane {

struct TokenUsageCounts {
    qint64 input = 0; // for Claude Code including cache reads and writes
    qint64 output = 0;
    std::optional<qint64> cachedInput{};
    std::optional<qint64> cacheWrite{};
    std::optional<qint64> reasoningOutput{};
    qint64 total = 0;

    friend bool operator==(const TokenUsageCounts&, const TokenUsageCounts&) = default;
};

struct TokenUsageSnapshot {
    enum class Freshness { unavailable, unknown, current, stale };

    std::optional<TokenUsageCounts> counts{}; // absent while no usage has been read
    // The log's own time of the record that last changed the counts.
    std::optional<QDateTime> usageUpdatedAt{};
    std::optional<QDateTime> checkedAt{};
    bool catchingUp = false;  // unread bytes remained after the last read
    bool partialLine = false; // the file ends in an unfinished line
    qint64 skippedLines = 0;
    qint64 counterResets = 0;
    bool limited = false; // a reader or summary limit was reached

    // `unavailable` without counts; `unknown` without a usage time or with
    // one more than a minute after `now`; `stale` when `now` is more than
    // `staleAfter` seconds after it; else `current`.
    Freshness freshness(const QDateTime& now, double staleAfter) const;

    friend bool operator==(const TokenUsageSnapshot&, const TokenUsageSnapshot&) = default;
};

} // namespace pierlane
