// Times of day as hours and minutes in the locale's own form, whether or not
// the locale's short time format carries seconds.
#include "foundation/ClockPattern.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

TEST(ClockPattern, TheCLocaleLosesItsSecondsAndKeepsTwentyFourHours)
{
    const QLocale c = QLocale::c();
    EXPECT_EQ(ClockPattern::hourMinute(c), QStringLiteral("HH:mm"));
    EXPECT_EQ(ClockPattern::hourMinuteText(QTime(9, 41, 27), c), QStringLiteral("09:41"));
    EXPECT_EQ(ClockPattern::hourMinuteText(QTime(21, 5, 59), c), QStringLiteral("21:05"));
    EXPECT_EQ(ClockPattern::hourMinuteText(QTime(0, 0, 1), c), QStringLiteral("00:00"));
}

TEST(ClockPattern, LocalesWithoutSecondsKeepTheirOwnForm)
{
    const QLocale english(QStringLiteral("en_US"));
    const QLocale german(QStringLiteral("de_DE"));
    const QString morning = ClockPattern::hourMinuteText(QTime(9, 41, 27), english);
    const QString evening = ClockPattern::hourMinuteText(QTime(21, 41, 27), english);
    // The marker's blank may be a narrow no-break space in newer locale data.
    EXPECT_EQ(QString(morning).replace(QChar(0x202F), u' '), QStringLiteral("9:41 AM"));
    EXPECT_EQ(QString(evening).replace(QChar(0x202F), u' '), QStringLiteral("9:41 PM"));
    EXPECT_EQ(ClockPattern::hourMinuteText(QTime(9, 41, 27), german), QStringLiteral("09:41"));
    EXPECT_EQ(ClockPattern::hourMinuteText(QTime(21, 41, 27), german), QStringLiteral("21:41"));
}

TEST(ClockPattern, TheSecondsGoWithTheirSeparatorOrTheirUnit)
{
    const struct {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"HH:mm:ss", "HH:mm"},
        {"h:mm:ss AP", "h:mm AP"},
        {"h:mm:ss AP t", "h:mm AP t"},
        {"AP h:mm:ss", "AP h:mm"},
        {"HH.mm.ss", "HH.mm"},
        {"HH:mm:ss.zzz", "HH:mm"},
        {"HH:mm:ss 'Uhr'", "HH:mm 'Uhr'"},
        // A unit after every field: the seconds take theirs with them.
        {"HH 'h' mm 'min' ss 's'", "HH 'h' mm 'min'"},
        {"HH 'h' mm 'min' ss 's' t", "HH 'h' mm 'min' t"},
        {"AP h\uC2DC m\uBD84 s\uCD08", "AP h\uC2DC m\uBD84"},
        {"AHH\u65F6mm\u5206ss\u79D2", "AHH\u65F6mm\u5206"},
        // Seconds first: the separator after them goes.
        {"ss:mm:HH", "mm:HH"},
        // Nothing to take away.
        {"HH:mm", "HH:mm"},
        {"h:mm AP", "h:mm AP"},
        {"'ss' HH:mm", "'ss' HH:mm"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClockPattern::withoutSeconds(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expected))
            << c.pattern;
    }
}

TEST(ClockPattern, LongFormsThatCarrySecondsInTheirOwnWayLoseThem)
{
    // The locales' long forms put the seconds in their own way: after a unit
    // word, as a Hangul or Kanji unit, or before the zone.
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {
        {"fr_CA", "HH 'h' mm 'min' t"},
        {"ko_KR", "AP h\uC2DC m\uBD84 t"},
        {"ja_JP", "H\u6642mm\u5206 t"},
        {"en_US", "h:mm AP t"},
        {"de_DE", "HH:mm t"},
        {"fi_FI", "H.mm t"},
    };
    for (const auto& c : cases) {
        const QLocale locale(QString::fromLatin1(c.locale));
        EXPECT_EQ(ClockPattern::withoutSeconds(locale.timeFormat(QLocale::LongFormat)), QString::fromUtf8(c.expected))
            << c.locale;
    }
}

TEST(ClockPattern, ALocaleWithUnitsAfterEachFieldShowsHoursAndMinutes)
{
    QTime time(7, 3, 45);
    const QLocale french(QStringLiteral("fr_FR"));
    EXPECT_EQ(french.toString(time, ClockPattern::withoutSeconds(QStringLiteral("HH 'h' mm 'min' ss 's'"))),
              QStringLiteral("07 h 03 min"));
    EXPECT_EQ(QLocale::c().toString(time, ClockPattern::withoutSeconds(QStringLiteral("ss:mm:HH"))),
              QStringLiteral("03:07"));
}

} // namespace
