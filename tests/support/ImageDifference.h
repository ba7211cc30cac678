#pragma once

// How far apart two pictures are: the largest difference of any channel
// (alpha, red, green, blue) at any pixel, 0 for equal pictures, 256 for
// pictures of different sizes.

#include <QImage>

#include <algorithm>
#include <cstdlib>

namespace pierlane::testsupport {

inline int largestPixelDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb left = a.pixel(x, y), right = b.pixel(x, y);
            largest = std::max({largest, std::abs(qAlpha(left) - qAlpha(right)), std::abs(qRed(left) - qRed(right)),
                                std::abs(qGreen(left) - qGreen(right)), std::abs(qBlue(left) - qBlue(right))});
        }
    }
    return largest;
}

} // namespace pierlane::testsupport
