#pragma once

// Leaves a view out of what screen readers see: pictures that only repeat
// what a neighbouring control already says (application icons, still widget
// previews).

class QWidget;

namespace pierlane {

// The view stays in Qt's accessibility tree walk but reports itself neither
// visible nor showing, with no text and no children, so the bridge skips it.
void hideFromAccessibility(QWidget* widget);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace pierlane
