/*
 * Works out the panel's rectangle in two stages. resolve() turns raw display measurements into a
 * frame, header height and housing width, replacing unusable numbers with defaults and limiting
 * sizes to the screen. The with... methods each take such a result and return a changed copy, so
 * they can be chained. Order matters in a chain: withAudioHUD() ignores the current frame width,
 * so it discards a widening made before it.
 */
#include "notch/NotchGeometry.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Device pixels per point: the scale when it is positive and finite, else 1.
double notchPixelScale(double scale)
{
    // Callers divide by this value, so a zero or NaN scale must not get through.
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

double notchFloorToPixels(double value, double scale)
{
    const double p = notchPixelScale(scale);
    return std::floor(value * p) / p;
}

double notchCeilToPixels(double value, double scale)
{
    const double p = notchPixelScale(scale);
    return std::ceil(value * p) / p;
}

// Halves round away from zero, as std::round does.
double notchRoundToPixels(double value, double scale)
{
    const double p = notchPixelScale(scale);
    return std::round(value * p) / p;
}

// Changes x and width only. Nothing snaps here, so the left edge may fall between device pixels.
NotchGeometry notchRecentred(const NotchGeometry& geometry, double width, double centreX)
{
    NotchGeometry result = geometry;
    result.frame = QRectF(centreX - width / 2, geometry.frame.y(), width, geometry.frame.height());
    return result;
}

} // namespace

NotchGeometry NotchGeometry::resolve(const QRectF& screen, double safeTop, double cutoutWidth, bool expanded,
                                     double scale, bool showsActivity, bool hovered, double widthAdjustment,
                                     double heightAdjustment)
{
    (void)hovered;
    const double screenWidth = screen.width();
    const double screenHeight = screen.height();

    // Housing: only a positive top inset reports one.
    double top = 0;
    double cut = 0;
    if (std::isfinite(safeTop)) {
        // The inner std::max keeps the upper bound from going below 0, since std::clamp needs its
        // low bound to be no greater than its high one.
        top = std::clamp(safeTop, 0.0, std::max(0.0, screenHeight));
        if (std::isfinite(cutoutWidth) && top > 0)
            cut = std::clamp(cutoutWidth, 0.0, std::max(0.0, screenWidth));
    }

    // With a housing the band matches the inset exactly, say 32. Without one an inset of 0 gives
    // 28.
    const double restingHeight = cut > 0 ? top : std::min(std::max(top, minimumBandHeight), screenHeight);
    // An inset of 32 gives 34; an inset of 0 gives 28, because 0 + 2 is below the minimum.
    const double openHeader = std::min(std::max(top + openHeaderExtra, minimumBandHeight), screenHeight);

    // Both adjustments affect only the expanded size. A width request of 500 counts as 120 and one
    // of -100 as -40, while a negative height request counts as 0.
    const double widthAdjust = std::isfinite(widthAdjustment)
        ? std::clamp(widthAdjustment, minimumWidthAdjustment, maximumWidthAdjustment)
        : 0;
    const double heightAdjust = std::isfinite(heightAdjustment) && heightAdjustment > 0
        ? std::min(heightAdjustment, maximumHeightAdjustment)
        : 0;

    double width = 0;
    double height = 0;
    double x = 0;
    if (!expanded && !showsActivity && cut > 0) {
        // Exactly over the housing, unsnapped, so the outline meets the cutout.
        width = cut;
        height = top;
        x = screen.center().x() - cut / 2;
    } else {
        if (expanded) {
            // The adjustment is added after the minimum, so it can go below it: without a housing,
            // 432 - 40 gives 392. A 200 wide housing gives 434 before adjustment.
            width = std::min(std::max(openWidthBeyondCutout + cut, openMinimumWidth) + widthAdjust, screenWidth);
            // Width rounds down so that it stays within the screen limit just applied; height
            // rounds up so that the body loses no part of a pixel. At scale 2, a height of 240.2
            // becomes 240.5.
            width = notchFloorToPixels(width, scale);
            height = std::min(openHeader + openBodyHeight + heightAdjust, screenHeight);
            height = notchCeilToPixels(height, scale);
        } else {
            const double base = showsActivity
                ? std::max(activityWidthBeyondCutout + cut, activityMinimumWidth)
                : restingWidthWithoutHousing;
            width = notchFloorToPixels(std::min(base, screenWidth), scale);
            height = restingHeight;
        }
        // Uses the snapped width, so the left edge lands on a device pixel and the centre may move
        // by up to half of one.
        x = notchRoundToPixels(screen.center().x() - width / 2, scale);
    }

    NotchGeometry geometry;
    geometry.frame = QRectF(x, screen.top(), width, height);
    geometry.headerHeight = expanded ? openHeader : restingHeight;
    geometry.cutoutWidth = cut;
    return geometry;
}

NotchGeometry NotchGeometry::withCompactAgents(const QRectF& screen, bool active) const
{
    if (!active)
        return *this;
    // A housing of 180 asks for 380, none asks for 212; a wider frame keeps its width unless the
    // screen is narrower.
    const double width = std::min(std::max(frame.width(), std::max(200 + cutoutWidth, 212.0)), screen.width());
    return notchRecentred(*this, width, screen.center().x());
}

NotchGeometry NotchGeometry::withHorizontalFeedback(const QRectF& screen, bool active, double extraWidth) const
{
    if (!active)
        return *this;
    const double extra = std::isfinite(extraWidth) && extraWidth > 0 ? extraWidth : 0;
    const double width = std::min(frame.width() + extra, screen.width());
    // Keeping the frame's own centre splits the extra evenly: 40 more moves the left edge 20 to
    // the left.
    return notchRecentred(*this, width, frame.center().x());
}

NotchGeometry NotchGeometry::withAudioHUD(const QRectF& screen, bool active) const
{
    if (!active)
        return *this;
    // Built from the housing alone: 180 gives 344, even when the open frame was 434 wide.
    const double base = std::isfinite(cutoutWidth) ? std::max(cutoutWidth, 0.0) + 164 : 164;
    const double width = std::min(base, screen.width());
    return notchRecentred(*this, width, frame.center().x());
}

NotchGeometry NotchGeometry::withFileDropTarget(const QRectF& screen, bool active) const
{
    if (!active)
        return *this;
    const double width = std::min(std::max({frame.width(), 168 + cutoutWidth, 252.0}), screen.width());
    return notchRecentred(*this, width, screen.center().x());
}

NotchGeometry NotchGeometry::withReadingHeight(const QRectF& screen, std::optional<double> contentHeight) const
{
    if (!contentHeight)
        return *this;
    // Content of 300 under a header of 34 needs 334. The frame height comes first in std::max, so
    // a NaN content height compares false and leaves the current height.
    const double height = std::min(screen.height(), std::max(frame.height(), *contentHeight + headerHeight));
    NotchGeometry reading = *this;
    reading.frame = QRectF(frame.x(), screen.top(), frame.width(), height);
    return reading;
}

} // namespace pierlane
