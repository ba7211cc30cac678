/*
 * Exercises TokenUsageAnalytics::summarize, which folds the read results of many logs into one
 * summary for a provider, and TokenUsageAppSummary::isPartial, which tells whether that summary is
 * incomplete. The helpers below build snapshots of a session and wrap them as results with a
 * source and an optional error. Most tests then call `automatic`, which asks for Claude in
 * automatic mode with both discovery flags off. The tests cover choosing one file per session,
 * adding up the kept sessions, and the counters that record what was left out.
 */
#include "agents/TokenUsageAnalytics.h"

#include "agents/TokenUsageTestValues.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {

// The default check time of the snapshots. It lies an hour after the default usage time in
// `session`, so the two can't be mistaken for each other in an expectation.
const QDateTime readAt = utc("2026-03-01T12:00:00Z");

TokenUsageSource fileSource(const char* name, TokenUsageProvider provider = TokenUsageProvider::claude)
{
    return {QUrl::fromLocalFile(QStringLiteral("/logs/") + QLatin1String(name)), TokenUsageSource::Kind::file,
            provider};
}

// A read snapshot of one session.
TokenUsageSnapshot session(const char* id, qint64 total, const char* updated = "2026-03-01T11:00:00Z")
{
    // The counts are given in the order input, output, cached input, cache write, reasoning
    // output, total. The whole total is booked as input, and the three optional figures stay
    // absent until a test sets them.
    TokenUsageSnapshot snapshot;
    snapshot.counts = Counts{total, 0, none, none, none, total};
    // A null id leaves the session unidentified, which the summary treats as an unverified file. A
    // null time leaves the usage time absent.
    if (id)
        snapshot.sessionID = QString::fromLatin1(id);
    if (updated)
        snapshot.usageUpdatedAt = utc(updated);
    snapshot.checkedAt = readAt;
    return snapshot;
}

// A snapshot told apart from an equal one by a counter reset.
TokenUsageSnapshot marked(TokenUsageSnapshot snapshot)
{
    // Session, time and total stay equal, so a choice between the two copies can't depend on the
    // mark, and the sum of resets shows which copy was kept.
    snapshot.counterResets = 1;
    return snapshot;
}

TokenUsageLogResult result(const char* name, TokenUsageSnapshot snapshot, std::optional<QString> error = std::nullopt,
                           TokenUsageProvider provider = TokenUsageProvider::claude)
{
    return {fileSource(name, provider), std::move(snapshot), std::move(error)};
}

TokenUsageAppSummary automatic(const std::vector<TokenUsageLogResult>& logs)
{
    // The last three arguments are automatic mode, discovery limited and discovery failed. With
    // both discovery flags off, a partial summary must stem from the logs themselves.
    return TokenUsageAnalytics::summarize(TokenUsageProvider::claude, logs, true, false, false);
}

} // namespace

TEST(TokenUsageAnalytics, NoOutcomeOfTheProvider)
{
    // The one log belongs to Codex while Claude is asked for, so it must be filtered out and not
    // even counted as a file.
    const std::vector<TokenUsageLogResult> logs{result("c.jsonl", session("x", 5), {}, TokenUsageProvider::codex)};
    for (const auto& [limited, failed] : std::vector<std::pair<bool, bool>>{{false, false}, {true, false}, {false, true}}) {
        const TokenUsageAppSummary summary =
            TokenUsageAnalytics::summarize(TokenUsageProvider::claude, logs, true, limited, failed);
        EXPECT_EQ(summary.provider, TokenUsageProvider::claude);
        EXPECT_EQ(summary.source, std::nullopt);
        EXPECT_EQ(summary.fileCount, 0);
        // With no outcome the session count is a known zero, whereas counts and check time are
        // absent: nothing was measured, which differs from having measured zero tokens.
        EXPECT_EQ(summary.snapshot.sessionCount, std::optional<qint64>(0));
        EXPECT_EQ(summary.snapshot.counts, std::nullopt);
        EXPECT_EQ(summary.snapshot.checkedAt, std::nullopt);
        EXPECT_TRUE(summary.snapshot.hourly.empty());
        // The discovery flags must reach the summary even when no log is left to add up.
        EXPECT_EQ(summary.isPartial(), limited || failed);
    }
}

TEST(TokenUsageAnalytics, ManualModeShowsTheFirstSourceAsItIs)
{
    // Has no session id, is catching up and comes with an error. Automatic mode would hold each of
    // these against the file; manual mode has to show the snapshot unchanged.
    TokenUsageSnapshot retained = session(nullptr, 40);
    retained.fileName = QStringLiteral("a.jsonl");
    retained.catchingUp = true;
    const std::vector<TokenUsageLogResult> logs{
        result("a.jsonl", retained, QStringLiteral("Choose a regular JSONL session log.")),
        result("b.jsonl", session("s", 99)),
    };
    const TokenUsageAppSummary summary =
        TokenUsageAnalytics::summarize(TokenUsageProvider::claude, logs, false, false, false);
    // Compares the whole snapshot, so nothing of the second log may leak in, neither its 99 tokens
    // nor its session id.
    EXPECT_EQ(summary.snapshot, retained);
    EXPECT_EQ(summary.source, fileSource("a.jsonl"));
    // Both files are counted and the failed one is reported, but the checks for missing ids and
    // repeated sessions don't apply here. That is why unverified stays 0 although the first file
    // has no id.
    EXPECT_EQ(summary.fileCount, 2);
    EXPECT_EQ(summary.unreadableFiles, 1);
    EXPECT_EQ(summary.unverifiedFiles, 0);
    EXPECT_EQ(summary.duplicateFiles, 0);
}

TEST(TokenUsageAnalytics, OneFileIsKeptPerSession)
{
    // Its usage time of 11:30 is later than that of either rival below, so it would win on time
    // alone. It can lose just because a settled file is preferred first.
    TokenUsageSnapshot catchingUp = session("s", 10, "2026-03-01T11:30:00Z");
    catchingUp.catchingUp = true;
    struct Case {
        const char* name;
        std::vector<TokenUsageLogResult> logs;
        qint64 expectedTotal;
    };
    // Both results of a row carry session "s", so one must go. The rules apply in this order: a
    // settled file beats one catching up, then the later usage time wins, then the larger total,
    // then the place in the list. In the fifth row 3 tokens from 09:00 therefore replace 10 tokens
    // from 11:30, because the latter is still catching up.
    const std::vector<Case> cases{
        {"the later usage time", {result("a", session("s", 30, "2026-03-01T10:00:00Z")), result("b", session("s", 5))}, 5},
        {"equal times, the larger total", {result("a", session("s", 10)), result("b", session("s", 20))}, 20},
        {"equal times and totals, the first", {result("a", session("s", 10)), result("b", marked(session("s", 10)))}, 10},
        {"a later one catching up loses", {result("a", session("s", 7, "2026-03-01T10:00:00Z")), result("b", catchingUp)}, 7},
        {"a settled one replaces one catching up", {result("a", catchingUp), result("b", session("s", 3, "2026-03-01T09:00:00Z"))}, 3},
        {"an absent time is the earliest", {result("a", session("s", 50, nullptr)), result("b", session("s", 1))}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenUsageAppSummary summary = automatic(c.logs);
        // The dropped copy is counted as a duplicate and not as a second session. That alone makes
        // the summary partial, as checked at the end of the loop.
        EXPECT_EQ(summary.duplicateFiles, 1);
        EXPECT_EQ(summary.snapshot.sessionCount, std::optional<qint64>(1));
        ASSERT_TRUE(summary.snapshot.counts);
        // The kept file's total stands by itself; adding both copies would count the same usage
        // twice, such as 35 instead of 5 in the first row.
        EXPECT_EQ(summary.snapshot.counts->total, c.expectedTotal);
        EXPECT_EQ(summary.snapshot.counterResets, 0); // never the marked second file
        EXPECT_TRUE(summary.isPartial());
    }
}

TEST(TokenUsageAnalytics, CompletenessCounters)
{
    // Without a session id the file can't be matched against the others, so its 100 tokens, cost
    // and hourly point must stay out of the sums. Its skipped lines and check time still count,
    // because they describe how complete the reading was.
    TokenUsageSnapshot unverified = session(nullptr, 100);
    unverified.skippedLines = 3;
    unverified.checkedAt = utc("2026-03-01T08:00:00Z");
    unverified.recordedCostUSD = TokenUsageDecimal::fromInteger(9);
    unverified.hourly = {{utc("2026-03-01T08:00:00Z"), 100}};
    TokenUsageSnapshot retained = session("b", 4);
    const TokenUsageAppSummary summary = automatic({
        result("a", session("a", 6)),
        result("u", unverified),
        result("b", retained, QStringLiteral("Source unavailable. Choose it again or check file access.")),
        result("new", TokenUsageSnapshot{}), // installed, never read
    });
    EXPECT_EQ(summary.fileCount, 4);
    EXPECT_EQ(summary.unverifiedFiles, 1);
    EXPECT_EQ(summary.unreadableFiles, 1);
    EXPECT_EQ(summary.snapshot.sessionCount, std::optional<qint64>(2));
    // Session a gives 6 and the retained b gives 4. The 100 tokens of the unverified file are left
    // out.
    EXPECT_EQ(summary.snapshot.counts->total, 10); // the unread file adds nothing, the failed one keeps its figures
    EXPECT_EQ(summary.snapshot.skippedLines, 3);
    // The oldest check time is shown, here 08:00 from the unverified file against 12:00 for the
    // others, so the summary never looks fresher than its stalest part.
    EXPECT_EQ(summary.snapshot.checkedAt, utc("2026-03-01T08:00:00Z"));
    // Sessions a and b have no cost. The 9 dollars of the unverified file must not fill that gap.
    EXPECT_EQ(summary.snapshot.recordedCostUSD, std::nullopt);
    EXPECT_TRUE(summary.snapshot.hourly.empty());
    // No snapshot above sets this flag explicitly; the summary has to raise it itself while a
    // listed file is still waiting to be read.
    EXPECT_TRUE(summary.snapshot.catchingUp);
    // A file name or session id would describe one log, so a merged summary carries neither.
    EXPECT_EQ(summary.snapshot.fileName, std::nullopt);
    EXPECT_EQ(summary.snapshot.sessionID, std::nullopt);
}

TEST(TokenUsageAnalytics, OptionalFiguresNeedEverySession)
{
    // Both sessions know cache write and reasoning, but only a knows its cached input. A sum over
    // some of the sessions would look complete while being too low, so one missing value clears
    // the figure.
    TokenUsageSnapshot a = session("a", 10, "2026-03-01T11:00:00Z");
    a.counts->cachedInput = 5;
    a.counts->cacheWrite = 1;
    a.counts->reasoningOutput = 2;
    a.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("0.1");
    a.counterResets = 1;
    TokenUsageSnapshot b = session("b", 20, "2026-03-01T11:30:00Z");
    b.counts->cacheWrite = 3;
    b.counts->reasoningOutput = 0;
    b.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("0.2");
    b.counterResets = 2;
    TokenUsageAppSummary summary = automatic({result("a", a), result("b", b)});
    // Cache write is 1 + 3 = 4 and reasoning 2 + 0 = 2, where the recorded 0 counts as known.
    // Cached input is absent because b has none, not 5.
    EXPECT_EQ(summary.snapshot.counts, (Counts{30, 0, none, 4, 2, 30}));
    // The addition has to be decimal: 0.1 + 0.2 in binary doubles isn't equal to 0.3.
    EXPECT_EQ(summary.snapshot.recordedCostUSD, TokenUsageDecimal::fromJsonNumber("0.3"));
    EXPECT_EQ(summary.snapshot.usageUpdatedAt, utc("2026-03-01T11:30:00Z"));
    EXPECT_EQ(summary.snapshot.counterResets, 3);
    EXPECT_EQ(summary.snapshot.scope(), QStringLiteral("2 recent sessions"));
    // Three counter resets are reported above, yet they don't make the summary partial.
    EXPECT_FALSE(summary.isPartial());

    // Now b lacks its cost and time, and both figures vanish rather than falling back to those of
    // a.
    b.recordedCostUSD.reset();
    b.usageUpdatedAt.reset();
    summary = automatic({result("a", a), result("b", b)});
    EXPECT_EQ(summary.snapshot.recordedCostUSD, std::nullopt);
    EXPECT_EQ(summary.snapshot.usageUpdatedAt, std::nullopt);
}

TEST(TokenUsageAnalytics, HourlyTotalsAreMerged)
{
    TokenUsageSnapshot a = session("a", 1);
    TokenUsageSnapshot b = session("b", 1);
    const QDateTime start = utc("2026-03-01T00:00:00Z");
    // Session a covers hours 0 to 39 with 1 token each and b hours 20 to 59 with 2 each, so they
    // overlap in hours 20 to 39.
    for (int i = 0; i < 40; ++i)
        a.hourly.push_back({start.addSecs(3600 * i), 1});
    for (int i = 20; i < 60; ++i)
        b.hourly.push_back({start.addSecs(3600 * i), 2});
    const TokenUsageAppSummary summary = automatic({result("a", a), result("b", b)});
    const auto& hourly = summary.snapshot.hourly;
    // The union spans 60 hours and the latest 48 are kept, so the list starts at hour 12. Index 8
    // is then hour 20, the first shared one, with 1 + 2 = 3 tokens.
    ASSERT_EQ(hourly.size(), 48u);
    EXPECT_EQ(hourly.front(), (TokenUsageTrendPoint{start.addSecs(3600 * 12), 1}));
    EXPECT_EQ(hourly[8], (TokenUsageTrendPoint{start.addSecs(3600 * 20), 3}));
    EXPECT_EQ(hourly.back(), (TokenUsageTrendPoint{start.addSecs(3600 * 59), 2}));
    // Cutting the trend to its window is normal and must not be reported as a limit.
    EXPECT_FALSE(summary.snapshot.limited);
}

TEST(TokenUsageAnalytics, SumsPastTheRangeMarkTheFiguresLimited)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    // The largest 64-bit value plus 5 overflows, both in the counts and in the shared 10:00 hour.
    // Signed overflow is undefined in C++, so the sum has to be checked before it is made.
    TokenUsageSnapshot a = session("a", max);
    TokenUsageSnapshot b = session("b", 5);
    a.hourly = {{utc("2026-03-01T10:00:00Z"), max}};
    b.hourly = {{utc("2026-03-01T10:00:00Z"), 5}};
    const TokenUsageAppSummary summary = automatic({result("a", a), result("b", b)});
    EXPECT_TRUE(summary.snapshot.limited);
    EXPECT_EQ(summary.snapshot.counts->total, max);
    ASSERT_EQ(summary.snapshot.hourly.size(), 1u);
    EXPECT_EQ(summary.snapshot.hourly[0].tokens, max); // the point that would overflow is dropped
}

TEST(TokenUsageAnalytics, WhatMakesASummaryPartial)
{
    struct Case {
        const char* name;
        // Edits a finished summary, so isPartial is tested on its fields alone, apart from how
        // summarize fills them.
        std::function<void(TokenUsageAppSummary&)> change;
        bool partial;
    };
    // The first three rows must stay complete: a line still being written and a counter reset
    // don't mean that usage is missing. Each later row changes one field and must suffice by
    // itself.
    const std::vector<Case> cases{
        {"nothing", [](TokenUsageAppSummary&) {}, false},
        {"an unfinished line", [](TokenUsageAppSummary& s) { s.snapshot.partialLine = true; }, false},
        {"counter resets", [](TokenUsageAppSummary& s) { s.snapshot.counterResets = 2; }, false},
        {"discovery limited", [](TokenUsageAppSummary& s) { s.discoveryLimited = true; }, true},
        {"discovery failed", [](TokenUsageAppSummary& s) { s.discoveryFailed = true; }, true},
        {"unreadable", [](TokenUsageAppSummary& s) { s.unreadableFiles = 1; }, true},
        {"unverified", [](TokenUsageAppSummary& s) { s.unverifiedFiles = 1; }, true},
        {"duplicate", [](TokenUsageAppSummary& s) { s.duplicateFiles = 1; }, true},
        {"catching up", [](TokenUsageAppSummary& s) { s.snapshot.catchingUp = true; }, true},
        {"limited", [](TokenUsageAppSummary& s) { s.snapshot.limited = true; }, true},
        {"skipped lines", [](TokenUsageAppSummary& s) { s.snapshot.skippedLines = 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since a change left over from an earlier row would hide a field
        // that has no effect.
        TokenUsageAppSummary summary = automatic({result("a", session("a", 1))});
        c.change(summary);
        EXPECT_EQ(summary.isPartial(), c.partial);
    }
}
