#pragma once

// The permission guides' two brand colours: a soft rose for marks, borders
// and the companion's face, and a deep velvet for filled buttons and grounds.
// Both are the same in the light and the dark appearance.

#include <QColor>

namespace pierlane::DockGuideStyle {

// sRGB 1.0, 0.57, 0.61.
QColor rose();
// sRGB 0.48, 0.075, 0.14.
QColor velvet();

} // namespace pierlane::DockGuideStyle
