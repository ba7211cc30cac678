#include "notch/NotchSilhouette.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

NotchSilhouette::Radii NotchSilhouette::radii(double width, double height, double progress)
{
    const double t = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    const double s = t * t * (3 - 2 * t); // smoothstep
    Radii radii;
    radii.flare = s * std::min({height / 4, width / 8, 14.0});
    radii.corner = std::min({height - radii.flare, (width - 2 * radii.flare) / 2,
                             34 * s + (1 - s) * std::min(height / 3, 9.0)});
    return radii;
}

QPainterPath NotchSilhouette::path(const QRectF& rect, double progress)
{
    if (rect.isEmpty() || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width())
        || !std::isfinite(rect.height()))
        return QPainterPath();

    const double w = rect.width();
    const double h = rect.height();
    const Radii r = radii(w, h, progress);
    const double a = r.flare;
    const double b = r.corner;

    // Built with y = 0 on the screen's top edge, growing away from it.
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(w, 0);
    // Right flare: a shoulder that leaves the screen edge more steeply than a circle.
    path.cubicTo(w - 0.72 * a, 0, w - a, 0.28 * a, w - a, a);
    path.lineTo(w - a, h - b);
    // Lower corners: control distance 0.448 of the radius, close to a quarter circle.
    path.cubicTo(w - a, h - 0.448 * b, w - a - 0.448 * b, h, w - a - b, h);
    path.lineTo(a + b, h);
    path.cubicTo(a + 0.448 * b, h, a, h - 0.448 * b, a, h - b);
    path.lineTo(a, a);
    path.cubicTo(a, 0.28 * a, 0.72 * a, 0, 0, 0);
    path.closeSubpath();
    path.translate(rect.x(), rect.y());
    return path;
}

} // namespace pierlane
