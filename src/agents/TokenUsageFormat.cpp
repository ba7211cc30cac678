/*
 * Turns token counts, shares and costs into display text with functions that keep no state. A
 * missing count or cost gets a fixed placeholder, while an unusable cache share yields no value
 * and leaves the choice of text to the caller. The fraction from cacheShare() is in the form
 * percent() takes.
 */
#include "agents/TokenUsageFormat.h"

#include <unicode/unum.h>
#include <unicode/ustring.h>

#include <memory>

namespace pierlane::TokenUsageFormat {

namespace {

// 1,234 in thousands gives "1.2k"; 2,000 first gives "2.0" and ends as "2k".
QString abbreviated(qint64 count, double unit, QChar suffix)
{
    // Always a point: the compact form is locale-independent by design.
    QString text = QString::number(double(count) / unit, 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text + suffix;
}

} // namespace

// Negative counts take the plain branch whatever their size, so -5,000 reads "-5000".
QString compact(std::optional<qint64> count)
{
    if (!count)
        return QStringLiteral("\u2014");
    // The unit is chosen before rounding, so 999,950 reads "1000k".
    if (*count <= 999)
        return QString::number(*count);
    if (*count < 1000000)
        return abbreviated(*count, 1000.0, QLatin1Char('k'));
    return abbreviated(*count, 1000000.0, QLatin1Char('m'));
}

QString grouped(qint64 count, const QLocale& locale)
{
    // Works on a copy and clears only the option that suppresses separators; the locale's other
    // number options stay.
    QLocale withGroups = locale;
    withGroups.setNumberOptions(withGroups.numberOptions() & ~QLocale::OmitGroupSeparator);
    return withGroups.toString(count);
}

std::optional<double> cacheShare(const std::optional<TokenUsageCounts>& counts)
{
    if (!counts || !counts->cachedInput)
        return std::nullopt;
    const qint64 cached = *counts->cachedInput;
    // An input of at least 1 also rules out a division by zero. Nothing cached gives a share of 0,
    // which is distinct from no share; 460 of 1,000 gives 0.46.
    if (counts->input < 1 || cached < 0 || cached > counts->input)
        return std::nullopt;
    return double(cached) / double(counts->input);
}

QString percent(double fraction, const QLocale& locale)
{
    // Qt has no percent pattern of its own; ICU knows where each locale puts
    // the sign and whether a space comes before it.
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.name().toLatin1();
    std::unique_ptr<UNumberFormat, void (*)(UNumberFormat*)> format(
        unum_open(UNUM_PERCENT, nullptr, 0, name.constData(), nullptr, &status), unum_close);
    // Without a usable ICU format the text is the rounded number and a plain "%", so 0.456 reads
    // "46%".
    if (U_FAILURE(status) || !format)
        return QString::number(qRound(fraction * 100)) + QLatin1Char('%');
    unum_setAttribute(format.get(), UNUM_MAX_FRACTION_DIGITS, 0);
    UChar buffer[64];
    const int32_t length = unum_formatDouble(format.get(), fraction, buffer, 64, nullptr, &status);
    // A text longer than the buffer makes ICU report a failure and takes the same fallback. The
    // string is built from the length, so it needs no terminator.
    if (U_FAILURE(status) || length <= 0 || length > 64)
        return QString::number(qRound(fraction * 100)) + QLatin1Char('%');
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
}

QString recordedCost(const std::optional<TokenUsageDecimal>& cost)
{
    if (!cost)
        return QStringLiteral("Unavailable");
    return QLatin1Char('$') + cost->toString() + QStringLiteral(" USD");
}

} // namespace pierlane::TokenUsageFormat
