/*
 * Draws a button through a graphics effect whose look, a scale and an opacity, moves between rest
 * and pressed. The button's pressed and released signals set the state, look() turns it into a
 * target and moveTo() either jumps there or starts the animation. Each animation step mixes m_from
 * and m_target into m_current, which is all that draw() reads.
 */
#include "agents/views/AgentActivityPressStyle.h"

#include <QAbstractButton>
#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

namespace pierlane {

AgentActivityPressStyle::Look AgentActivityPressStyle::look(bool pressed, bool reduceMotion)
{
    if (!pressed)
        return {};
    // The fade stays with reduce motion on; only the shrink goes.
    return {reduceMotion ? 1.0 : pressedScale, pressedOpacity};
}

// A widget holds one graphics effect, so this replaces and deletes one set earlier. The style is
// the context of both connections, which end with it.
AgentActivityPressStyle* AgentActivityPressStyle::apply(QAbstractButton* button, bool reduceMotion)
{
    auto* style = new AgentActivityPressStyle(reduceMotion, button);
    button->setGraphicsEffect(style);
    connect(button, &QAbstractButton::pressed, style, [style] { style->setPressed(true); });
    connect(button, &QAbstractButton::released, style, [style] { style->setPressed(false); });
    return style;
}

AgentActivityPressStyle::AgentActivityPressStyle(bool reduceMotion, QObject* parent)
    : QGraphicsEffect(parent)
    , m_reduceMotion(reduceMotion)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(durationMs);
    // The ease-out curve of the system's animations.
    QEasingCurve easeOut(QEasingCurve::BezierSpline);
    easeOut.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    m_animation->setEasingCurve(easeOut);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    // The animation runs from 0 to 1 for every move, and the look is mixed here. Halfway from rest
    // to pressed, t = 0.5 gives scale 0.99 and opacity 0.9.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_current = {m_from.scale + (m_target.scale - m_from.scale) * t,
                     m_from.opacity + (m_target.opacity - m_from.opacity) * t};
        update();
    });
}

void AgentActivityPressStyle::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    // The flag is stored first because moveTo() reads it: switched on during a press, the button
    // regains full size at once; switched off, it shrinks over the animation.
    moveTo(look(m_pressed, m_reduceMotion));
}

void AgentActivityPressStyle::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    moveTo(look(m_pressed, m_reduceMotion));
}

bool AgentActivityPressStyle::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void AgentActivityPressStyle::moveTo(const Look& target)
{
    m_animation->stop();
    m_target = target;
    if (m_reduceMotion || m_current == target) {
        m_current = target;
        update();
        return;
    }
    // Starting from the look drawn now avoids a jump when a press is released early: let go at
    // scale 0.99, the button grows from 0.99, not from 0.98.
    m_from = m_current;
    m_animation->start();
}

void AgentActivityPressStyle::draw(QPainter* painter)
{
    // At rest the source is painted directly, without going through a pixmap.
    if (m_current == Look{}) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF bounds = sourceBoundingRect(Qt::LogicalCoordinates);
    painter->save();
    painter->setOpacity(painter->opacity() * m_current.opacity);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin and back scales about the centre: at 0.98, a button 100 wide
    // spans 1 to 99.
    painter->translate(bounds.center());
    painter->scale(m_current.scale, m_current.scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace pierlane
