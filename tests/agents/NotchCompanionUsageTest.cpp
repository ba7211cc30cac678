// The status texts of the token figures: which condition wins, the exact
// wording, the attention flag and the coverage sentences.
#include "agents/NotchCompanionUsage.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace pierlane;
namespace usage = pierlane::NotchCompanionUsage;

namespace {

// A fixed clock for these tests: event times are written as offsets from it, so no result depends
// on when or where they run.
const QDateTime usageNow(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc());

// A clean summary: a source, counts and a usage event a minute old.
TokenUsageAppSummary usageCleanSummary(TokenUsageProvider provider = TokenUsageProvider::codex)
{
    // Returned by value, so a case can change its copy freely. Fields not set here keep their
    // defaults, and the "clean" cases hold only while those defaults report no failure, no
    // duplicates and no partial line.
    TokenUsageAppSummary app;
    app.provider = provider;
    // The provider goes into the source as well as the summary, so the two agree. The path is only
    // a name; nothing here creates the file.
    app.source = TokenUsageSource{QUrl::fromLocalFile(QStringLiteral("/logs/session.jsonl")),
                                  TokenUsageSource::Kind::file, provider};
    app.fileCount = 1;
    // The last value, 120, is the sum of the first two, 100 and 20. The three between them are
    // absent, which is not the same as zero.
    app.snapshot.counts = TokenUsageCounts{100, 20, std::nullopt, std::nullopt, std::nullopt, 120};
    // At 60 seconds old the event is well inside the 300 second limit, so a case has to move this
    // time itself to leave the recent state.
    app.snapshot.usageUpdatedAt = usageNow.addSecs(-60);
    return app;
}

// The expected coverage texts start with this sentence; further sentences are appended with their
// own leading space.
const QString usageCoverageFirst = QStringLiteral("Recent local sessions only; not account-wide usage.");
const QString usageNoCounters = QStringLiteral("This log has no supported token counters yet.");
// Expected in manual mode without a source, both while loading and afterwards. Only the title
// tells the two apart.
const QString usageManual = QStringLiteral("A manual source is selected. Choose Automatic to show both apps.");

} // namespace

// Several cases set two or more conditions at once, and the expected text shows which one wins.
// Proved that way: inactive beats the rest of its case, unreadable files beat a missing source,
// catching up beats duplicates, a reached limit beats a counter reset, and old usage beats an
// unfinished line. A new state needs a combined case as well, since a case with one condition
// cannot show its rank.
TEST(NotchCompanionUsage, StateTable)
{
    struct Case {
        const char* name;
        // A plain function pointer, so only lambdas without captures fit. They can still use
        // usageNow because it is at namespace scope and needs no capture.
        void (*change)(TokenUsageAppSummary&);
        // The three flags are filled by position in the order automatic, active, loading. Swapping
        // two of them still compiles, so take care when adding a row.
        bool automatic;
        bool active;
        bool loading;
        // Filled in the order title, detail, attention.
        usage::State expected;
    };
    const auto none = [](TokenUsageAppSummary&) {};
    const Case cases[] = {
        {"inactive wins over everything",
         [](TokenUsageAppSummary& a) {
             // Three changes and the loading flag compete here, yet active being false decides
             // alone. Attention stays false even though discovery failed.
             a.discoveryFailed = true;
             a.source.reset();
             a.snapshot.catchingUp = true;
         },
         true, false, true,
         {QStringLiteral("Reads paused"), QStringLiteral("Local reads resume when usage is visible."), false}},
        {"unreadable files before a missing source",
         [](TokenUsageAppSummary& a) {
             // If the missing source were tested first, this case would read "No local sessions"
             // without attention, and the read failure would be hidden.
             a.unreadableFiles = 2;
             a.source.reset();
         },
         true, true, false,
         {QStringLiteral("Log access incomplete"),
          QStringLiteral("Some local logs could not be read. Retained totals may be incomplete."), true}},
        {"discovery failed", [](TokenUsageAppSummary& a) { a.discoveryFailed = true; }, true, true, false,
         {QStringLiteral("Log access incomplete"),
          QStringLiteral("Some local logs could not be read. Retained totals may be incomplete."), true}},
        {"finding sessions, manual", [](TokenUsageAppSummary& a) { a.source.reset(); }, false, true, true,
         {QStringLiteral("Finding sessions…"), usageManual, false}},
        {"finding sessions, automatic", [](TokenUsageAppSummary& a) { a.source.reset(); }, true, true, true,
         {QStringLiteral("Finding sessions…"), QStringLiteral("Codex logs are detected automatically when available."),
          false}},
        {"no local sessions",
         [](TokenUsageAppSummary& a) {
             // Automatic and no longer loading, so the missing source is final and the title is
             // "No local sessions". The changed provider shows that the detail names the app:
             // "Claude Code" here, "Codex" in the case above.
             a.source.reset();
             a.provider = TokenUsageProvider::claude;
         },
         true, true, false,
         {QStringLiteral("No local sessions"),
          QStringLiteral("Claude Code logs are detected automatically when available."), false}},
        {"not selected", [](TokenUsageAppSummary& a) { a.source.reset(); }, false, true, false,
         {QStringLiteral("Not selected"), usageManual, false}},
        {"catching up before partial coverage",
         [](TokenUsageAppSummary& a) {
             // A duplicate alone gives "Partial coverage", as the next case shows, so this result
             // can only come from catching up being tested earlier.
             a.snapshot.catchingUp = true;
             a.duplicateFiles = 1;
         },
         true, true, false,
         {QStringLiteral("Reading · partial totals"), QStringLiteral("Reading recent session logs in small batches."),
          true}},
        {"duplicates give partial coverage", [](TokenUsageAppSummary& a) { a.duplicateFiles = 3; }, true, true, false,
         {QStringLiteral("Partial coverage"), usageCoverageFirst + QStringLiteral(" 3 duplicate session files counted once."),
          true}},
        {"partial coverage before a counter reset",
         [](TokenUsageAppSummary& a) {
             // The detail is the coverage text, which has no sentence for resets, so the reset
             // goes unmentioned while coverage is partial.
             a.snapshot.limited = true;
             a.snapshot.counterResets = 1;
         },
         true, true, false,
         {QStringLiteral("Partial coverage"), usageCoverageFirst + QStringLiteral(" A reader reached its message limit."),
          true}},
        {"counter restarted", [](TokenUsageAppSummary& a) { a.snapshot.counterResets = 2; }, true, true, false,
         {QStringLiteral("Counter restarted"),
          QStringLiteral("Totals reflect the latest counters after a reset; earlier usage may be missing."), true}},
        {"no counts while loading", [](TokenUsageAppSummary& a) { a.snapshot.counts.reset(); }, true, true, true,
         {QStringLiteral("Reading session…"), usageNoCounters, false}},
        {"no counts", [](TokenUsageAppSummary& a) { a.snapshot.counts.reset(); }, true, true, false,
         {QStringLiteral("No reported usage yet"), usageNoCounters, false}},
        {"no usage time", [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt.reset(); }, true, true, false,
         {QStringLiteral("Usage time unavailable"), QStringLiteral("Totals have no reliable event timestamp."), true}},
        {"usage time far in the future",
         [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt = usageNow.addSecs(61); }, true, true, false,
         {QStringLiteral("Usage time unavailable"), QStringLiteral("Totals have no reliable event timestamp."), true}},
        {"usage time a minute ahead is current",
         [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt = usageNow.addSecs(60); }, true, true, false,
         {QStringLiteral("Recent usage"), QStringLiteral("Usage event received within the last 5 minutes."), false}},
        {"waiting for a line", [](TokenUsageAppSummary& a) { a.snapshot.partialLine = true; }, true, true, false,
         {QStringLiteral("Waiting for log line"), QStringLiteral("The writer has not finished the next record."), false}},
        {"299 seconds old", [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt = usageNow.addSecs(-299); }, true,
         true, false,
         {QStringLiteral("Recent usage"), QStringLiteral("Usage event received within the last 5 minutes."), false}},
        {"300 seconds old is still recent",
         [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt = usageNow.addSecs(-300); }, true, true, false,
         {QStringLiteral("Recent usage"), QStringLiteral("Usage event received within the last 5 minutes."), false}},
        {"301 seconds old", [](TokenUsageAppSummary& a) { a.snapshot.usageUpdatedAt = usageNow.addSecs(-301); }, true,
         true, false, {QStringLiteral("Older usage"), QStringLiteral("No usage event in the last 5 minutes."), true}},
        {"stale with a partial line is older usage",
         [](TokenUsageAppSummary& a) {
             // 900 seconds is past the limit of 300. An unfinished line alone gives "Waiting for
             // log line" without attention, so the order matters: old usage must still raise the
             // flag.
             a.snapshot.usageUpdatedAt = usageNow.addSecs(-900);
             a.snapshot.partialLine = true;
         },
         true, true, false, {QStringLiteral("Older usage"), QStringLiteral("No usage event in the last 5 minutes."), true}},
        {"clean", none, false, true, true,
         {QStringLiteral("Recent usage"), QStringLiteral("Usage event received within the last 5 minutes."), false}},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that changes do not carry over into the next one.
        TokenUsageAppSummary app = usageCleanSummary();
        c.change(app);
        // The time is passed in, which makes the edges exact to the second: 60 seconds ahead is
        // recent and 61 is unavailable, 300 seconds old is recent and 301 is older usage.
        const usage::State got = usage::state(app, c.automatic, c.active, c.loading, usageNow);
        // These checks do not stop the test, so one run reports all wrong fields and cases, with
        // the case name beside them.
        EXPECT_EQ(got.title, c.expected.title) << c.name;
        EXPECT_EQ(got.detail, c.expected.detail) << c.name;
        EXPECT_EQ(got.attention, c.expected.attention) << c.name;
    }
}

// The text is a fixed first sentence plus one sentence for each limit or count that applies, in a
// fixed order that does not depend on which field was set first.
TEST(NotchCompanionUsage, Coverage)
{
    struct Case {
        const char* name;
        void (*change)(TokenUsageAppSummary&);
        // The whole text is compared, so a lost space or a changed order fails too.
        QString expected;
    };
    const Case cases[] = {
        {"clean", [](TokenUsageAppSummary&) {}, usageCoverageFirst},
        {"discovery limit",
         [](TokenUsageAppSummary& a) { a.discoveryLimited = true; },
         usageCoverageFirst + QStringLiteral(" The discovery limit was reached (up to 16 logs per app).")},
        {"large counts without grouping",
         [](TokenUsageAppSummary& a) { a.snapshot.skippedLines = 12345; },
         usageCoverageFirst + QStringLiteral(" 12345 unreadable records skipped.")},
        {"every sentence in order",
         [](TokenUsageAppSummary& a) {
             // The fields are set in the reverse of the order in which their sentences appear. The
             // counts 2, 3 and 4 differ, so a number placed in the wrong sentence is noticed.
             a.snapshot.limited = true;
             a.snapshot.skippedLines = 4;
             a.duplicateFiles = 3;
             a.unverifiedFiles = 2;
             a.discoveryLimited = true;
         },
         usageCoverageFirst + QStringLiteral(" The discovery limit was reached (up to 16 logs per app).")
             + QStringLiteral(" 2 logs without a session ID excluded.")
             + QStringLiteral(" 3 duplicate session files counted once.")
             + QStringLiteral(" 4 unreadable records skipped.") + QStringLiteral(" A reader reached its message limit.")},
        {"unreadable files and failures have no sentence",
         [](TokenUsageAppSummary& a) {
             // These conditions are told by the state instead: a failed read as "Log access
             // incomplete", a reset as "Counter restarted". Coverage must stay at its first
             // sentence.
             a.unreadableFiles = 5;
             a.discoveryFailed = true;
             a.snapshot.counterResets = 1;
         },
         usageCoverageFirst},
    };
    for (const Case& c : cases) {
        TokenUsageAppSummary app = usageCleanSummary();
        c.change(app);
        EXPECT_EQ(usage::coverage(app), c.expected) << c.name;
    }
}

// Each case that changes something sets a single field, so every field expected to give true is
// shown to be enough by itself. A counter reset or an unfinished line does not make a summary
// partial.
TEST(NotchCompanionUsage, SummaryIsPartial)
{
    struct Case {
        const char* name;
        void (*change)(TokenUsageAppSummary&);
        bool expected;
    };
    const Case cases[] = {
        {"clean", [](TokenUsageAppSummary&) {}, false},
        {"counter reset alone", [](TokenUsageAppSummary& a) { a.snapshot.counterResets = 1; }, false},
        {"partial line alone", [](TokenUsageAppSummary& a) { a.snapshot.partialLine = true; }, false},
        {"discovery limited", [](TokenUsageAppSummary& a) { a.discoveryLimited = true; }, true},
        {"discovery failed", [](TokenUsageAppSummary& a) { a.discoveryFailed = true; }, true},
        {"unreadable", [](TokenUsageAppSummary& a) { a.unreadableFiles = 1; }, true},
        {"unverified", [](TokenUsageAppSummary& a) { a.unverifiedFiles = 1; }, true},
        {"duplicate", [](TokenUsageAppSummary& a) { a.duplicateFiles = 1; }, true},
        {"catching up", [](TokenUsageAppSummary& a) { a.snapshot.catchingUp = true; }, true},
        {"limited", [](TokenUsageAppSummary& a) { a.snapshot.limited = true; }, true},
        {"skipped lines", [](TokenUsageAppSummary& a) { a.snapshot.skippedLines = 1; }, true},
    };
    for (const Case& c : cases) {
        TokenUsageAppSummary app = usageCleanSummary();
        c.change(app);
        // The answer draws on the summary's own fields and on those of its snapshot, so a new
        // field in either may need a row here.
        EXPECT_EQ(app.isPartial(), c.expected) << c.name;
    }
}

// The limit comes from the same constant the status code exposes, and the rows at 300 and 301
// seconds pin it: changing it breaks this table.
TEST(NotchCompanionUsage, SnapshotFreshness)
{
    using Freshness = TokenUsageSnapshot::Freshness;
    struct Case {
        const char* name;
        bool counts;
        // Positive ages lie in the past and negative ones in the future. Absent differs from 0,
        // which means an event at this very moment.
        std::optional<qint64> ageSeconds; // absent: no usage time
        Freshness expected;
    };
    // The first row has a usable time, 10 seconds old, but no counts, and expects unavailable:
    // missing counts win over a good time.
    const Case cases[] = {
        {"no counts", false, 10, Freshness::unavailable},
        {"no usage time", true, std::nullopt, Freshness::unknown},
        {"61 s ahead", true, -61, Freshness::unknown},
        {"60 s ahead", true, -60, Freshness::current},
        {"just now", true, 0, Freshness::current},
        {"at the limit", true, 300, Freshness::current},
        {"past the limit", true, 301, Freshness::stale},
    };
    for (const Case& c : cases) {
        TokenUsageSnapshot snapshot;
        // Default counts are enough, because what matters here is that counts are present and not
        // what they hold.
        if (c.counts)
            snapshot.counts = TokenUsageCounts{};
        // The sign is turned round: an age of 300 gives a time 300 seconds before now, an age of
        // -61 one 61 seconds after it.
        if (c.ageSeconds)
            snapshot.usageUpdatedAt = usageNow.addSecs(-*c.ageSeconds);
        EXPECT_EQ(snapshot.freshness(usageNow, usage::staleAfterSeconds), c.expected) << c.name;
    }
}
