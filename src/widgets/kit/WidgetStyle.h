#pragma once

// The application-wide palette of seventeen named colours, and the rule that
// keeps a widget's corners concentric with the dock's. Used by widget faces,
// the app rail, popovers and settings rows alike. Colours are sRGB and opaque
// unless noted; each is made once on first use and shared. The three text
// colours depend on the appearance they are drawn in and take `dark` (true
// for a dark appearance; light and unknown appearances pass false).

#include <QColor>

namespace pierlane::WidgetStyle {

// The dark fills: the surface of a panel and the rows inside it (#111111,
// #181818), a round control's fill (#1B1B1B) and its hovered fill, also the
// track of a ring gauge (#1D1D1D).
QColor surface();
QColor inner();
QColor control();
QColor hover();

// The text colours: the default text (#151515 light, #F5F5F5 dark), the
// quiet text and glyphs (#3D3D3D, #A3A3A3) and the quietest (#505050,
// #858585).
QColor primary(bool dark);
QColor secondary(bool dark);
QColor tertiary(bool dark);

// The light grey of the controls on a light dock (#DADADA).
QColor glassSilver();
// Hairline edges: white at 6 % opacity.
QColor border();

// The desk-tool accent: one mint for the accent of dots and active marks
// (blue), cyan, and the green status and success colour.
QColor blue();
QColor cyan();
QColor green();
// The desk-tool warning and error colours.
QColor orange();
QColor red();
// #B693F6.
QColor purple();

// The stops of the dark base under a widget: both equal `surface`.
QColor surfaceTop();
QColor surfaceBottom();

// The corner radius of a widget of `height` in a dock of `dockHeight` with
// corner radius `dockRadius` (all points): the dock's radius (at most half the
// dock's height) less the widget's inset from the dock's edge, so the corners
// share a centre; no inset is taken off a widget taller than the dock. Never
// negative nor above half the widget's height. Pure.
double radius(double height, double dockHeight, double dockRadius);

// `colour` drawn at `opacity`: its own opacity times `opacity` (clamped to
// 0...1), as layered opacities combine.
QColor withOpacity(QColor colour, double opacity);
// The colour `t` of the way from `from` to `to`, every channel and the
// opacity alike; `t` is clamped to 0...1.
QColor mix(const QColor& from, const QColor& to, double t);
// `colour` with `amount` added to each colour channel (each at most 1), as a
// brightness adjustment does; the opacity is kept. No change for 0 or less.
QColor brightened(const QColor& colour, double amount);

} // namespace pierlane::WidgetStyle
