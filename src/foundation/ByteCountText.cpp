#include "foundation/ByteCountText.h"

#include <array>
#include <cmath>

namespace pierlane {

QString fileStyleByteCount(qint64 bytes)
{
    if (bytes == 0)
        return QStringLiteral("Zero KB");
    const QString sign = bytes < 0 ? QStringLiteral("-") : QString();
    // The magnitude as a double: exact up to 2^53 bytes, and beyond that the
    // shown digits cannot tell the difference.
    const double magnitude = std::fabs(static_cast<double>(bytes));
    if (magnitude < 1000.0) {
        const qint64 count = static_cast<qint64>(magnitude);
        return sign + QString::number(count) + (count == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
    }
    struct Unit {
        const char* name;
        int fractionDigits;
    };
    static constexpr std::array<Unit, 6> units{{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double scaled = magnitude / 1000.0;
    for (std::size_t index = 0; index < units.size(); ++index) {
        const Unit& unit = units[index];
        const double factor = std::pow(10.0, unit.fractionDigits);
        const double rounded = std::round(scaled * factor) / factor;
        // A value that rounds up to a thousand reads better as one of the
        // next unit ("1 MB", not "1000 KB").
        if (rounded >= 1000.0 && index + 1 < units.size()) {
            scaled /= 1000.0;
            continue;
        }
        QString digits = QString::number(rounded, 'f', unit.fractionDigits);
        if (digits.contains(QLatin1Char('.'))) {
            while (digits.endsWith(QLatin1Char('0')))
                digits.chop(1);
            if (digits.endsWith(QLatin1Char('.')))
                digits.chop(1);
        }
        return sign + digits + QLatin1Char(' ') + QLatin1String(unit.name);
    }
    return {};
}

} // namespace pierlane
