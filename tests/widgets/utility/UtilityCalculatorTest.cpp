#include "widgets/utility/UtilityCalculator.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;

TEST(UtilityCalculatorTest, keysBuildAndEvaluateTheDisplay)
{
    struct Row {
        const char* name;
        QString input;
        QString key;
        QString expected;
    };
    const std::vector<Row> rows {
        { "digit replaces the lone zero", "0", "7", "7" },
        { "point keeps the zero", "0", ".", "0." },
        { "operator appended", "7", "+", "7+" },
        { "clear", "7+3", "C", "0" },
        { "sum", "7+3", "=", "10" },
        { "digits appended to a result", "10", "5", "105" },
        { "result of a number is itself", "10", "=", "10" },
        { "products before sums", "2+3*4", "=", "14" },
        { "division before difference", "10-6/3", "=", "8" },
        { "left to right", "8-3-2", "=", "3" },
        { "left to right division", "64/4/2", "=", "8" },
        { "unary minus", "-3*-2", "=", "6" },
        { "unary minus after an operator", "5--2", "=", "7" },
        { "repeated signs", "--+-4", "=", "-4" },
        { "fraction", "7/2", "=", "3.5" },
        { "decimal point forms", ".5+1.", "=", "1.5" },
        { "negative zero shows as zero", "-0*5", "=", "0" },
        { "division by zero stays", "1/0", "=", "1/0" },
        { "division by a zero sum stays", "1/0.0", "=", "1/0.0" },
        { "overflow stays", "1" + QString(200, '0') + "*1" + QString(200, '0'), "=", "1" + QString(200, '0') + "*1" + QString(200, '0') },
        { "trailing operator stays", "7+", "=", "7+" },
        { "leading operator stays", "*7", "=", "*7" },
        { "two points stay", "1.2.3", "=", "1.2.3" },
        { "lone point stays", ".", "=", "." },
        { "letters stay", "2+abc", "=", "2+abc" },
        { "code stays", "system(1)", "=", "system(1)" },
        { "brackets are not ours", "(1+2)", "=", "(1+2)" },
        { "blanks are not ours", "1 + 2", "=", "1 + 2" },
        { "other digits are not ours", "\u0661+1", "=", "\u0661+1" },
        { "empty stays", "", "=", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utilityCalculator::calculator(row.input, row.key), row.expected);
    }
}

TEST(UtilityCalculatorTest, longSignRunsNeitherCrashNorRecurse)
{
    const QString signs = QString(200000, '-') + "5";
    EXPECT_EQ(utilityCalculator::evaluate(signs), 5.0);
    EXPECT_EQ(utilityCalculator::evaluate(QString(200000, '-')), std::nullopt);
}

TEST(UtilityCalculatorTest, converterReadsCNumbers)
{
    struct Row {
        const char* name;
        QString input;
        QString mode;
        QString expected;
    };
    const QString dash = QStringLiteral("\u2014");
    const std::vector<Row> rows {
        { "boiling point", "100", "°C → °F", "212.0 °F" },
        { "body heat back", "98.6", "°F → °C", "37.0 °C" },
        { "comma as point", "0,5", "km → mi", "0.31 mi" },
        { "miles", "1", "mi → km", "1.61 km" },
        { "kilograms", "2", "kg → lb", "4.41 lb" },
        { "pounds", "10", "lb → kg", "4.54 kg" },
        { "exponent", "1e3", "km → mi", "621.37 mi" },
        { "signed", "-40", "°C → °F", "-40.0 °F" },
        { "plus sign", "+0", "°F → °C", "-17.8 °C" },
        { "not a number", "abc", "km → mi", dash },
        { "leading blank", " 5", "km → mi", dash },
        { "trailing blank", "5 ", "km → mi", dash },
        { "empty", "", "km → mi", dash },
        { "infinity word", "inf", "km → mi", dash },
        { "not a number word", "nan", "km → mi", dash },
        { "hexadecimal", "0x10", "km → mi", dash },
        { "too large", "1e999", "km → mi", dash },
        { "two points", "1.2.3", "km → mi", dash },
        { "unknown mode", "1", "m → ft", dash },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(utilityCalculator::convert(row.input, row.mode), row.expected);
    }
}

TEST(UtilityCalculatorTest, countdownShowsHoursThenDays)
{
    const QDateTime now(QDate(2026, 3, 14), QTime(9, 0), Qt::UTC);
    struct Row {
        qint64 seconds;
        QString expected;
    };
    const std::vector<Row> rows {
        { 59, "0:00" }, { 3599, "0:59" }, { 3600, "1:00" }, { 86399, "23:59" },
        { 86400, "1d 0h" }, { 90000, "1d 1h" }, { 2 * 86400 + 5 * 3600 + 59, "2d 5h" }, { -3600, "0:00" }, { 0, "0:00" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(utilityCalculator::countdownText(now.addSecs(row.seconds), now), row.expected);
    }
}

TEST(UtilityCalculatorTest, weekBelongsToItsOwnYear)
{
    struct Row {
        QDate date;
        QString expected;
    };
    const std::vector<Row> rows {
        { QDate(2026, 2, 12), "W7 · 2026" },
        { QDate(2024, 12, 30), "W1 · 2025" },
        { QDate(2027, 1, 1), "W53 · 2026" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected.toStdString());
        EXPECT_EQ(utilityCalculator::weekNumber(row.date), row.expected);
    }
}

TEST(UtilityCalculatorTest, worldClockUsesTheCityZone)
{
    const QDateTime at(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
    struct Row {
        QString city;
        const char* c;
        const char* english;
    };
    // Hours and minutes in the locale's form, never seconds, the C locale's
    // short form (which has them) included.
    const std::vector<Row> rows {
        { "Mumbai", "17:30", "5:30 PM" }, { "Tokyo", "21:00", "9:00 PM" }, { "New York", "07:00", "7:00 AM" },
        { "London", "12:00", "12:00 PM" }, { "Paris", "12:00", "12:00 PM" },
    };
    const QLocale before;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.city.toStdString());
        QLocale::setDefault(QLocale::c());
        EXPECT_EQ(utilityCalculator::worldTime(row.city, at), QString::fromLatin1(row.c));
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        EXPECT_EQ(utilityCalculator::worldTime(row.city, at).replace(QChar(0x202F), u' '), QString::fromLatin1(row.english));
    }
    QLocale::setDefault(before);
    EXPECT_EQ(utilityCalculator::timeZoneId("Paris"), "UTC");
    for (const QString& city : utilityCalculator::worldCities())
        EXPECT_NE(utilityCalculator::timeZoneId(city), "UTC") << city.toStdString();
}
