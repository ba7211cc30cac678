/*
 * Interpolates icon height and centre in a straight line between the two slots, then expresses
 * both relative to the layer the icon is drawn in.
 */
#include "dock/view/DockIconMorph.h"

#include <algorithm>

namespace pierlane::DockIconMorph {

std::optional<Transform> transform(const std::optional<QRectF>& start, const std::optional<QRectF>& end,
                                   bool previewLayer, double phase)
{
    if (!start || !end)
        return std::nullopt;
    const double t = std::clamp(phase, 0.0, 1.0);
    const QRectF& own = previewLayer ? *end : *start;
    // Slots 46 and 66 high at phase 0.5 give a 50-point icon: scale 50 / 40 = 1.25 in the live
    // layer, 50 / 60 in the preview layer.
    Transform result;
    // The slot is 6 points taller than its icon.
    result.scale = (start->height() - 6 + (end->height() - start->height()) * t) / std::max(own.height() - 6, 1.0);
    result.dx = start->center().x() + (end->center().x() - start->center().x()) * t - own.center().x();
    return result;
}

} // namespace pierlane::DockIconMorph
