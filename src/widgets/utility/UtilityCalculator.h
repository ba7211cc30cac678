#pragma once

// The pure rules of the utility kit's desk tools that compute and tell time:
// the four-function calculator, the unit converter, the world clock, the
// countdown and the calendar week. Every function is pure.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace pierlane::utilityCalculator {

// The characters a calculator expression may hold.
inline const QString expressionCharacters = QStringLiteral("0123456789.+-*/");

// The value of an arithmetic expression of numbers, "+", "-", "*" and "/"
// (with unary signs; "*" and "/" bind tighter, all left-associative),
// evaluated by our own parser; nothing for any other text, a division by
// zero or a result too large to represent.
std::optional<double> evaluate(const QString& expression);
// A result as the display shows it: whole numbers without a point, others
// with up to 15 significant digits.
QString numberText(double value);
// The calculator's display after key `key` on display `input`: "C" clears to
// "0", "=" evaluates (an expression that cannot be evaluated stays as it
// is), any other key is appended (replacing a lone "0" unless it is ".").
QString calculator(const QString& input, const QString& key);

// The converter's modes, in the order of its picker.
const QStringList& unitModes();
// `input` (a "," read as ".") converted by `mode`; "—" when the input is not
// a number in C syntax without blanks, or the mode is unknown.
QString convert(const QString& input, const QString& mode);

// The world clock's cities, in the order of its picker.
const QStringList& worldCities();
// The time-zone identifier of a city of the table; "UTC" for any other.
QString timeZoneId(const QString& city);
// The time at `at` in the city's zone, in the short time format of the
// user's locale.
QString worldTime(const QString& city, const QDateTime& at);

// The time from `now` to `target`: "H:MM" below a day (and "0:00" once it
// has passed), else "Dd Hh".
QString countdownText(const QDateTime& target, const QDateTime& now);

// "W" with the week of the year and " · " with the year that week belongs
// to (ISO 8601 weeks), for example "W7 · 2026".
QString weekNumber(const QDate& date);

} // namespace pierlane::utilityCalculator
