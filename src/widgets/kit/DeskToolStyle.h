#pragma once

// The desk tools' colours. The widget palette borrows the accent and the
// status colours from here, so the desk tools and the widgets share one mint.

#include <QColor>
#include <QFont>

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

// The tool windows run in the dark appearance; these are its tokens.
// The primary text colour: white at 0.85.
QColor primary();
// Hairlines between regions: white at 0.07.
QColor separator();
// The fill of inset fields: black at 0.2.
QColor inset();
// A chosen row: the accent at 0.12.
QColor selection();
// A hovered row: white at 0.085.
QColor hover();
// The faint fill of side panes: white at 0.018.
QColor canvas();
// The body font: the regular system font at 13 points.
QFont body();
// Headings: the system font at 13 points, semibold.
QFont heading();
// Captions: the regular system font at 11 points.
QFont caption();

} // namespace pierlane::DeskToolStyle
