#pragma once

// The scroll bars of the clipboard history screen in the screen's dark: the
// style draws a bar's groove and handle from the base, button and shade
// colours, which the desktop's palette gives in light tones.

class QScrollBar;

namespace pierlane {

void darkenClipboardScrollBar(QScrollBar* bar);

} // namespace pierlane
