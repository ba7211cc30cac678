#pragma once

// Where the workbench window goes when it grows or shrinks: it keeps its top
// edge and its horizontal centre where the screen allows and never leaves
// the screen's visible frame.

#include <QRectF>
#include <QSizeF>

namespace pierlane::PDFWorkbenchLayout {

// All in screen points with y growing upwards (a frame's y is its bottom
// edge): the window's `current` frame, the wanted `size` and the `visible`
// frame of its screen.
QRectF frame(const QRectF& current, const QSizeF& size, const QRectF& visible);

} // namespace pierlane::PDFWorkbenchLayout
