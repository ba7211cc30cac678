#include "widgets/kit/NotchEntranceEffect.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

NotchEntranceEffect::NotchEntranceEffect(QObject* parent)
    : QGraphicsEffect(parent)
{
    settle();
}

void NotchEntranceEffect::setOpacity(double opacity)
{
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    settle();
    update();
}

void NotchEntranceEffect::setScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        scale = 1;
    if (scale == m_scale)
        return;
    m_scale = scale;
    settle();
    update();
}

void NotchEntranceEffect::settle()
{
    // Fully in, the part is drawn as it is without the effect, so the effect
    // steps aside: a part drawn straight through an effect cannot hold
    // widgets with effects of their own (their painters find the device
    // taken and draw nothing).
    setEnabled(m_opacity < 1 || m_scale != 1);
}

void NotchEntranceEffect::setReveal(double opacity, double scale)
{
    setOpacity(opacity);
    setScale(scale);
}

void NotchEntranceEffect::draw(QPainter* painter)
{
    if (m_opacity <= 0)
        return;
    if (m_opacity >= 1 && m_scale == 1) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (pixmap.isNull())
        return;
    const QRectF bounds = boundingRect();
    const QPointF anchor(bounds.center().x(), bounds.top());
    painter->save();
    painter->setOpacity(painter->opacity() * m_opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(anchor);
    painter->scale(m_scale, m_scale);
    painter->translate(-anchor);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace pierlane
