#pragma once

// Shows a layer of the welcome at an opacity. Qt draws a fully opaque opacity
// effect by handing its painter straight through, which breaks effects
// nested inside, so the effect is on only while the layer is partly
// transparent; a fully transparent layer is hidden instead.

class QWidget;

namespace pierlane {

void applyOnboardingFade(QWidget& layer, double opacity);
// The opacity a layer is shown at (0 when hidden).
double onboardingFadeOpacity(const QWidget& layer);

} // namespace pierlane
