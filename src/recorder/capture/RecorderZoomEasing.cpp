/*
 * Turns linear progress into eased progress and converts the easings to and from their names.
 * curve() cleans its input, then applies a polynomial, a Bézier curve or nothing. Names are looked
 * up by trying rawValue() on each entry of allCases(), so a new easing needs an entry in both and
 * in curve().
 */
#include "recorder/capture/RecorderZoomEasing.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

struct BezierEasing {
    double x1, y1, x2, y2;
};

// One coordinate of a cubic Bézier whose ends are fixed at 0 and 1. For s = 0.5, c1 = 0.16 and c2
// = 0.3 it gives 0.06 + 0.1125 + 0.125 = 0.2975.
double bezierComponent(double s, double c1, double c2)
{
    const double r = 1.0 - s;
    return 3.0 * r * r * s * c1 + 3.0 * r * s * s * c2 + s * s * s;
}

// The curve from (0, 0) to (1, 1) read as y against x: the parameter whose x
// is t is found by bisection, which needs no derivative and is exact enough
// after 32 halvings for any frame of any zoom.
double bezierCurve(const BezierEasing& b, double t)
{
    if (t <= 0.0)
        return 0.0;
    if (t >= 1.0)
        return 1.0;
    double lo = 0.0;
    double hi = 1.0;
    for (int step = 0; step < 32; ++step) {
        const double mid = (lo + hi) / 2.0;
        // Bisection relies on x rising with the parameter, which holds while x1 and x2 lie in
        // 0...1. For the snappy curve, t = 0.2975 leads to s = 0.5 and so to y = 0.875.
        if (t > bezierComponent(mid, b.x1, b.x2))
            lo = mid;
        else
            hi = mid;
    }
    return bezierComponent((lo + hi) / 2.0, b.y1, b.y2);
}

} // namespace

QString rawValue(RecorderZoomEasing easing)
{
    switch (easing) {
    case RecorderZoomEasing::smooth: return QStringLiteral("Smooth");
    case RecorderZoomEasing::snappy: return QStringLiteral("Snappy");
    case RecorderZoomEasing::cinematic: return QStringLiteral("Cinematic");
    case RecorderZoomEasing::linear: return QStringLiteral("Linear");
    }
    return {};
}

template <> std::optional<RecorderZoomEasing> fromRawValue<RecorderZoomEasing>(const QString& raw)
{
    for (RecorderZoomEasing easing : allCases<RecorderZoomEasing>()) {
        if (rawValue(easing) == raw)
            return easing;
    }
    return std::nullopt;
}

template <> const std::vector<RecorderZoomEasing>& allCases<RecorderZoomEasing>()
{
    static const std::vector<RecorderZoomEasing> cases{RecorderZoomEasing::smooth, RecorderZoomEasing::snappy,
                                                       RecorderZoomEasing::cinematic, RecorderZoomEasing::linear};
    return cases;
}

double curve(RecorderZoomEasing easing, double t)
{
    // The finite test comes first because std::clamp would pass NaN through. Infinity becomes 0
    // too, not 1.
    t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
    switch (easing) {
    case RecorderZoomEasing::smooth: return (3.0 - 2.0 * t) * t * t;
    case RecorderZoomEasing::snappy: return bezierCurve({0.16, 1.0, 0.3, 1.0}, t);
    case RecorderZoomEasing::cinematic: return bezierCurve({0.65, 0.0, 0.35, 1.0}, t);
    case RecorderZoomEasing::linear: return t;
    }
    return t;
}

} // namespace pierlane
