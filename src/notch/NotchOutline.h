#pragma once

// The notch's outline as a shape for one frame: the silhouette at the
// progress the presentation published, in a given rectangle. It is the clip
// of everything the surface draws and the shape that takes its clicks, so
// the corners outside the silhouette are neither drawn nor clickable. It
// holds no animation of its own: every frame passes its progress.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRegion>

namespace pierlane {

struct NotchOutline {
    double progress = 0;

    // The closed outline in `rect` (non-zero winding fill).
    QPainterPath path(const QRectF& rect) const;
    // Whether `point` lies inside the outline in `rect`.
    bool contains(const QRectF& rect, const QPointF& point) const;
    // The whole pixels whose centres lie inside the outline in `rect`; empty
    // for an empty or non-finite rect.
    QRegion region(const QRectF& rect) const;
};

} // namespace pierlane
