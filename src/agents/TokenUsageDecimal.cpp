#include "agents/TokenUsageDecimal.h"

namespace pierlane {

namespace {

using Int128 = __int128;

// Exponents far outside what a cost can need are refused, so that aligning two
// numbers never has to shift by more than a bounded amount.
constexpr int exponentLimit = 400;

Int128 powerOfTen(int n)
{
    Int128 value = 1;
    for (int i = 0; i < n; ++i)
        value *= 10;
    return value;
}

const Int128 digitLimit = powerOfTen(TokenUsageDecimal::maximumDigits); // 10^38

int digitCount(Int128 value)
{
    if (value < 0)
        value = -value;
    int digits = 0;
    while (value > 0) {
        value /= 10;
        ++digits;
    }
    return digits;
}

} // namespace

TokenUsageDecimal::TokenUsageDecimal(Int128 significand, int exponent)
    : m_significand(significand)
    , m_exponent(exponent)
{
    normalise();
}

void TokenUsageDecimal::normalise()
{
    if (m_significand == 0) {
        m_exponent = 0;
        return;
    }
    while (m_significand % 10 == 0) {
        m_significand /= 10;
        ++m_exponent;
    }
}

TokenUsageDecimal TokenUsageDecimal::fromInteger(long long value)
{
    return TokenUsageDecimal(Int128(value), 0);
}

std::optional<TokenUsageDecimal> TokenUsageDecimal::fromJsonNumber(std::string_view text)
{
    // number = [ "-" ] int [ frac ] [ exp ] as JSON writes it.
    size_t i = 0;
    const size_t n = text.size();
    bool negative = false;
    if (i < n && text[i] == '-') {
        negative = true;
        ++i;
    }
    auto isDigit = [&](size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
    if (!isDigit(i))
        return std::nullopt;
    Int128 significand = 0;
    int digits = 0;     // significant digits taken into the significand
    int exponent = 0;   // power of ten applied to the significand
    auto takeDigit = [&](char c, bool fractional) {
        const int d = c - '0';
        if (digits == 0 && d == 0) {
            // Leading zeros carry no digit; in the fraction they still move the point.
            if (fractional)
                --exponent;
            return true;
        }
        if (digits >= maximumDigits) {
            // A zero beyond the precision is exact when it is in the integer
            // part (it only scales); any other digit cannot be kept.
            if (d != 0)
                return false;
            if (!fractional)
                ++exponent;
            return true;
        }
        significand = significand * 10 + d;
        ++digits;
        if (fractional)
            --exponent;
        return true;
    };
    if (text[i] == '0') {
        ++i;
    } else {
        while (isDigit(i)) {
            if (!takeDigit(text[i], false))
                return std::nullopt;
            ++i;
        }
    }
    if (i < n && text[i] == '.') {
        ++i;
        if (!isDigit(i))
            return std::nullopt;
        while (isDigit(i)) {
            if (!takeDigit(text[i], true)) {
                // Trailing zeros of the fraction beyond the precision are exact.
                size_t j = i;
                while (isDigit(j) && text[j] == '0')
                    ++j;
                if (isDigit(j))
                    return std::nullopt;
                i = j;
                break;
            }
            ++i;
        }
    }
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (!isDigit(i))
            return std::nullopt;
        long long written = 0;
        while (isDigit(i)) {
            if (written < 100000)
                written = written * 10 + (text[i] - '0');
            ++i;
        }
        exponent += int(negativeExponent ? -written : written);
    }
    if (i != n)
        return std::nullopt;
    if (significand == 0)
        return TokenUsageDecimal();
    if (exponent > exponentLimit || exponent < -exponentLimit)
        return std::nullopt;
    return TokenUsageDecimal(negative ? -significand : significand, exponent);
}

int TokenUsageDecimal::compare(const TokenUsageDecimal& a, const TokenUsageDecimal& b)
{
    if (a == b)
        return 0;
    const int signA = a.m_significand < 0 ? -1 : (a.m_significand > 0 ? 1 : 0);
    const int signB = b.m_significand < 0 ? -1 : (b.m_significand > 0 ? 1 : 0);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    // Same sign, both non-zero: the magnitude with the higher leading power
    // of ten is larger; on equal leading powers the digits are aligned, which
    // stays within 38 digits.
    const int leadA = a.m_exponent + digitCount(a.m_significand);
    const int leadB = b.m_exponent + digitCount(b.m_significand);
    int magnitude = 0;
    if (leadA != leadB) {
        magnitude = leadA < leadB ? -1 : 1;
    } else {
        Int128 x = a.m_significand < 0 ? -a.m_significand : a.m_significand;
        Int128 y = b.m_significand < 0 ? -b.m_significand : b.m_significand;
        if (a.m_exponent > b.m_exponent)
            x *= powerOfTen(a.m_exponent - b.m_exponent);
        else
            y *= powerOfTen(b.m_exponent - a.m_exponent);
        magnitude = x < y ? -1 : (x > y ? 1 : 0);
    }
    return signA < 0 ? -magnitude : magnitude;
}

std::optional<TokenUsageDecimal> TokenUsageDecimal::plus(const TokenUsageDecimal& other) const
{
    if (other.isZero())
        return *this;
    if (isZero())
        return other;
    const TokenUsageDecimal& high = m_exponent >= other.m_exponent ? *this : other;
    const TokenUsageDecimal& low = m_exponent >= other.m_exponent ? other : *this;
    const int shift = high.m_exponent - low.m_exponent;
    if (digitCount(high.m_significand) + shift > maximumDigits)
        return std::nullopt;
    const Int128 sum = high.m_significand * powerOfTen(shift) + low.m_significand;
    if (sum >= digitLimit || sum <= -digitLimit)
        return std::nullopt;
    return TokenUsageDecimal(sum, low.m_exponent);
}

QString TokenUsageDecimal::toString() const
{
    if (m_significand == 0)
        return QStringLiteral("0");
    Int128 magnitude = m_significand < 0 ? -m_significand : m_significand;
    QString digits;
    while (magnitude > 0) {
        digits.prepend(QChar(u'0' + int(magnitude % 10)));
        magnitude /= 10;
    }
    if (m_exponent >= 0) {
        digits.append(QString(m_exponent, u'0'));
    } else {
        const int fraction = -m_exponent;
        if (digits.size() <= fraction)
            digits.prepend(QString(fraction - digits.size() + 1, u'0'));
        digits.insert(digits.size() - fraction, u'.');
    }
    return m_significand < 0 ? QStringLiteral("-") + digits : digits;
}

double TokenUsageDecimal::toDouble() const
{
    // Through the plain digit text, so that the double is the nearest one;
    // QString reads it with a point whatever the C library's locale says
    // (strtod would stop at the point under a German locale).
    return toString().toDouble();
}

} // namespace pierlane
