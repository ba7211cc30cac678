#pragma once

// For tests of numbers drawn with digits of one width: an installed font
// whose own digits differ in width (the system's default ones share one
// width already, so a number drawn plainly would pass as well), and the
// first pixel column where two pictures of a number differ.

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <cmath>

#include <optional>

namespace pierlane::testsupport {

// A font whose '7' is narrower than its '0' and its '1' by at least a whole
// pixel at `pixelSize` (the dingbats of the URW fonts draw digits of
// very different widths); none when no such font is installed.
inline std::optional<QFont> proportionalDigitsFont(int pixelSize)
{
    for (const char* family : {"D050000L", "Dingbats"}) {
        QFont font{QString::fromLatin1(family)};
        font.setPixelSize(pixelSize);
        if (!QFontInfo(font).family().startsWith(QString::fromLatin1(family)))
            continue;
        const QFontMetricsF metrics(font);
        const double seven = metrics.horizontalAdvance(QLatin1Char('7'));
        if (metrics.horizontalAdvance(QLatin1Char('0')) - seven >= 1
            && metrics.horizontalAdvance(QLatin1Char('1')) - seven >= 1)
            return font;
    }
    return std::nullopt;
}

// The leftmost column in which `a` and `b` (of one size) differ; -1 when
// they are alike.
inline int firstDifferingColumn(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < std::min(left.width(), right.width()); ++x)
        for (int y = 0; y < std::min(left.height(), right.height()); ++y)
            if (left.pixel(x, y) != right.pixel(x, y))
                return x;
    return -1;
}

// The rightmost column in which they differ; -1 when alike.
inline int lastDifferingColumn(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    for (int x = std::min(left.width(), right.width()) - 1; x >= 0; --x)
        for (int y = 0; y < std::min(left.height(), right.height()); ++y)
            if (left.pixel(x, y) != right.pixel(x, y))
                return x;
    return -1;
}

} // namespace pierlane::testsupport
