#pragma once

// The named colours of the widget style kit.

#include <QColor>

namespace pierlane::WidgetStyle {

// The green status and success colour, shared with the desk tools' accent.
QColor green();

} // namespace pierlane::WidgetStyle
