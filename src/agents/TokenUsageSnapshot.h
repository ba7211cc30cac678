#pragma once

// The token figures read from one log (or summed over several), how current
// they are, their hourly trend and the outcome of a search for recent logs.

#include "agents/TokenUsageDecimal.h"
#include "agents/TokenUsageProvider.h"
#include "agents/TokenUsageSource.h"
#include "foundation/RawValue.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QSet>
#include <QTimeZone>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace pierlane {

struct TokenUsageCounts {
    qint64 input = 0; // for Claude Code including cache reads and writes
    qint64 output = 0;
    std::optional<qint64> cachedInput{};
    std::optional<qint64> cacheWrite{};
    std::optional<qint64> reasoningOutput{};
    qint64 total = 0;

    // The reading of one message reported twice: the larger of each field (an
    // optional one absent only when both lack it), and a total that is the
    // merged input plus the merged output.
    TokenUsageCounts merged(const TokenUsageCounts& other) const;

    // This running sum stops containing `old` and contains `replacement`
    // instead. An optional field stays absent while this sum and the
    // replacement both lack it. Sums past the 64-bit range stop at its end;
    // false then, so the caller can mark its figures limited.
    bool replaceContribution(const TokenUsageCounts& old, const TokenUsageCounts& replacement);

    friend bool operator==(const TokenUsageCounts&, const TokenUsageCounts&) = default;
};

// The tokens added in the hour that starts at `date` (a whole multiple of
// 3,600 seconds since 1970-01-01 00:00:00 UTC).
struct TokenUsageTrendPoint {
    QDateTime date;
    qint64 tokens = 0;

    friend bool operator==(const TokenUsageTrendPoint&, const TokenUsageTrendPoint&) = default;
};

struct TokenUsageSnapshot {
    enum class Freshness { unavailable, unknown, current, stale };

    std::optional<TokenUsageCounts> counts{}; // absent while no usage has been read
    // The log's own time of the record that last changed the counts.
    std::optional<QDateTime> usageUpdatedAt{};
    std::optional<QDateTime> checkedAt{};
    std::optional<QString> fileName{};
    bool catchingUp = false;  // unread bytes remained after the last read
    bool partialLine = false; // the file ends in an unfinished line
    qint64 skippedLines = 0;
    qint64 counterResets = 0;
    bool limited = false; // a reader or summary limit was reached
    std::optional<QString> sessionID{};
    std::optional<qint64> sessionCount{}; // only in a combination of several sessions
    std::vector<TokenUsageTrendPoint> hourly{}; // ascending, one point per hour, at most 48
    std::optional<TokenUsageDecimal> recordedCostUSD{};

    // `unavailable` without counts; `unknown` without a usage time or with
    // one more than a minute after `now`; `stale` when `now` is more than
    // `staleAfter` seconds after it; else `current`.
    Freshness freshness(const QDateTime& now, double staleAfter) const;

    // The 24 hours that end with the current UTC hour, zero-filled, or
    // nothing when fewer than two of them added tokens: one busy hour draws
    // no trend.
    std::vector<TokenUsageTrendPoint> trend(const QDateTime& now) const;

    // What the totals cover: "3 recent sessions", "Session · counter reset"
    // or "Selected session".
    QString scope() const;

    friend bool operator==(const TokenUsageSnapshot&, const TokenUsageSnapshot&) = default;
};

QString rawValue(TokenUsageSnapshot::Freshness freshness);
template <>
std::optional<TokenUsageSnapshot::Freshness> fromRawValue<TokenUsageSnapshot::Freshness>(const QString& raw);
template <> const std::vector<TokenUsageSnapshot::Freshness>& allCases<TokenUsageSnapshot::Freshness>();

inline size_t qHash(TokenUsageSnapshot::Freshness freshness, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(freshness), seed);
}

// The outcome of one search for recent session logs.
struct TokenUsageDiscoveryResult {
    std::vector<TokenUsageSource> sources; // every one a file, newest first
    QSet<TokenUsageProvider> limitedProviders;     // a limit may have left older logs out
    QSet<TokenUsageProvider> unavailableProviders; // the folder, or a part of it, was unreadable
};

} // namespace pierlane
