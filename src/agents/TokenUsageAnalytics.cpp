/*
 * Reduces the reader outcomes of one provider to a single summary. The manual case returns early
 * with the first matching reading. The automatic case works in two passes: the first goes over the
 * logs, gathers their flags and settles on one snapshot per session, and the second adds up the
 * kept snapshots. Both passes share the `exact` flag, which turns false when a sum does not fit
 * and in the end marks the summary as limited.
 */
#include "agents/TokenUsageAnalytics.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>

namespace pierlane::TokenUsageAnalytics {

namespace {

// Two numbers can only overflow when they have the same sign, so the sign of `b` tells which end
// of the range was passed. `exact` is cleared here but not set, so one flag can collect the
// outcome of many additions.
qint64 addSaturating(qint64 a, qint64 b, bool& exact)
{
    qint64 sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        exact = false;
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    }
    return sum;
}

// Which of two snapshots of one session is kept: a settled one over one still
// catching up, then the later usage time, then the larger total; otherwise
// the one kept first.
bool replacesKept(const TokenUsageSnapshot& kept, const TokenUsageSnapshot& candidate)
{
    // The two differ here, so a kept snapshot that is still catching up means that the candidate
    // is settled and wins.
    if (kept.catchingUp != candidate.catchingUp)
        return kept.catchingUp;
    // A snapshot without a usage time ranks below one that has a time.
    const qint64 keptTime = kept.usageUpdatedAt ? kept.usageUpdatedAt->toMSecsSinceEpoch()
                                                : std::numeric_limits<qint64>::min();
    const qint64 candidateTime = candidate.usageUpdatedAt ? candidate.usageUpdatedAt->toMSecsSinceEpoch()
                                                          : std::numeric_limits<qint64>::min();
    if (keptTime != candidateTime)
        return candidateTime > keptTime;
    const qint64 keptTotal = kept.counts ? kept.counts->total : 0;
    const qint64 candidateTotal = candidate.counts ? candidate.counts->total : 0;
    // Strictly larger, so a full tie leaves the earlier snapshot in place and the order of the
    // logs decides.
    return candidateTotal > keptTotal;
}

} // namespace

TokenUsageAppSummary summarize(TokenUsageProvider provider, const std::vector<TokenUsageLogResult>& logs,
                               bool automatic, bool limited, bool discoveryFailed)
{
    std::vector<const TokenUsageLogResult*> selected;
    for (const TokenUsageLogResult& log : logs) {
        if (log.source.provider == provider)
            selected.push_back(&log);
    }
    TokenUsageAppSummary summary;
    summary.provider = provider;
    if (!selected.empty())
        summary.source = selected.front()->source;
    summary.fileCount = qint64(selected.size());
    summary.discoveryLimited = limited;
    summary.discoveryFailed = discoveryFailed;

    // When no log matches, the manual case also takes the path below: its loops find nothing, the
    // counts stay unset and the session count is 0.
    if (!automatic && !selected.empty()) {
        // A manual source shows exactly what its reader produced.
        summary.snapshot = selected.front()->snapshot;
        summary.unreadableFiles = selected.front()->error ? 1 : 0;
        return summary;
    }

    TokenUsageSnapshot& combined = summary.snapshot;
    bool exact = true;
    // Sessions in order of first appearance, so that the combination does not
    // depend on a hash order.
    std::vector<std::pair<QString, TokenUsageSnapshot>> sessions;
    // Holds positions in `sessions` rather than pointers, because the vector may move its elements
    // as it grows.
    std::unordered_map<std::u16string, size_t> sessionIndex;
    std::optional<QDateTime> earliestCheck;
    for (const TokenUsageLogResult* log : selected) {
        const TokenUsageSnapshot& snapshot = log->snapshot;
        if (log->error)
            ++summary.unreadableFiles;
        // A log whose read failed before any good one does not count as catching up for lack of a
        // check time; it is already in the unreadable files.
        if (snapshot.catchingUp || (!log->error && !snapshot.checkedAt))
            combined.catchingUp = true; // installed but never read counts as catching up
        // The flags and the skipped lines are taken from each selected file, even one whose
        // figures are later dropped as a duplicate.
        combined.partialLine = combined.partialLine || snapshot.partialLine;
        combined.limited = combined.limited || snapshot.limited;
        combined.skippedLines = addSaturating(combined.skippedLines, snapshot.skippedLines, exact);
        // The oldest check stands for the whole, so the summary looks no fresher than its stalest
        // reading: checks at 10:00 and 10:05 give 10:00.
        if (snapshot.checkedAt && (!earliestCheck || *snapshot.checkedAt < *earliestCheck))
            earliestCheck = snapshot.checkedAt;
        if (!snapshot.counts)
            continue;
        // Without an identifier nobody can tell whether this usage is already counted through
        // another file, so its figures stay out of the sums.
        if (!snapshot.sessionID) {
            ++summary.unverifiedFiles;
            continue;
        }
        const std::u16string key = snapshot.sessionID->toStdU16String();
        const auto found = sessionIndex.find(key);
        if (found == sessionIndex.end()) {
            sessionIndex.emplace(key, sessions.size());
            sessions.emplace_back(*snapshot.sessionID, snapshot);
            continue;
        }
        // Three files of one session give 2 duplicates and one session. A preferred snapshot
        // overwrites the kept one in place, so the session's position and its index entry stay
        // valid.
        ++summary.duplicateFiles;
        TokenUsageSnapshot& kept = sessions[found->second].second;
        if (replacesKept(kept, snapshot))
            kept = snapshot;
    }
    combined.sessionCount = qint64(sessions.size());
    combined.checkedAt = earliestCheck;

    if (!sessions.empty()) {
        TokenUsageCounts counts;
        // A figure is shown only if each kept session has it. With 100 cached tokens in one
        // session and none recorded in another, a total of 100 would pass for complete, so the
        // field is left unset instead.
        bool allCached = true, allWrites = true, allReasoning = true, allCosts = true, allTimes = true;
        // Starts at zero and turns empty when a sum does not fit. It then stays empty, since later
        // costs are skipped.
        std::optional<TokenUsageDecimal> cost = TokenUsageDecimal();
        std::optional<QDateTime> latest;
        std::map<qint64, qint64> hours; // hour start in ms -> tokens
        for (const auto& [id, snapshot] : sessions) {
            const TokenUsageCounts& part = *snapshot.counts;
            if (!counts.replaceContribution(TokenUsageCounts{}, part))
                exact = false;
            allCached = allCached && part.cachedInput.has_value();
            allWrites = allWrites && part.cacheWrite.has_value();
            allReasoning = allReasoning && part.reasoningOutput.has_value();
            combined.counterResets = addSaturating(combined.counterResets, snapshot.counterResets, exact);
            for (const TokenUsageTrendPoint& point : snapshot.hourly) {
                const qint64 at = point.date.toMSecsSinceEpoch();
                // The first session to report an hour creates its slot and later ones add to it:
                // 300 and 200 tokens at the same hour start give 500.
                const auto [slot, inserted] = hours.emplace(at, point.tokens);
                if (inserted)
                    continue;
                qint64 sum = 0;
                if (__builtin_add_overflow(slot->second, point.tokens, &sum))
                    combined.limited = true; // the point is dropped, the hour keeps its total
                else
                    slot->second = sum;
            }
            if (snapshot.recordedCostUSD && cost) {
                cost = cost->plus(*snapshot.recordedCostUSD);
                if (!cost)
                    exact = false;
            } else if (!snapshot.recordedCostUSD) {
                allCosts = false;
            }
            if (snapshot.usageUpdatedAt) {
                if (!latest || *snapshot.usageUpdatedAt > *latest)
                    latest = snapshot.usageUpdatedAt;
            } else {
                allTimes = false;
            }
        }
        if (!allCached)
            counts.cachedInput.reset();
        if (!allWrites)
            counts.cacheWrite.reset();
        if (!allReasoning)
            counts.reasoningOutput.reset();
        combined.counts = counts;
        combined.recordedCostUSD = allCosts ? cost : std::nullopt;
        combined.usageUpdatedAt = allTimes ? latest : std::nullopt;
        for (const auto& [at, tokens] : hours)
            combined.hourly.push_back({QDateTime::fromMSecsSinceEpoch(at, Qt::UTC), tokens});
        // The map hands out the hours in ascending order, so cutting the front keeps the latest:
        // of 50 points the first 2 go. Hours without usage have no point, so the 48 can span more
        // than two days.
        if (combined.hourly.size() > 48)
            combined.hourly.erase(combined.hourly.begin(), combined.hourly.end() - 48);
    }
    // A sum past the 64-bit range stops at its end and marks the figures.
    if (!exact)
        combined.limited = true;
    return summary;
}

} // namespace pierlane::TokenUsageAnalytics
