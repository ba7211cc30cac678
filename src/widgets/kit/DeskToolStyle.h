#pragma once

// The desk tools' colours. The widget palette borrows the accent and the
// status colours from here, so the desk tools and the widgets share one mint.

#include <QColor>

namespace pierlane::DeskToolStyle {

// The desk-tool accent, sRGB 0.64, 0.89, 0.79.
QColor accent();
// The desk tools' secondary text colour: white at 0.6.
QColor secondary();
// Success is shown in the accent colour itself.
QColor success();
// sRGB 1.0, 0.78, 0.42.
QColor warning();
// sRGB 1.0, 0.48, 0.49.
QColor error();

} // namespace pierlane::DeskToolStyle
