/*
 * Tests how token counts, cache shares, percentages and costs are turned into text. Tables of
 * inputs and expected strings are run under American and German locales, which differ in decimal
 * and group separators. Compact counts and costs must read the same in both, while grouped counts
 * and percentages must follow the locale. ScopedLocale switches the locale for one block and
 * restores it, so that no test affects the next.
 */
#include "agents/TokenUsageFormat.h"

#include "agents/TokenUsageTestValues.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using namespace pierlane;
using tokenUsageTest::none;

namespace {

// Sets the Qt default locale and the C library's number locale for one scope
// and gives both back as they were.
class ScopedLocale {
public:
    // setlocale with a null pointer only queries. Its result may be overwritten by a later call,
    // so it is copied into a string.
    explicit ScopedLocale(const char* name)
        : m_numbers(std::setlocale(LC_NUMERIC, nullptr))
    {
        // m_before already holds the old default here: a default-constructed QLocale takes the
        // current one, and members are initialised before this body runs.
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        // If the system lacks this locale, setlocale returns null and leaves the C locale
        // unchanged; the Qt half still applies.
        std::setlocale(LC_NUMERIC, (std::string(name) + ".UTF-8").c_str());
    }
    ~ScopedLocale()
    {
        QLocale::setDefault(m_before);
        std::setlocale(LC_NUMERIC, m_numbers.c_str());
    }

private:
    QLocale m_before;
    std::string m_numbers;
};

} // namespace

TEST(TokenUsageFormat, CompactCountIsTheSameInEveryLocale)
{
    struct Case {
        std::optional<qint64> count;
        const char* text;
    };
    // Counts are rounded to one decimal and a trailing ".0" is dropped, so 1049 gives "1k" and
    // 1050 gives "1.1k". The unit is chosen before rounding: 999950 is still below a million and
    // becomes "1000k", not "1m". Negative counts are written out in full, and there is no unit
    // above "m".
    const Case cases[] = {
        {none, "\u2014"},
        {0, "0"},
        {-5, "-5"},
        {-250000, "-250000"},
        {999, "999"},
        {1000, "1k"},
        {1049, "1k"},
        {1050, "1.1k"},
        {12345, "12.3k"},
        {100000, "100k"},
        {999949, "999.9k"},
        {999950, "1000k"},
        {999999, "1000k"},
        {1000000, "1m"},
        {1049999, "1m"},
        {2000000, "2m"},
        {2500000000LL, "2500m"},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        const ScopedLocale scoped(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            EXPECT_EQ(TokenUsageFormat::compact(c.count), QString::fromUtf8(c.text));
        }
    }
}

TEST(TokenUsageFormat, GroupedCountFollowsTheLocale)
{
    struct Case {
        const char* locale;
        qint64 count;
        const char* text;
    };
    const Case cases[] = {
        {"en_US", 0, "0"},
        {"en_US", 999, "999"},
        {"en_US", 1234567, "1,234,567"},
        {"de_DE", 1234567, "1.234.567"},
        {"de_DE", 1000, "1.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        const ScopedLocale scoped(c.locale);
        EXPECT_EQ(TokenUsageFormat::grouped(c.count), QString::fromUtf8(c.text));
    }
    // A locale that drops the separators by default still groups here.
    QLocale plain(QStringLiteral("en_US"));
    // Grouping is the purpose of this function, so it must override the option on the locale
    // passed in.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    EXPECT_EQ(TokenUsageFormat::grouped(1234567, plain), QStringLiteral("1,234,567"));
}

TEST(TokenUsageFormat, CacheShareOnlyWhenTheCountsAllowOne)
{
    struct Case {
        const char* name;
        std::optional<TokenUsageCounts> counts;
        std::optional<double> share;
    };
    // The output of 10 makes the total differ from the input, so a share wrongly taken of the
    // total would show: 23 of 50 is 0.46, but 23 of 60 is not.
    auto counts = [](qint64 input, std::optional<qint64> cached) {
        TokenUsageCounts c;
        c.input = input;
        c.output = 10;
        c.total = input + 10;
        c.cachedInput = cached;
        return std::optional<TokenUsageCounts>(c);
    };
    // A share needs an input above zero and a cached part between 0 and that input. Otherwise it
    // is absent, which keeps a division by zero or a share above 100% from being shown. Nothing
    // cached is a valid 0.0 and differs from not knowing.
    const Case cases[] = {
        {"no counts", std::nullopt, std::nullopt},
        {"no cached input", counts(100, none), std::nullopt},
        {"no input", counts(0, 0), std::nullopt},
        {"negative cache", counts(100, -1), std::nullopt},
        {"more cached than read", counts(100, 101), std::nullopt},
        {"nothing cached", counts(100, 0), 0.0},
        {"all cached", counts(100, 100), 1.0},
        {"part cached", counts(50, 23), 0.46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<double> share = TokenUsageFormat::cacheShare(c.counts);
        // Stops here if just one side has a value, since the comparison below reads both.
        ASSERT_EQ(share.has_value(), c.share.has_value());
        if (share) {
            EXPECT_DOUBLE_EQ(*share, *c.share);
        }
    }
}

TEST(TokenUsageFormat, PercentFollowsTheLocale)
{
    struct Case {
        const char* locale;
        double fraction;
        const char* text;
    };
    // The fraction is rounded to a whole percent, so 0.004 shows as 0% and 0.996 as 100%. German
    // puts a no-break space before the sign, which an ordinary space wouldn't match.
    const Case cases[] = {
        {"en_US", 0.46, "46%"},
        {"en_US", 1.0, "100%"},
        {"en_US", 0.0, "0%"},
        {"en_US", 0.004, "0%"},
        {"en_US", 0.996, "100%"},
        {"de_DE", 0.46, "46\u00a0%"},
        {"de_DE", 1.0, "100\u00a0%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        const ScopedLocale scoped(c.locale);
        EXPECT_EQ(TokenUsageFormat::percent(c.fraction), QString::fromUtf8(c.text));
    }
}

TEST(TokenUsageFormat, RecordedCostKeepsEveryDigit)
{
    struct Case {
        const char* json; // nullptr: nothing recorded
        const char* text;
    };
    // A missing cost reads "Unavailable", while a recorded zero is shown as an amount. Digits are
    // neither rounded nor grouped, and the point stays a point under the German locale too.
    const Case cases[] = {
        {nullptr, "Unavailable"},
        {"0", "$0 USD"},
        {"12.3456", "$12.3456 USD"},
        {"1234567.5", "$1234567.5 USD"},
        {"0.000125", "$0.000125 USD"},
    };
    for (const char* locale : {"en_US", "de_DE"}) {
        const ScopedLocale scoped(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            // Parsed from text and never held as a double, so 0.000125 keeps its exact digits.
            const std::optional<TokenUsageDecimal> cost =
                c.json ? TokenUsageDecimal::fromJsonNumber(c.json) : std::nullopt;
            EXPECT_EQ(TokenUsageFormat::recordedCost(cost), QString::fromUtf8(c.text));
        }
    }
}
