#pragma once

// Shows a layer of a view at an opacity through the opacity effect it
// carries. Qt draws a fully opaque opacity effect by handing its painter
// straight through, which breaks every effect nested inside (the widgets'
// shadows, the rails' icon fades), so the effect is on only while the layer
// is partly transparent; a fully transparent layer is hidden instead.

class QWidget;

namespace pierlane {

// `opacity` is clamped to 0...1; not a number counts as 0.
void showLayer(QWidget& layer, double opacity);
// The opacity the layer is shown at (0 while hidden).
double shownOpacity(const QWidget& layer);

} // namespace pierlane
