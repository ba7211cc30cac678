#include "music/MusicLyricBoundary.h"

#include <QLinearGradient>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Not a number counts as 0 so that the mask is always drawable.
double clamp01(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

} // namespace

double MusicLyricBoundary::maskWidth(double width)
{
    return width >= 1 ? width : 1.0;
}

double MusicLyricBoundary::clearUntil(double width) const
{
    return clamp01(start / maskWidth(width));
}

double MusicLyricBoundary::opaqueFrom(double width) const
{
    const double s = clearUntil(width);
    const double e = (start + feather) / maskWidth(width);
    return std::min(std::isnan(e) ? s : std::max(e, s), 1.0);
}

double MusicLyricBoundary::opacity(double x, double width) const
{
    const double w = maskWidth(width);
    const double f = x / w;
    const double s = clearUntil(width);
    const double e = opaqueFrom(width);
    // The last stop is black at 1, so past the right edge the mask is black
    // unless the clear part reaches it.
    if (s >= 1)
        return 0;
    if (f <= s)
        return 0;
    if (f >= e)
        return 1;
    return (f - s) / (e - s);
}

QBrush MusicLyricBoundary::mask(const QSizeF& size) const
{
    const double w = maskWidth(size.width());
    const double s = clearUntil(size.width());
    const double e = opaqueFrom(size.width());
    if (s >= 1)
        return QBrush(Qt::transparent);
    // Qt's gradient keeps one colour per position, so the ramp runs between
    // two points in content coordinates and pads clear before and black
    // after; a hard edge gets a ramp far narrower than a pixel.
    const double from = s * w;
    const double to = std::max(e * w, from + 1.0 / 1024);
    QLinearGradient gradient(QPointF(from, 0), QPointF(to, 0));
    gradient.setSpread(QGradient::PadSpread);
    gradient.setColorAt(0, Qt::transparent);
    gradient.setColorAt(1, Qt::black);
    return QBrush(gradient);
}

} // namespace pierlane
