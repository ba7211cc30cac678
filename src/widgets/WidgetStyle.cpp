#include "widgets/WidgetStyle.h"

namespace pierlane::WidgetStyle {

QColor green()
{
    return QColor::fromRgbF(0.64f, 0.89f, 0.79f);
}

} // namespace pierlane::WidgetStyle
