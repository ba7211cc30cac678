#pragma once

// Leaves a view out of what screen readers see: pictures that only repeat
// what a neighbouring control already says (application icons, still widget
// previews).

class QWidget;

namespace pierlane {

// The view stays in Qt's accessibility tree walk but reports itself neither
// visible nor showing, with no text and no children, so the bridge skips it.
void hideFromAccessibility(QWidget* widget);
// Undoes hideFromAccessibility: the view gets its ordinary element again.
void revealToAccessibility(QWidget* widget);
// Hides the view, or gives it its ordinary element back (views whose hiding
// follows a state, like the dock's music overlay).
void setHiddenFromAccessibility(QWidget* widget, bool hidden);
bool isHiddenFromAccessibility(const QWidget* widget);

} // namespace pierlane
