/*
 * Checks the value types behind a usage snapshot: token counts, freshness, the hourly trend, the
 * scope text, equality, enum names and exact decimals. The tests are mostly tables of inputs and
 * expected results, run in a loop with a trace naming the failing row. They touch no files and
 * pass in the present time explicitly, so results do not depend on when they run. The recurring
 * rule is that an absent value differs from zero, and limits are tested on both sides. One test
 * changes the process-wide locale and must restore it.
 */
#include "agents/TokenUsageSnapshot.h"

#include "agents/TokenUsageTestValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

using namespace pierlane;
using namespace pierlane::tokenUsageTest;

namespace {

using Freshness = TokenUsageSnapshot::Freshness;

TokenUsageTrendPoint point(const char* date, qint64 tokens)
{
    return {utc(date), tokens};
}

} // namespace

// The total is worked out anew as merged input plus output, not taken from either side: in the
// first row 10 + 7 = 17 although both say 15, and in the last 1 + 2 = 3 although one says 99.
// Cached input is not added.
TEST(TokenUsageCounts, MergedTakesTheLargerOfEachFieldAndAddsTheTotal)
{
    struct Case {
        const char* name;
        Counts a, b, expected;
    };
    const std::vector<Case> cases{
        {"mixed presence", {10, 5, none, none, none, 15}, {8, 7, 4, none, none, 15}, {10, 7, 4, none, none, 17}},
        {"both absent stay absent", {1, 1, none, none, none, 2}, {2, 0, none, none, none, 2}, {2, 1, none, none, none, 3}},
        {"every optional", {1, 2, 3, 4, 5, 99}, {0, 0, 6, 1, 0, 0}, {1, 2, 6, 4, 5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.merged(c.b), c.expected);
        // Merging must give the same result in either order.
        EXPECT_EQ(c.b.merged(c.a), c.expected);
    }
}

// Each field becomes sum - old + replacement. In the growing row, input is 30 - 10 + 12 = 32 and
// the total 40 - 15 + 21 = 46.
TEST(TokenUsageCounts, ReplaceContributionKeepsAbsentFieldsAbsent)
{
    struct Case {
        const char* name;
        Counts sum, old, replacement, expected;
    };
    // For optional fields an absent operand counts as zero, so an absent sum with old 4 and new 9
    // gives 5. If sum and replacement both lack the field it stays absent, and the old 7 does not
    // turn into -7.
    const std::vector<Case> cases{
        {"adding to zero", {}, {}, {10, 5, 3, none, 1, 15}, {10, 5, 3, none, 1, 15}},
        {"growing contribution", {30, 10, 5, none, none, 40}, {10, 5, 2, none, none, 15},
         {12, 9, 4, none, none, 21}, {32, 14, 7, none, none, 46}},
        {"sum and new both lack it, old had it", {5, 5, none, none, none, 10}, {1, 1, none, 7, none, 2},
         {2, 2, none, none, none, 4}, {6, 6, none, none, none, 12}},
        {"only the new one carries it, old lacks it", {5, 5, none, none, none, 10}, {1, 1, none, none, none, 2},
         {1, 1, none, 9, none, 2}, {5, 5, none, 9, none, 10}},
        {"only the new one carries it, old had it", {5, 5, none, none, none, 10}, {1, 1, none, 4, none, 2},
         {1, 1, none, 9, none, 2}, {5, 5, none, 5, none, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The method changes its object in place, so it works on a copy; true means that no field
        // ran out of range.
        Counts sum = c.sum;
        EXPECT_TRUE(sum.replaceContribution(c.old, c.replacement));
        EXPECT_EQ(sum, c.expected);
    }
}

TEST(TokenUsageCounts, SumsPastTheRangeStopAtItsEndAndSaySo)
{
    const qint64 max = std::numeric_limits<qint64>::max();
    Counts sum{max - 1, 0, max, none, none, max - 1};
    // Input, cached input and total would each pass the largest value and stop there, while output
    // is still added normally. False reports the clamping; it does not mean that the update was
    // dropped.
    EXPECT_FALSE(sum.replaceContribution({}, {5, 1, 5, none, none, 6}));
    EXPECT_EQ(sum.input, max);
    EXPECT_EQ(sum.output, 1);
    EXPECT_EQ(sum.cachedInput, std::optional<qint64>(max));
    EXPECT_EQ(sum.total, max);

    const Counts big{max, max, none, none, none, max};
    EXPECT_EQ(big.merged(big).total, max); // never wraps to a negative total
}

// Missing counts decide first, whatever the time says. An age of exactly 300 seconds is still
// current and one millisecond more is stale, so the age must not be cut to whole seconds. A time
// slightly ahead is tolerated: 60 seconds passes, 61 does not.
TEST(TokenUsageSnapshot, FreshnessAtTheLimits)
{
    const QDateTime now = utc("2026-03-01T12:00:00.000Z");
    struct Case {
        const char* name;
        bool counts;
        std::optional<qint64> ageMs; // absent: no usage time
        Freshness expected;
    };
    const std::vector<Case> cases{
        {"no counts", false, 0, Freshness::unavailable},
        {"no counts, no time", false, std::nullopt, Freshness::unavailable},
        {"counts without a usage time", true, std::nullopt, Freshness::unknown},
        {"300 seconds old", true, 300'000, Freshness::current},
        {"300.001 seconds old", true, 300'001, Freshness::stale},
        {"60 seconds ahead", true, -60'000, Freshness::current},
        {"61 seconds ahead", true, -61'000, Freshness::unknown},
        {"just now", true, 0, Freshness::current},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageSnapshot snapshot;
        if (c.counts)
            snapshot.counts = Counts{};
        // The age is subtracted, so a negative one gives a usage time after `now`.
        if (c.ageMs)
            snapshot.usageUpdatedAt = now.addMSecs(-*c.ageMs);
        EXPECT_EQ(snapshot.freshness(now, 300), c.expected);
    }
}

// The 24 points end with the current hour at index 23, and index 0 is 13:00 the day before; 10:00
// is thus index 21. A trend needs at least two points with positive tokens inside that window.
TEST(TokenUsageSnapshot, TrendOfTheLast24UtcHours)
{
    const QDateTime now = utc("2026-03-01T12:34:56Z"); // current hour 12:00, window from 13:00 the day before
    struct Case {
        const char* name;
        std::vector<TokenUsageTrendPoint> hourly;
        std::vector<std::pair<int, qint64>> expected; // index in the 24 points and its tokens; empty: no trend
    };
    // In the last row the 09:30 point helps to reach the two active points required, but it
    // matches no full hour, so index 20 (09:00) stays at zero.
    const std::vector<Case> cases{
        {"one active hour draws nothing", {point("2026-03-01T10:00:00Z", 500)}, {}},
        {"a second hour with one token", {point("2026-03-01T10:00:00Z", 500), point("2026-03-01T11:00:00Z", 1)},
         {{21, 500}, {22, 1}}},
        {"both ends of the window", {point("2026-02-28T13:00:00Z", 7), point("2026-03-01T12:00:00Z", 9)},
         {{0, 7}, {23, 9}}},
        {"24 hours before the current hour is out",
         {point("2026-02-28T12:00:00Z", 7), point("2026-03-01T12:00:00Z", 9)}, {}},
        {"zero and negative hours never make a trend",
         {point("2026-03-01T09:00:00Z", 0), point("2026-03-01T10:00:00Z", -4), point("2026-03-01T11:00:00Z", 3)},
         {}},
        {"an off-hour point counts but is not drawn",
         {point("2026-03-01T09:30:00Z", 5), point("2026-03-01T11:00:00Z", 3)}, {{22, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TokenUsageSnapshot snapshot;
        snapshot.hourly = c.hourly;
        const std::vector<TokenUsageTrendPoint> trend = snapshot.trend(now);
        if (c.expected.empty()) {
            EXPECT_TRUE(trend.empty());
            continue;
        }
        ASSERT_EQ(trend.size(), 24u);
        for (int i = 0; i < 24; ++i) {
            EXPECT_EQ(trend[i].date, utc("2026-02-28T13:00:00Z").addSecs(3600 * i)) << i;
            // Hours not listed in the case must still be present, with zero tokens.
            qint64 tokens = 0;
            for (const auto& [index, value] : c.expected) {
                if (index == i)
                    tokens = value;
            }
            EXPECT_EQ(trend[i].tokens, tokens) << i;
        }
    }
}

TEST(TokenUsageSnapshot, TrendHoursFollowUtcInAHalfHourZone)
{
    // 12:34 UTC is 18:04 in India (UTC+05:30): the current bucket still
    // starts at 12:00 UTC, half past the local hour.
    const QDateTime now = utc("2026-03-01T12:34:00Z").toTimeZone(QTimeZone("Asia/Kolkata"));
    TokenUsageSnapshot snapshot;
    snapshot.hourly = {point("2026-03-01T11:00:00Z", 2), point("2026-03-01T12:00:00Z", 3)};
    const auto trend = snapshot.trend(now);
    ASSERT_EQ(trend.size(), 24u);
    // Rounding down to the local hour would give 18:00 in India, which is 12:30 UTC, and neither
    // point would match an hour of the trend.
    EXPECT_EQ(trend.back().date, utc("2026-03-01T12:00:00Z"));
    EXPECT_EQ(trend.back().tokens, 3);
}

// A session count, even zero, takes precedence over counter resets; resets change the text only
// when there is no count. Only 1 takes the singular.
TEST(TokenUsageSnapshot, ScopeText)
{
    struct Case {
        std::optional<qint64> sessionCount;
        qint64 counterResets;
        const char* expected;
    };
    const std::vector<Case> cases{
        {1, 0, "1 recent session"},
        {0, 0, "0 recent sessions"},
        {2, 0, "2 recent sessions"},
        {0, 3, "0 recent sessions"},
        {12345, 0, "12345 recent sessions"},
        {std::nullopt, 1, "Session \u00B7 counter reset"},
        {std::nullopt, 0, "Selected session"},
    };
    for (const Case& c : cases) {
        TokenUsageSnapshot snapshot;
        snapshot.sessionCount = c.sessionCount;
        snapshot.counterResets = c.counterResets;
        // The middle dot takes two bytes in UTF-8, so reading the text as Latin-1 would yield two
        // wrong characters.
        EXPECT_EQ(snapshot.scope(), QString::fromUtf8(c.expected));
    }
}

TEST(TokenUsageSnapshot, EqualityTakesEveryFieldAndCostsAsDecimals)
{
    TokenUsageSnapshot a;
    a.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("1.0");
    TokenUsageSnapshot b;
    b.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("1.00");
    EXPECT_EQ(a, b);
    b.recordedCostUSD = TokenUsageDecimal::fromJsonNumber("1.001");
    EXPECT_FALSE(a == b);

    // Each entry changes one field of a default snapshot, so a comparison that leaves the field
    // out fails at its index. Several set an empty or zero value where the default is absent,
    // which must also count as different. A new field needs its own entry here.
    const std::vector<std::function<void(TokenUsageSnapshot&)>> changes{
        [](TokenUsageSnapshot& s) { s.counts = Counts{}; },
        [](TokenUsageSnapshot& s) { s.usageUpdatedAt = utc("2026-01-01T00:00:00Z"); },
        [](TokenUsageSnapshot& s) { s.checkedAt = utc("2026-01-01T00:00:00Z"); },
        [](TokenUsageSnapshot& s) { s.fileName = QStringLiteral("a.jsonl"); },
        [](TokenUsageSnapshot& s) { s.catchingUp = true; },
        [](TokenUsageSnapshot& s) { s.partialLine = true; },
        [](TokenUsageSnapshot& s) { s.skippedLines = 1; },
        [](TokenUsageSnapshot& s) { s.counterResets = 1; },
        [](TokenUsageSnapshot& s) { s.limited = true; },
        [](TokenUsageSnapshot& s) { s.sessionID = QStringLiteral("s"); },
        [](TokenUsageSnapshot& s) { s.sessionCount = 0; },
        [](TokenUsageSnapshot& s) { s.hourly = {point("2026-01-01T00:00:00Z", 0)}; },
        [](TokenUsageSnapshot& s) { s.recordedCostUSD = TokenUsageDecimal(); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        TokenUsageSnapshot changed;
        changes[i](changed);
        EXPECT_FALSE(changed == TokenUsageSnapshot()) << i;
    }
}

TEST(TokenUsageSnapshot, FreshnessRawValues)
{
    const std::vector<std::pair<Freshness, const char*>> cases{
        {Freshness::unavailable, "unavailable"},
        {Freshness::unknown, "unknown"},
        {Freshness::current, "current"},
        {Freshness::stale, "stale"},
    };
    // An enumerator added without a row in the table fails here, before the loop compares the
    // order and converts each name both ways.
    ASSERT_EQ(allCases<Freshness>().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(allCases<Freshness>()[i], cases[i].first);
        EXPECT_EQ(rawValue(cases[i].first), QString::fromLatin1(cases[i].second));
        EXPECT_EQ(fromRawValue<Freshness>(QString::fromLatin1(cases[i].second)), cases[i].first);
    }
    EXPECT_EQ(fromRawValue<Freshness>(QStringLiteral("Current")), std::nullopt);
}

TEST(TokenUsageProvider, RawValuesAndOrder)
{
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(allCases<TokenUsageProvider>(), (std::vector{TokenUsageProvider::codex, TokenUsageProvider::claude}));
    EXPECT_EQ(fromRawValue<TokenUsageProvider>(QStringLiteral("codex")), TokenUsageProvider::codex);
    EXPECT_EQ(fromRawValue<TokenUsageProvider>(QStringLiteral("claude")), TokenUsageProvider::claude);
    // Names must match exactly: no case folding, trimming or matching by prefix.
    for (const char* text : {"Codex", "CLAUDE", " claude", "", "claude-code"})
        EXPECT_EQ(fromRawValue<TokenUsageProvider>(QString::fromLatin1(text)), std::nullopt) << text;
}

// Accepts only the JSON number grammar and keeps up to 38 significant digits. Trailing zeros do
// not count, so a 39-digit number ending in 0 is accepted while one ending in 9 is refused. The
// text 1e99999 is well formed but out of range.
TEST(TokenUsageDecimal, ReadsJsonNumbersExactly)
{
    struct Case {
        const char* text;
        std::optional<const char*> expected; // plain digits, or absent when refused
    };
    const std::vector<Case> cases{
        {"0", "0"},
        {"-0", "0"},
        {"1.50", "1.5"},
        {"1e9", "1000000000"},
        {"1000000000.000", "1000000000"},
        {"0.1", "0.1"},
        {"1.2345678901234567e-7", "0.00000012345678901234567"},
        {"-2.5E+2", "-250"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {"123456789012345678901234567890123456789", std::nullopt}, // 39 digits
        {"123456789012345678901234567890123456780", "123456789012345678901234567890123456780"},
        {"01", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"+1", std::nullopt},
        {"1e", std::nullopt},
        {"0x10", std::nullopt},
        {"1 ", std::nullopt},
        {"", std::nullopt},
        {"1e99999", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = TokenUsageDecimal::fromJsonNumber(c.text);
        // Stops the test on a mismatch, so the expected text is read below only where it exists.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (value) {
            EXPECT_EQ(value->toString(), QString::fromLatin1(*c.expected));
        }
    }
}

TEST(TokenUsageDecimal, ComparesAndAddsAsDecimals)
{
    auto d = [](const char* text) { return *TokenUsageDecimal::fromJsonNumber(text); };
    EXPECT_EQ(d("1.0"), d("1.00"));
    EXPECT_TRUE(d("1000000000") <= d("1e9"));
    // The two differ only in the twentieth digit, more than a double can hold; compared as doubles
    // they would be equal. The same goes for 0.3 and 0.29999999999999999999 below.
    EXPECT_TRUE(d("1000000000.0000000001") > d("1e9"));
    EXPECT_TRUE(d("1000000001") > d("1e9"));
    EXPECT_TRUE(d("-0.000001") < d("0"));
    EXPECT_TRUE(d("0.3") > d("0.29999999999999999999"));
    EXPECT_TRUE(d("-3") < d("-2.5"));
    EXPECT_EQ(d("0.1").plus(d("0.2"))->toString(), QStringLiteral("0.3"));
    // The sum needs 10 digits before the point and 23 after it, 33 in all, which fits. Adding 1e30
    // and 1e-30 would need 61.
    EXPECT_EQ(d("1e9").plus(d("1.2345678901234567e-7"))->toString(),
              QStringLiteral("1000000000.00000012345678901234567"));
    // Digits that no longer fit are refused rather than rounded.
    EXPECT_EQ(d("1e30").plus(d("1e-30")), std::nullopt);
}

TEST(TokenUsageSnapshot, FiguresInTextDoNotFollowTheLocale)
{
    // Counts in the scope text and cost digits are plain ASCII digits with a
    // point, in American English and in German alike (no "12.345" grouping,
    // no decimal comma).
    const QLocale before;
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string numbers = std::setlocale(LC_NUMERIC, nullptr);
    for (const char* name : {"en_US", "de_DE"}) {
        SCOPED_TRACE(name);
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // The C library's number locale too, where this machine has it.
        std::setlocale(LC_NUMERIC, (std::string(name) + ".UTF-8").c_str());
        TokenUsageSnapshot snapshot;
        snapshot.sessionCount = 12345;
        EXPECT_EQ(snapshot.scope(), QStringLiteral("12345 recent sessions"));
        EXPECT_EQ(TokenUsageDecimal::fromJsonNumber("1234.5")->toString(), QStringLiteral("1234.5"));
        // A conversion that followed the German number locale would stop at the point and give
        // 1234.
        EXPECT_DOUBLE_EQ(TokenUsageDecimal::fromJsonNumber("1234.5")->toDouble(), 1234.5);
    }
    // Both settings apply to the whole process, so leaving them changed would affect tests that
    // run later. The loop uses EXPECT, not ASSERT, so a failed check still reaches these lines.
    QLocale::setDefault(before);
    std::setlocale(LC_NUMERIC, numbers.c_str());
}
