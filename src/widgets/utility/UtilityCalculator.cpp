/*
 * Turns key presses, typed quantities, cities and dates into the short texts a desk tool displays.
 * The calculator's state is its display string: a key press takes the old string and gives the new
 * one, and "=" sends it through a character check, a parser with one forward-moving position and a
 * number formatter. Bad input comes back as an empty optional, a dash or the unchanged display.
 * The unit and city tables are tied to the lookups by position or spelling, so both sides have to
 * be edited together.
 */
#include "widgets/utility/UtilityCalculator.h"

#include "foundation/ClockPattern.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <utility>

namespace pierlane::utilityCalculator {

namespace {

// A precedence reader over the expression's characters: sums of products of
// signed numbers. Unary signs are read in a loop and there are no brackets,
// so no input can make it recurse.
class CalculatorParser {
public:
    // Holds a reference, not a copy: the string has to outlive the parser, as it does in
    // evaluate(), where the parser is a temporary.
    explicit CalculatorParser(const QString& text)
        : m_text(text)
    {
    }

    std::optional<double> parse()
    {
        std::optional<double> value = sum();
        // Leftover characters mean the text was not one whole expression: in "1.2.3" the number
        // ends before the second point, both operator loops stop there, and the position falls
        // short of the size.
        if (!value || m_position != m_text.size() || !std::isfinite(*value))
            return std::nullopt;
        return value;
    }

private:
    // Adds up products from left to right, so "8-3-2" is 3, and "2+3*4" is 14 because product()
    // has taken "3*4" before the addition happens. A sign with no number after it, as in "2+",
    // fails the whole expression.
    std::optional<double> sum()
    {
        std::optional<double> value = product();
        while (value && m_position < m_text.size()) {
            const QChar op = m_text.at(m_position);
            if (op != QLatin1Char('+') && op != QLatin1Char('-'))
                break;
            ++m_position;
            const std::optional<double> right = product();
            if (!right)
                return std::nullopt;
            value = op == QLatin1Char('+') ? *value + *right : *value - *right;
            if (!std::isfinite(*value))
                return std::nullopt;
        }
        return value;
    }

    // Works from left to right like sum(): "8/4/2" is 1. At an operator that is not its own it
    // stops without moving the position, which leaves that character for sum().
    std::optional<double> product()
    {
        std::optional<double> value = factor();
        while (value && m_position < m_text.size()) {
            const QChar op = m_text.at(m_position);
            if (op != QLatin1Char('*') && op != QLatin1Char('/'))
                break;
            ++m_position;
            const std::optional<double> right = factor();
            if (!right)
                return std::nullopt;
            // Negative zero compares equal to 0, so "1/-0" is refused like "1/0".
            if (op == QLatin1Char('/') && *right == 0)
                return std::nullopt;
            value = op == QLatin1Char('*') ? *value * *right : *value / *right;
            if (!std::isfinite(*value))
                return std::nullopt;
        }
        return value;
    }

    std::optional<double> factor()
    {
        // The caller has already taken the binary operator, so signs here belong to the number: in
        // "2--3" sum() takes the first minus and this loop the second, giving 2 - (-3) = 5.
        bool negative = false;
        while (m_position < m_text.size() && (m_text.at(m_position) == QLatin1Char('-') || m_text.at(m_position) == QLatin1Char('+'))) {
            if (m_text.at(m_position) == QLatin1Char('-'))
                negative = !negative;
            ++m_position;
        }
        const qsizetype start = m_position;
        bool point = false;
        bool digits = false;
        while (m_position < m_text.size()) {
            const QChar c = m_text.at(m_position);
            // The second test keeps out digits of other scripts, which isDigit() accepts.
            if (c.isDigit() && c.unicode() < 0x80) {
                digits = true;
            } else if (c == QLatin1Char('.') && !point) {
                point = true;
            } else {
                break;
            }
            ++m_position;
        }
        // A lone point or a missing number ends here.
        if (!digits)
            return std::nullopt;
        bool ok = false;
        // QString::toDouble reads in the C locale.
        const double value = m_text.mid(start, m_position - start).toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        return negative ? -value : value;
    }

    const QString& m_text;
    qsizetype m_position = 0;
};

} // namespace

std::optional<double> evaluate(const QString& expression)
{
    for (const QChar c : expression) {
        if (!expressionCharacters.contains(c))
            return std::nullopt;
    }
    return CalculatorParser(expression).parse();
}

QString numberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    // The bound keeps the cast well inside the range of qint64. Larger whole numbers go to the
    // general format below, where 1e15 becomes "1e+15".
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen digits hide the rounding of binary fractions: 0.1+0.2 shows as 0.3.
    return QString::number(value, 'g', 15);
}

QString calculator(const QString& input, const QString& key)
{
    if (key == QLatin1String("C"))
        return QStringLiteral("0");
    if (key == QLatin1String("=")) {
        const std::optional<double> value = evaluate(input);
        return value ? numberText(*value) : input;
    }
    if (input == QLatin1String("0") && key != QLatin1String("."))
        return key;
    return input + key;
}

// convert() picks its formula by position in this list, so a new order or entry needs the same
// change in its switch.
const QStringList& unitModes()
{
    static const QStringList modes {
        QStringLiteral("°C → °F"), QStringLiteral("°F → °C"), QStringLiteral("km → mi"),
        QStringLiteral("mi → km"), QStringLiteral("kg → lb"), QStringLiteral("lb → kg"),
    };
    return modes;
}

QString convert(const QString& input, const QString& mode)
{
    static const QString dash = QStringLiteral("\u2014");
    // Only the plain decimal syntax: no blanks, no "inf", "nan" or hexadecimal.
    static const QRegularExpression number(QStringLiteral(R"(\A[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\z)"));
    QString text = input;
    // "1,5" reads as 1.5 and "1,234" as 1.234, since a comma is no thousands separator here;
    // "1,234.5" ends up with two points and fails the pattern.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!number.match(text).hasMatch())
        return dash;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return dash;
    const qsizetype index = unitModes().indexOf(mode);
    double result = 0;
    const char* format = nullptr;
    // An unknown mode has index -1 and takes the default, so `format` is set whenever asprintf is
    // reached. For example, 100 in the first mode gives 100 * 9 / 5 + 32, shown as "212.0 °F".
    switch (index) {
    case 0: result = v * 9 / 5 + 32; format = "%.1f °F"; break;
    case 1: result = (v - 32) * 5 / 9; format = "%.1f °C"; break;
    case 2: result = v * 0.621371; format = "%.2f mi"; break;
    case 3: result = v / 0.621371; format = "%.2f km"; break;
    case 4: result = v * 2.20462; format = "%.2f lb"; break;
    case 5: result = v / 2.20462; format = "%.2f kg"; break;
    default: return dash;
    }
    // A finite input near the top of the range of double can still overflow in the multiplication.
    if (!std::isfinite(result))
        return dash;
    return QString::asprintf(format, result);
}

const QStringList& worldCities()
{
    static const QStringList cities {
        QStringLiteral("London"), QStringLiteral("New York"), QStringLiteral("Tokyo"),
        QStringLiteral("Berlin"), QStringLiteral("Sydney"), QStringLiteral("Mumbai"),
    };
    return cities;
}

// Compares the exact spelling, case included. A city added to worldCities() but not here would
// show UTC time.
QString timeZoneId(const QString& city)
{
    static const std::pair<const char*, const char*> table[] = {
        { "London", "Europe/London" }, { "New York", "America/New_York" }, { "Tokyo", "Asia/Tokyo" },
        { "Berlin", "Europe/Berlin" }, { "Sydney", "Australia/Sydney" }, { "Mumbai", "Asia/Kolkata" },
    };
    for (const auto& [name, zone] : table) {
        if (city == QLatin1String(name))
            return QString::fromLatin1(zone);
    }
    return QStringLiteral("UTC");
}

QString worldTime(const QString& city, const QDateTime& at)
{
    QTimeZone zone(timeZoneId(city).toLatin1());
    // An identifier that the zone data does not know falls back to the system's own zone.
    if (!zone.isValid())
        zone = QTimeZone::systemTimeZone();
    return ClockPattern::hourMinuteText(at.toTimeZone(zone).time(), QLocale());
}

// Smaller units are cut off, not rounded: 5459 seconds show as "1:30" and 90000 as "1d 1h", and
// the last minute before the target already reads "0:00".
QString countdownText(const QDateTime& target, const QDateTime& now)
{
    // Whole seconds, truncated toward zero.
    const qint64 s = now.msecsTo(target) / 1000;
    const qint64 left = s > 0 ? s : 0;
    if (s < 86400)
        return QString::asprintf("%lld:%02lld", static_cast<long long>(left / 3600), static_cast<long long>((left % 3600) / 60));
    return QStringLiteral("%1d %2h").arg(left / 86400).arg((left / 3600) % 24);
}

// The year comes from weekNumber(), not from the date, since the two can differ around New Year: 1
// January 2027 gives "W53 · 2026".
QString weekNumber(const QDate& date)
{
    int year = 0;
    const int week = date.weekNumber(&year);
    return QStringLiteral("W%1 · %2").arg(week).arg(year);
}

} // namespace pierlane::utilityCalculator
