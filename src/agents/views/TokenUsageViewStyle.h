#pragma once

// The few looks the token usage views share: the secondary text colour of
// the context they are drawn in, the attention colour and the fonts.

#include <QColor>
#include <QFont>
#include <QPalette>

namespace pierlane::TokenUsageViewStyle {

// The context's text colour, quietened.
QColor secondary(const QPalette& palette);
// Figures that ask the user to look.
QColor attention();
// The system font at `pixelSize`, optionally monospaced and semibold.
QFont typeface(double pixelSize, bool monospaced = false, bool semibold = false);

} // namespace pierlane::TokenUsageViewStyle
