/*
 * Pins down how a capture time is shown to the reader, once with month and day and once as the
 * bare time. Each row parses a UTC instant, formats it for an explicit locale and time zone, and
 * compares the result after special spaces are evened out. Passing both explicitly keeps the
 * results independent of the machine's own settings.
 */
#include "clipboard/ClipboardManagerDateText.h"

#include <gtest/gtest.h>

using namespace pierlane;

namespace {

// ICU separates the time from its day-period marker with a narrow no-break
// space in recent versions; the reader sees a space either way.
QString plainSpaces(QString text)
{
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

TEST(ClipboardManagerDateText, MonthDayHourAndMinuteWithoutTheYearInTheLocalesOrder)
{
    struct Row {
        const char* when; // UTC
        const char* locale;
        const char* zone;
        const char* text;
    };
    // The last two rows cross midnight in opposite directions: 02:30 UTC on the 16th is 21:30 on
    // the 15th in New York, five hours behind in winter, and 23:30 UTC on the 15th is 00:30 on the
    // 16th in Berlin, one hour ahead.
    const Row rows[] = {
        {"2026-12-15T15:07:00Z", "en_US", "UTC", "Dec 15, 3:07 PM"},
        {"2026-12-15T09:05:00Z", "en_US", "UTC", "Dec 15, 9:05 AM"},
        {"2026-12-15T15:07:00Z", "en_GB", "UTC", "15 Dec, 15:07"},
        {"2026-12-15T15:07:00Z", "de_DE", "UTC", "15. Dez., 15:07"},
        // The user's time zone decides the day and the hour.
        {"2026-12-16T02:30:00Z", "en_US", "America/New_York", "Dec 15, 9:30 PM"},
        {"2026-12-15T23:30:00Z", "en_GB", "Europe/Berlin", "16 Dec, 00:30"},
    };
    for (const Row& row : rows) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(row.when), Qt::ISODate);
        ASSERT_TRUE(when.isValid()) << row.when;
        EXPECT_EQ(plainSpaces(clipboardManagerCaptureDateText(when, row.locale, row.zone)),
                  QString::fromUtf8(row.text))
            << row.when << " " << row.locale << " " << row.zone;
    }
    // An invalid date gives an empty text instead of a made-up one.
    EXPECT_TRUE(clipboardManagerCaptureDateText(QDateTime()).isEmpty());
}

TEST(ClipboardManagerDateText, TheTimeAloneShowsHourAndMinuteWhateverTheDay)
{
    struct Row {
        const char* when; // UTC
        const char* locale;
        const char* text;
    };
    // Five past midnight must read 12:05 AM on a twelve-hour clock, not 0:05, and the differing
    // years leave no trace in the text.
    const Row rows[] = {
        {"2026-12-15T15:07:00Z", "en_US", "3:07 PM"},
        {"2019-02-01T00:05:00Z", "en_US", "12:05 AM"},
        {"2026-12-15T15:07:00Z", "de_DE", "15:07"},
        {"2026-12-15T15:07:00Z", "en_GB", "15:07"},
    };
    for (const Row& row : rows) {
        const QDateTime when = QDateTime::fromString(QString::fromLatin1(row.when), Qt::ISODate);
        EXPECT_EQ(plainSpaces(clipboardManagerCaptureTimeText(when, row.locale, "UTC")), QString::fromUtf8(row.text))
            << row.when << " " << row.locale;
    }
}

} // namespace
