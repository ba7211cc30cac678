#pragma once

// The developer harness's notch state: a notch presentation put open or at
// rest with every width and height the notch views read, resolved for one
// fixed synthetic screen with a camera housing, never for a real one, so the
// notch looks the same on every machine and with no screen at all.

#include <QRectF>

namespace pierlane {

class NotchPresentation;

namespace NativeToolsPreview {

// The synthetic screen: 1512 by 982 points at the origin, a camera housing
// 200 points wide and 32 high, drawn at a pixel ratio of 2.
inline constexpr QRectF syntheticScreen{0, 0, 1512, 982};
inline constexpr double syntheticSafeTop = 32;
inline constexpr double syntheticCutoutWidth = 200;
inline constexpr double syntheticScale = 2;

// Sets, in this order, `expanded`, `contentVisible` (both `expanded`),
// `size` (the frame for `expanded`), `contentWidth` and `headerHeight` (the
// open frame's), `compactHeaderHeight`, `compactWidth` and `idleWidth` (the
// resting frame's), `playbackWidth` (the resting frame with side activity)
// and `cutoutWidth`. Nothing else of the presentation changes. Main thread.
void configure(NotchPresentation& presentation, bool expanded);

} // namespace NativeToolsPreview

} // namespace pierlane
