#include "tools/pdf/PDFWorkbenchLayout.h"

#include <algorithm>

namespace pierlane::PDFWorkbenchLayout {

QRectF frame(const QRectF& current, const QSizeF& size, const QRectF& visible)
{
    const double width = std::min(visible.width(), size.width());
    const double height = std::min(visible.height(), size.height());
    // Raised to the lower bound first, then lowered to the upper one, so a
    // window wider than the room left starts at the visible frame's edge.
    const double left = visible.x();
    const double right = visible.x() + visible.width();
    const double bottom = visible.y();
    const double top = visible.y() + visible.height();
    double x = current.x() + current.width() / 2 - width / 2;
    x = std::min(std::max(x, left), right - width);
    double y = current.y() + current.height() - height;
    y = std::min(std::max(y, bottom), top - height);
    return QRectF(x, y, width, height);
}

} // namespace pierlane::PDFWorkbenchLayout
