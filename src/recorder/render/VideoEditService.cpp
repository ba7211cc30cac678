/*
 * Computes the window of a frame that the virtual camera shows.
 */
#include "recorder/render/VideoEditService.h"

#include <algorithm>
#include <cmath>

namespace pierlane::VideoEditService {

QRectF motionCrop(const QRectF& rect, const RecordingMotionSample& sample)
{
    const bool rectUsable = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
                            std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
    if (!rectUsable || !std::isfinite(sample.x) || !std::isfinite(sample.y) || !std::isfinite(sample.zoom))
        return rect;
    // A zoom of at least 1 keeps `half` at or below 0.5, so the clamps below have ordered bounds.
    const double z = std::clamp(sample.zoom, 1.0, 2.0);
    const double half = 0.5 / z;
    // At zoom 2, `half` is 0.25: a sample x of 0.1 becomes 0.25 and the window spans 0 to 0.5 of
    // the width.
    const double cx = std::clamp(sample.x, half, 1.0 - half);
    const double cy = std::clamp(sample.y, half, 1.0 - half);
    return QRectF(rect.x() + (cx - half) * rect.width(), rect.y() + (cy - half) * rect.height(), rect.width() / z,
                  rect.height() / z);
}

} // namespace pierlane::VideoEditService
