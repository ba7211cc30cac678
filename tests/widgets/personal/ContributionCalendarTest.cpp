/*
 * Tests decoding of a contribution calendar from JSON, the order and encoding of its days, and the
 * sentences shown for GitHub errors. Decoding is all or nothing: one bad day or a missing key
 * refuses the whole calendar, which the table of cases checks from several sides. The later tests
 * cover what a successful decode must keep exactly as it was sent, and what a single day must
 * survive when it is written and read back.
 */
#include "widgets/personal/ContributionCalendar.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// Text that isn't valid JSON turns into an empty object here, which the decoder refuses as well. A
// case that expects a refusal must therefore be valid JSON, or it passes for the wrong reason.
QJsonValue calendarJsonValue(const char* text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

struct CalendarDecodeCase {
    const char* name;
    const char* json;
    bool decodes;
    // Compared only when the calendar decodes; refused cases leave it at 0.
    int dayCount;
};

class CalendarDecodeTest : public testing::TestWithParam<CalendarDecodeCase> {};

TEST_P(CalendarDecodeTest, decodesOnlyCompleteCalendars)
{
    const CalendarDecodeCase& c = GetParam();
    const std::optional<ContributionCalendar> calendar = ContributionCalendar::fromJson(calendarJsonValue(c.json));
    // Stops the case on a mismatch, so the days are read only from a calendar that was expected.
    ASSERT_EQ(calendar.has_value(), c.decodes) << c.name;
    if (calendar) {
        EXPECT_EQ(calendar->days().size(), c.dayCount) << c.name;
    }
}

// A date may be any string, even an empty one, but it has to be a string. A count has to be a
// whole number, so "3" and 1.5 are both refused. Empty lists are fine, while a missing list is
// not. GoogleTest builds the test names from the first field, so the names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CalendarDecodeTest,
    testing::Values(
        CalendarDecodeCase{"noWeeks", R"({"totalContributions":3,"weeks":[]})", true, 0},
        CalendarDecodeCase{"emptyWeeks", R"({"totalContributions":0,"weeks":[{"contributionDays":[]},{"contributionDays":[]}]})", true, 0},
        CalendarDecodeCase{"dateNotADate", R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":"","contributionCount":1},{"date":"soon","contributionCount":2}]}]})", true, 2},
        CalendarDecodeCase{"countMissing", R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":"2025-01-01"}]}]})", false, 0},
        CalendarDecodeCase{"countString", R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":"2025-01-01","contributionCount":"3"}]}]})", false, 0},
        CalendarDecodeCase{"countFraction", R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":"2025-01-01","contributionCount":1.5}]}]})", false, 0},
        CalendarDecodeCase{"dateNumber", R"({"totalContributions":0,"weeks":[{"contributionDays":[{"date":20250101,"contributionCount":1}]}]})", false, 0},
        CalendarDecodeCase{"weekWithoutDays", R"({"totalContributions":0,"weeks":[{}]})", false, 0},
        CalendarDecodeCase{"noTotal", R"({"weeks":[]})", false, 0},
        CalendarDecodeCase{"totalNull", R"({"totalContributions":null,"weeks":[]})", false, 0},
        CalendarDecodeCase{"noWeeksKey", R"({"totalContributions":1})", false, 0},
        CalendarDecodeCase{"weeksNotArray", R"({"totalContributions":1,"weeks":{}})", false, 0}),
    [](const testing::TestParamInfo<CalendarDecodeCase>& info) { return std::string(info.param.name); });

TEST(ContributionCalendarTest, daysFollowWeeksThenDaysWithoutSorting)
{
    // The dates are out of order and "z" comes twice, so sorting or merging would show. The counts
    // run from 1 to 11 in the order sent, across weeks of seven, three and one days, and add up to
    // 66, not the 99 given as the total.
    const auto calendar = ContributionCalendar::fromJson(calendarJsonValue(R"({"totalContributions":99,"weeks":[
        {"contributionDays":[{"date":"g","contributionCount":1},{"date":"a","contributionCount":2},{"date":"f","contributionCount":3},
                             {"date":"b","contributionCount":4},{"date":"e","contributionCount":5},{"date":"c","contributionCount":6},
                             {"date":"d","contributionCount":7}]},
        {"contributionDays":[{"date":"z","contributionCount":8},{"date":"z","contributionCount":9},{"date":"y","contributionCount":10}]},
        {"contributionDays":[{"date":"x","contributionCount":11}]}]})"));
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->totalContributions, 99); // taken as sent, not the sum
    const QList<ContributionDay> days = calendar->days();
    ASSERT_EQ(days.size(), 11);
    const char* dates[] = {"g", "a", "f", "b", "e", "c", "d", "z", "z", "y", "x"};
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(days[i].date, QString::fromLatin1(dates[i]));
        // The count is the position plus one, so the second "z" at index 8 must hold 9. This tells
        // the two equal dates apart.
        EXPECT_EQ(days[i].contributionCount, i + 1);
    }
}

TEST(ContributionCalendarTest, dayEqualityNeedsDateAndCount)
{
    // The extra parentheses keep the commas inside the braces from being read as further macro
    // arguments.
    EXPECT_EQ((ContributionDay{QStringLiteral("2025-01-01"), 3}), (ContributionDay{QStringLiteral("2025-01-01"), 3}));
    EXPECT_NE((ContributionDay{QStringLiteral("2025-01-01"), 3}), (ContributionDay{QStringLiteral("2025-01-01"), 4}));
    EXPECT_NE((ContributionDay{QStringLiteral("2025-01-01"), 3}), (ContributionDay{QStringLiteral("2025-01-02"), 3}));
}

TEST(ContributionCalendarTest, dayEncodesDateFirstAndRoundTrips)
{
    const ContributionDay day{QStringLiteral("2025-06-30"), 12};
    // QJsonObject sorts its keys and would put contributionCount first, so the bytes are compared
    // to hold the date in front.
    EXPECT_EQ(day.encoded(), QByteArray(R"({"date":"2025-06-30","contributionCount":12})"));
    // A quote and a backslash are the characters that break a hand-built JSON string if they
    // aren't escaped. The value must come back unchanged when it is parsed.
    const ContributionDay quoted{QStringLiteral("a\"b\\c"), 0};
    EXPECT_EQ(quoted.encoded(), QByteArray(R"({"date":"a\"b\\c","contributionCount":0})"));
    EXPECT_EQ(ContributionDay::fromJson(QJsonDocument::fromJson(quoted.encoded()).object()), quoted);
    EXPECT_EQ(ContributionDay::fromJson(day.toJson()), day);
}

TEST(ContributionCalendarTest, everyErrorHasItsSentence)
{
    // Two different keychain statuses share one sentence, so the number never shows in the text.
    // It stays readable in keychainStatus, as the last check proves.
    const struct {
        GitHubError error;
        const char* sentence;
    } cases[] = {
        {GitHubError::keychain(-25300), "The token could not be saved in your keyring."},
        {GitHubError::keychain(-34018), "The token could not be saved in your keyring."},
        {GitHubError::invalidUser(), "Enter a GitHub username containing letters, numbers or hyphens."},
        {GitHubError::authentication(), "GitHub rejected this token. Check its access and expiration."},
        {GitHubError::rateLimited(), "GitHub's request limit was reached. Try again later."},
        {GitHubError::unavailable(), "GitHub is unavailable. Your last successful activity remains visible."},
        {GitHubError::invalidResponse(), "GitHub could not return this account's contribution calendar."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.sentence));
    EXPECT_EQ(GitHubError::keychain(-25300).keychainStatus, -25300);
}

} // namespace
