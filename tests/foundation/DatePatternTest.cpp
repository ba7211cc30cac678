// Dates with only some of their fields, in each locale's own order and
// punctuation: the dock clock's, a habit's and a month grid's dates.
#include "foundation/DatePattern.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace pierlane;
using Name = DatePattern::Fields::Name;

namespace {

TEST(DatePattern, EachLocaleKeepsItsOwnOrderAndPunctuation)
{
    const QDate day(2026, 12, 30);
    const DatePattern::Fields weekdayMonthDay{Name::abbreviated, Name::abbreviated, true, false};
    const DatePattern::Fields weekdayDay{Name::abbreviated, Name::none, true, false};
    const DatePattern::Fields monthDayYear{Name::none, Name::abbreviated, true, true};
    const DatePattern::Fields monthYear{Name::none, Name::full, false, true};
    const struct {
        const char* locale;
        DatePattern::Fields fields;
        const char* expected;
    } cases[] = {
        {"en_US", weekdayMonthDay, "Wed, Dec 30"},
        {"en_US", weekdayDay, "Wed, 30"},
        {"en_US", monthDayYear, "Dec 30, 2026"},
        {"en_US", monthYear, "December 2026"},
        {"de_DE", weekdayMonthDay, "Mi., 30. Dez."},
        {"de_DE", weekdayDay, "Mi., 30."},
        {"de_DE", monthDayYear, "30. Dez. 2026"},
        {"de_DE", monthYear, "Dezember 2026"},
        {"fr_FR", weekdayMonthDay, "mer. 30 déc."},
        {"ja_JP", monthDayYear, "2026年12月30日"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DatePattern::text(day, QLocale(QString::fromLatin1(c.locale)), c.fields),
                  QString::fromUtf8(c.expected))
            << c.locale << " " << qPrintable(DatePattern::pattern(QLocale(QString::fromLatin1(c.locale)), c.fields));
}

TEST(DatePattern, QuotedTextIsNeverTakenForAField)
{
    // Whatever a pattern quotes stays as it is, however many d, M or y it holds.
    const DatePattern::Fields weekdayMonthDay{Name::abbreviated, Name::abbreviated, true, false};
    EXPECT_EQ(DatePattern::pattern(QStringLiteral("dddd, d 'de' MMMM 'de' yyyy"), weekdayMonthDay),
              QStringLiteral("ddd, d 'de' MMM"));
    EXPECT_EQ(DatePattern::pattern(QStringLiteral("'day' d 'of' MMMM, yyyy 'y'"),
                                   DatePattern::Fields{Name::none, Name::full, false, true}),
              QStringLiteral("'day' MMMM, yyyy 'y'"));
}

} // namespace
