#pragma once

// The widths of the open notch's tab bar: the panel's width and the camera
// cutout's give each side's width and how many equal slots it holds.

namespace pierlane {

struct NotchNavigationLayout {
    double width = 0;       // the expanded panel
    double cutoutWidth = 0; // the camera cutout

    static constexpr double padding = 16;
    static constexpr double wideSide = 92;

    // Each side's width: max(0, (width − cutout) / 2 − 16 − 6).
    double sideWidth() const;
    // Four slots per side from a side of 92 up, else three.
    bool wide() const { return sideWidth() >= wideSide; }
    int slotsPerSide() const { return wide() ? 4 : 3; }
    double slotWidth() const { return sideWidth() / slotsPerSide(); }
    // The gap over the cutout.
    double gapWidth() const { return cutoutWidth + 12; }

    friend bool operator==(const NotchNavigationLayout&, const NotchNavigationLayout&) = default;
};

} // namespace pierlane
