#include "dock/view/ProfileStripMaterial.h"

#include <QPainter>
#include <QPainterPath>

namespace pierlane::ProfileStripMaterial {

QColor fill()
{
    return QColor(30, 30, 33, 224);
}

void paint(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(rect, cornerRadius, cornerRadius);
    painter.restore();
}

} // namespace pierlane::ProfileStripMaterial
