#pragma once

// Lets screen readers reach the menu a button opens. Qt's accessibility
// tree leaves every pop-up window out of the application's children, so a
// walk of the tree from the application (how AT-SPI clients such as
// python3-pyatspi list what a window offers) never finds an open menu or
// its entries. A button given this element lists its open menu as its one
// child, so the entries are read and can be chosen where the button is.

class QToolButton;

namespace pierlane {

// The button's menu, while it is open, is its accessible child. Call before
// the button is first shown.
void exposeMenuToAccessibility(QToolButton* button);
bool exposesMenuToAccessibility(const QToolButton* button);

} // namespace pierlane
