#pragma once

// An exact decimal number for the costs the agents record in their logs. The
// log writes the cost as a JSON number; reading it into a double would change
// its digits and make 1,000,000,000 compare wrongly at the limit, so the digits
// are kept as they were written: up to 38 significant digits and a power of
// ten. Values are kept normalised (no trailing zero digits), so 1.0 equals 1.00.

#include <QString>

#include <optional>
#include <string_view>

namespace pierlane {

class TokenUsageDecimal {
public:
    static constexpr int maximumDigits = 38;

    TokenUsageDecimal() = default;
    // A whole number.
    static TokenUsageDecimal fromInteger(long long value);
    // Reads a JSON number text ("12", "-0.5", "1.25e-7"). Nothing for any other
    // text, and for a number whose digits do not fit: a cost is never rounded.
    static std::optional<TokenUsageDecimal> fromJsonNumber(std::string_view text);

    bool isNegative() const { return m_significand < 0; }
    bool isZero() const { return m_significand == 0; }

    // The exact sum, or nothing when it would need more than 38 digits.
    std::optional<TokenUsageDecimal> plus(const TokenUsageDecimal& other) const;

    // Plain decimal digits with a point, never an exponent ("0.000125",
    // "1200"); for diagnostics and tests. Views format through QLocale.
    QString toString() const;
    // The nearest double, for drawing only; never for sums or comparisons.
    double toDouble() const;

    friend bool operator==(const TokenUsageDecimal& a, const TokenUsageDecimal& b)
    {
        return a.m_significand == b.m_significand && a.m_exponent == b.m_exponent;
    }
    friend bool operator<(const TokenUsageDecimal& a, const TokenUsageDecimal& b) { return compare(a, b) < 0; }
    friend bool operator>(const TokenUsageDecimal& a, const TokenUsageDecimal& b) { return compare(a, b) > 0; }
    friend bool operator<=(const TokenUsageDecimal& a, const TokenUsageDecimal& b) { return compare(a, b) <= 0; }
    friend bool operator>=(const TokenUsageDecimal& a, const TokenUsageDecimal& b) { return compare(a, b) >= 0; }

private:
    TokenUsageDecimal(__int128 significand, int exponent);
    static int compare(const TokenUsageDecimal& a, const TokenUsageDecimal& b);
    void normalise();

    // value = m_significand × 10^m_exponent; |m_significand| < 10^38.
    __int128 m_significand = 0;
    int m_exponent = 0;
};

} // namespace pierlane
