#pragma once

// The shared fonts of the native-looking views.
//
// Every text size of the design is in points, and points are the screen's
// device-independent pixels, as every other length of a face. A font is
// therefore sized in pixels, never in typographic points: Qt scales a point
// size by the screen's font resolution (96/72 on a usual X11 screen), which
// draws the text a third larger than the face was laid out for.

#include <QApplication>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <utility>

namespace pierlane::NativeTypography {

// `base` at `points` device-independent pixels (rounded to whole pixels, at
// least one), its weight and family kept.
inline QFont sized(QFont base, double points)
{
    base.setPixelSize(std::max(1, int(std::lround(points))));
    return base;
}

// The same with the given weight.
inline QFont sized(QFont base, double points, QFont::Weight weight)
{
    base = sized(std::move(base), points);
    base.setWeight(weight);
    return base;
}

// The system font at `points`, in the given weight.
inline QFont systemFont(double points, QFont::Weight weight = QFont::Normal)
{
    return sized(QApplication::font(), points, weight);
}

// The body font: the regular system font at 13 points.
inline QFont body()
{
    return systemFont(13);
}

// The title font: the system font at 12 points, medium; the only one of the
// four shared fonts with a weight of its own.
inline QFont title()
{
    return systemFont(12, QFont::Medium);
}

// The label font: the regular system font at 11 points.
inline QFont label()
{
    return systemFont(11);
}

// The caption font: the regular system font at 10 points.
inline QFont caption()
{
    return systemFont(10);
}

} // namespace pierlane::NativeTypography
