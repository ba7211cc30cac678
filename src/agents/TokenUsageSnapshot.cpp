/*
 * Combines token counts, judges how old they are, fills a day's trend and words what the totals
 * cover. Sums go through two helpers that stop at the ends of the 64-bit range instead of wrapping
 * round. Freshness and trend take the current time as an argument and change nothing, so the same
 * snapshot and time give the same answer. The names of the freshness values are read back by
 * comparing against the list of cases, so names and list must stay in step.
 */
#include "agents/TokenUsageSnapshot.h"

#include <algorithm>
#include <limits>

namespace pierlane {

namespace {

constexpr qint64 secondsPerHour = 3600;

// a + b - c without leaving the 64-bit range; `exact` turns false when the
// result had to stop at one end of it.
qint64 saturatingShift(qint64 a, qint64 b, qint64 c, bool& exact)
{
    // Taking the difference first avoids an overflow on the way to a result that fits: a sum of
    // 100 that swaps 30 for 50 moves by 20 to 120.
    qint64 difference = 0;
    qint64 result = 0;
    if (__builtin_sub_overflow(b, c, &difference)) {
        // b - c itself overflows: b and c have opposite signs.
        const __int128 wide = __int128(a) + __int128(b) - __int128(c);
        exact = false;
        return wide > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    // An addition overflows only when both operands have the same sign, so the sign of the
    // difference tells which end was passed.
    if (__builtin_add_overflow(a, difference, &result)) {
        exact = false;
        return difference > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return result;
}

qint64 saturatingAdd(qint64 a, qint64 b, bool& exact)
{
    qint64 result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        // Both operands have the same sign here, so b alone picks the end.
        exact = false;
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return result;
}

std::optional<qint64> larger(const std::optional<qint64>& a, const std::optional<qint64>& b)
{
    if (!a && !b)
        return std::nullopt;
    // A missing side counts as 0: absent and 7 give 7.
    return std::max(a.value_or(0), b.value_or(0));
}

qint64 hourStart(qint64 secondsSinceEpoch)
{
    // Rounded down also before 1970.
    qint64 hours = secondsSinceEpoch / secondsPerHour;
    // Division truncates towards zero, so -1 gives hour 0 with remainder -1; stepping back makes
    // it hour -1, which starts at -3600.
    if (secondsSinceEpoch % secondsPerHour < 0)
        --hours;
    return hours * secondsPerHour;
}

} // namespace

TokenUsageCounts TokenUsageCounts::merged(const TokenUsageCounts& other) const
{
    TokenUsageCounts result;
    result.input = std::max(input, other.input);
    result.output = std::max(output, other.output);
    result.cachedInput = larger(cachedInput, other.cachedInput);
    result.cacheWrite = larger(cacheWrite, other.cacheWrite);
    result.reasoningOutput = larger(reasoningOutput, other.reasoningOutput);
    bool exact = true;
    // The total is added up anew because the larger input and the larger output may come from
    // different readings: 100 + 5 and 90 + 20 merge to 100 + 20 = 120, more than either total.
    result.total = saturatingAdd(result.input, result.output, exact);
    return result;
}

bool TokenUsageCounts::replaceContribution(const TokenUsageCounts& old, const TokenUsageCounts& replacement)
{
    // One flag serves all the fields below, so a single sum that hits its limit makes the whole
    // result inexact.
    bool exact = true;
    input = saturatingShift(input, replacement.input, old.input, exact);
    output = saturatingShift(output, replacement.output, old.output, exact);
    total = saturatingShift(total, replacement.total, old.total, exact);
    auto shiftOptional = [&](std::optional<qint64>& sum, const std::optional<qint64>& oldValue,
                             const std::optional<qint64>& newValue) {
        // Once present, a sum stays present: 10 with an old 10 and no replacement becomes 0, not
        // absent.
        if (!sum && !newValue)
            return;
        sum = saturatingShift(sum.value_or(0), newValue.value_or(0), oldValue.value_or(0), exact);
    };
    shiftOptional(cachedInput, old.cachedInput, replacement.cachedInput);
    shiftOptional(cacheWrite, old.cacheWrite, replacement.cacheWrite);
    shiftOptional(reasoningOutput, old.reasoningOutput, replacement.reasoningOutput);
    return exact;
}

TokenUsageSnapshot::Freshness TokenUsageSnapshot::freshness(const QDateTime& now, double staleAfter) const
{
    if (!counts)
        return Freshness::unavailable;
    // The validity tests must come before the subtraction: msecsTo returns 0 for an invalid time,
    // which would pass as current.
    if (!usageUpdatedAt || !usageUpdatedAt->isValid() || !now.isValid())
        return Freshness::unknown;
    // A time stamp up to a minute ahead is clock skew; further ahead it is
    // not to be trusted.
    const double age = usageUpdatedAt->msecsTo(now) / 1000.0;
    if (age < -60)
        return Freshness::unknown;
    // Both limits are exclusive: with staleAfter at 300, an age of exactly 300 seconds is still
    // current.
    if (age > staleAfter)
        return Freshness::stale;
    return Freshness::current;
}

std::vector<TokenUsageTrendPoint> TokenUsageSnapshot::trend(const QDateTime& now) const
{
    const qint64 end = hourStart(now.toSecsSinceEpoch());
    // Both ends are hour starts and both count, hence 23 and not 24: at 14:20 the points run from
    // 15:00 the day before to 14:00.
    const qint64 begin = end - 23 * secondsPerHour;
    const qint64 beginMs = begin * 1000;
    const qint64 endMs = end * 1000;
    int active = 0;
    for (const TokenUsageTrendPoint& point : hourly) {
        const qint64 at = point.date.toMSecsSinceEpoch();
        if (at >= beginMs && at <= endMs && point.tokens > 0)
            ++active;
    }
    if (active < 2)
        return {};
    std::vector<TokenUsageTrendPoint> result;
    result.reserve(24);
    for (int i = 0; i < 24; ++i) {
        const qint64 hourMs = (begin + i * secondsPerHour) * 1000;
        TokenUsageTrendPoint point{QDateTime::fromMSecsSinceEpoch(hourMs, Qt::UTC), 0};
        // The first point on exactly that hour; one off the hour is not drawn.
        const auto found = std::find_if(hourly.begin(), hourly.end(), [&](const TokenUsageTrendPoint& p) {
            return p.date.toMSecsSinceEpoch() == hourMs;
        });
        if (found != hourly.end())
            point.tokens = found->tokens;
        result.push_back(point);
    }
    return result;
}

QString TokenUsageSnapshot::scope() const
{
    // A combination is worded by its session count alone; counter resets are mentioned only
    // without one.
    if (sessionCount) {
        // QString::number writes plain digits, never a grouping separator.
        return QString::number(*sessionCount)
               + (*sessionCount == 1 ? QStringLiteral(" recent session") : QStringLiteral(" recent sessions"));
    }
    if (counterResets > 0)
        return QStringLiteral("Session \u00B7 counter reset");
    return QStringLiteral("Selected session");
}

QString rawValue(TokenUsageSnapshot::Freshness freshness)
{
    switch (freshness) {
    case TokenUsageSnapshot::Freshness::unavailable: return QStringLiteral("unavailable");
    case TokenUsageSnapshot::Freshness::unknown: return QStringLiteral("unknown");
    case TokenUsageSnapshot::Freshness::current: return QStringLiteral("current");
    case TokenUsageSnapshot::Freshness::stale: return QStringLiteral("stale");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn about a case left out.
    return {};
}

template <>
std::optional<TokenUsageSnapshot::Freshness> fromRawValue<TokenUsageSnapshot::Freshness>(const QString& raw)
{
    for (TokenUsageSnapshot::Freshness freshness : allCases<TokenUsageSnapshot::Freshness>()) {
        // The comparison is exact, so "Stale" is not recognised.
        if (rawValue(freshness) == raw)
            return freshness;
    }
    return std::nullopt;
}

template <> const std::vector<TokenUsageSnapshot::Freshness>& allCases<TokenUsageSnapshot::Freshness>()
{
    using F = TokenUsageSnapshot::Freshness;
    // Built once on first use and kept, so the returned reference stays valid. An enumerator left
    // out here could not be read back from its name.
    static const std::vector<F> cases{F::unavailable, F::unknown, F::current, F::stale};
    return cases;
}

} // namespace pierlane
