#pragma once

// The notch's palette, shared by the surface, its tab bar and the tab views:
// a near-black ink and three whites of falling strength for secondary text,
// faint text and control fills.

#include <QColor>

namespace pierlane {

class NotchStyle {
public:
    NotchStyle() = delete;

    // Near black: white 0.018, opaque.
    static QColor ink();
    // White at 66 % opacity.
    static QColor secondary();
    // White at 46 % opacity.
    static QColor faint();
    // White at 7.5 % opacity.
    static QColor control();
    // The green-blue of short confirmations ("Copied") in the header.
    static QColor mint();
};

} // namespace pierlane
