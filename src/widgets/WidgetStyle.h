#pragma once

// The named colours of the widget style kit.

#include <QColor>

namespace pierlane::WidgetStyle {

// The green status and success colour, shared with the desk tools' accent.
QColor green();
// The accent of dots and active marks: the same mint as green.
QColor blue();

// The dark fills: the surface of a panel and the rows inside it.
QColor surface();
QColor inner();
// The text colours, which depend on the appearance they are drawn in: the
// default text and the quiet text and glyphs.
QColor primary(bool dark);
QColor secondary(bool dark);

} // namespace pierlane::WidgetStyle
