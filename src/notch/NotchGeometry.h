#pragma once

// The notch panel's frame for one state, resolved from the display's frame,
// its camera-housing measurements and the user's size adjustments, with
// derived widenings for transient content beside the outline.
//
// Coordinates are Qt's: global screen coordinates with y growing downwards.
// The panel hangs from the display's top edge, so its frame's top is the
// display's top (the window system with y growing upwards would write this as
// "maximum y of the display minus the height"; the result on screen is the
// same). Lengths are device-independent pixels; the device pixel ratio is used
// only to snap lengths and positions to whole device pixels.

#include <QRectF>

#include <optional>

namespace pierlane {

struct NotchGeometry {
    // The panel's frame in global screen coordinates.
    QRectF frame;
    // Height of the band at the top of the panel that covers the camera housing.
    double headerHeight = 0;
    // Width of the camera housing used for this geometry; 0 without one.
    double cutoutWidth = 0;

    // Sizes the notch is built from.
    static constexpr double minimumBandHeight = 28;
    static constexpr double openHeaderExtra = 2;
    static constexpr double openBodyHeight = 196;
    static constexpr double openWidthBeyondCutout = 234;
    static constexpr double openMinimumWidth = 432;
    static constexpr double activityWidthBeyondCutout = 72;
    static constexpr double activityMinimumWidth = 132;
    static constexpr double restingWidthWithoutHousing = 84;
    static constexpr double minimumWidthAdjustment = -40;
    static constexpr double maximumWidthAdjustment = 120;
    static constexpr double maximumHeightAdjustment = 120;

    // The geometry of the notch on a display with frame `screen`, safe-area
    // top inset `safeTop` and camera-housing width `cutoutWidth` (a display
    // reports a housing only through a positive top inset). `hovered` does
    // not change the result.
    static NotchGeometry resolve(const QRectF& screen, double safeTop, double cutoutWidth, bool expanded,
                                 double scale, bool showsActivity, bool hovered, double widthAdjustment,
                                 double heightAdjustment);

    // Copies widened for transient content when `active` is set; unchanged
    // otherwise. They keep the frame's top and height, the header height and
    // the cutout width, and do not snap.
    NotchGeometry withCompactAgents(const QRectF& screen, bool active) const;
    NotchGeometry withHorizontalFeedback(const QRectF& screen, bool active, double extraWidth) const;
    // May be narrower than the frame.
    NotchGeometry withAudioHUD(const QRectF& screen, bool active) const;
    NotchGeometry withFileDropTarget(const QRectF& screen, bool active) const;
    // Tall enough for `contentHeight` below the header (never lower than
    // now, never taller than the screen), hanging from the screen's top;
    // unchanged without a content height. Keeps x, width, the header height
    // and the cutout width.
    NotchGeometry withReadingHeight(const QRectF& screen, std::optional<double> contentHeight) const;

    friend bool operator==(const NotchGeometry& a, const NotchGeometry& b)
    {
        return a.frame == b.frame && a.headerHeight == b.headerHeight && a.cutoutWidth == b.cutoutWidth;
    }
};

} // namespace pierlane
