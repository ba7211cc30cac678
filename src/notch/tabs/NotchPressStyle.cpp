#include "notch/tabs/NotchPressStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace pierlane {

CompanionControlStyle NotchPressStyle::style()
{
    return CompanionControlStyle{true, Qt::white, 0, std::nullopt};
}

CompanionButton* NotchPressStyle::makeButton(SystemAppearance& appearance, QWidget* parent)
{
    return new CompanionButton(appearance, style(), parent);
}

void NotchPressStyle::paintSurface(QPainter& painter, const QRectF& bounds, double opacity)
{
    if (opacity <= 0)
        return;
    QColor fill = content();
    fill.setAlphaF(float(opacity));
    QPainterPath path;
    path.addRoundedRect(bounds, CompanionControlStyle::cornerRadius, CompanionControlStyle::cornerRadius);
    painter.fillPath(path, fill);
}

} // namespace pierlane
