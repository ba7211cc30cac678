#pragma once

// The synthetic screen's camera housing, drawn where the harness shows the
// notch. At rest on a screen with a housing the notch leaves its own body
// to the housing, which is black hardware, and draws only what sits beside
// it; a picture or a preview window has no hardware behind it, so without
// this the resting notch would draw nothing at all. The housing is the
// resting notch's silhouette, cutout wide and safe-area high, hanging from
// the top edge, centred.

#include <QWidget>

#include <memory>

namespace pierlane::NativeToolsPreview {

// Paints the housing centred on the top edge of `widget`'s rectangle.
void paintHousing(QWidget& widget);

// `view` over the housing: a widget the view fills, painting the housing
// beneath it. Takes the view over.
std::unique_ptr<QWidget> overHousing(std::unique_ptr<QWidget> view);

} // namespace pierlane::NativeToolsPreview
