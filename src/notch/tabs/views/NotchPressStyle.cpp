/*
 * Paints the notch's hover surface and contrast border, and eases the hover and press of controls
 * that draw themselves. A control reports its pointer state to follow(), which sends two animators
 * towards 0 or 1; each step asks for a repaint, during which the control reads the opacities,
 * scale and brightness computed from the animators' present values. The remembered pointer state
 * lets a change of settings run follow() again without a new event.
 */
#include "notch/tabs/views/NotchPressStyle.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

#include <algorithm>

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
    // fillPath uses neither the painter's pen nor its brush, so there is no state to put back
    // here, unlike in the border.
    painter.fillPath(path, fill);
}

void NotchPressStyle::paintBorder(QPainter& painter, const QRectF& bounds, std::optional<double> opacity)
{
    if (!opacity)
        return;
    QColor ink = content();
    ink.setAlphaF(float(*opacity));
    // Stroked inside the edge: the line's centre lies half a width in.
    const double half = CompanionControlStyle::borderWidth / 2;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, CompanionControlStyle::borderWidth));
    // The radius shrinks by the same half width as the rectangle, so the line's outer edge follows
    // the surface's corner exactly.
    painter.drawRoundedRect(bounds.adjusted(half, half, -half, -half), CompanionControlStyle::cornerRadius - half,
                            CompanionControlStyle::cornerRadius - half);
    painter.restore();
}

// The control is the parent, so the feedback and its animators go when the control does, and the
// reference to it holds for as long as they live.
NotchPressFeedback::NotchPressFeedback(QWidget& control)
    : QObject(&control)
    , m_control(control)
    , m_hover(new Animator(0, this))
    , m_press(new Animator(0, this))
{
    for (Animator* animator : {m_hover, m_press})
        connect(animator, &Animator::valueChanged, &m_control, qOverload<>(&QWidget::update));
}

void NotchPressFeedback::setAppearance(SystemAppearance* appearance)
{
    if (appearance == m_appearance)
        return;
    // Without this the former appearance would go on driving the control. Before the first
    // appearance there is no connection, and disconnecting does nothing.
    disconnect(m_settings);
    m_appearance = appearance;
    if (m_appearance)
        m_settings = connect(m_appearance, &SystemAppearance::settingsChanged, this,
                             [this] { follow(m_hovered, m_pressed); });
    follow(m_hovered, m_pressed);
}

// The two values are stored even while an appearance is set, but count only once it is none.
void NotchPressFeedback::setSettings(bool reduceMotion, bool increasedContrast)
{
    m_reduceMotion = reduceMotion;
    m_increasedContrast = increasedContrast;
    follow(m_hovered, m_pressed);
}

// Nothing here watches the enabled flag, so the control has to call this again when it is enabled
// or disabled.
void NotchPressFeedback::follow(bool hovered, bool pressed)
{
    m_hovered = hovered;
    m_pressed = pressed;
    const bool reduceMotion = this->reduceMotion();
    // Set before the animators are sent off, so that the move below already obeys the present
    // setting.
    m_hover->setReduceMotion(reduceMotion);
    m_press->setReduceMotion(reduceMotion);
    // A disabled control shows its disabled look at once.
    if (!m_control.isEnabled()) {
        m_hover->jumpTo(0);
        m_press->jumpTo(0);
        m_control.update();
        return;
    }
    m_hover->animateTo(hovered ? 1 : 0, EaseOut{NotchPressStyle::hoverDuration});
    m_press->animateTo(pressed ? 1 : 0, EaseOut{NotchPressStyle::pressDuration});
    // Needed even when neither animator has a way to go: a change of contrast alters the look at
    // an unchanged hover and press.
    m_control.update();
}

void NotchPressFeedback::reset()
{
    // Forgetting the pointer state keeps a later change of settings from bringing the old hover
    // back.
    m_hovered = false;
    m_pressed = false;
    m_hover->jumpTo(0);
    m_press->jumpTo(0);
    m_control.update();
}

double NotchPressFeedback::hover() const
{
    return std::clamp(m_hover->value(), 0.0, 1.0);
}

double NotchPressFeedback::press() const
{
    return std::clamp(m_press->value(), 0.0, 1.0);
}

bool NotchPressFeedback::increasedContrast() const
{
    return m_appearance ? m_appearance->increaseContrast() : m_increasedContrast;
}

bool NotchPressFeedback::reduceMotion() const
{
    return m_appearance ? m_appearance->reduceMotion() : m_reduceMotion;
}

double NotchPressFeedback::surfaceOpacity() const
{
    return CompanionControlStyle::surfaceOpacity(hover(), increasedContrast());
}

std::optional<double> NotchPressFeedback::borderOpacity() const
{
    return CompanionControlStyle::borderOpacity(hover(), increasedContrast());
}

double NotchPressFeedback::opacity() const
{
    const bool contrast = increasedContrast();
    if (!m_control.isEnabled())
        return CompanionControlStyle::opacity(false, false, contrast);
    const double resting = CompanionControlStyle::opacity(true, false, contrast);
    const double pressed = CompanionControlStyle::opacity(true, true, contrast);
    // Blends between the two end looks by the press: from 1 at rest to 0.88 pressed, a half-way
    // press gives 0.94. Where both ends are equal, the press leaves no trace.
    return resting + (pressed - resting) * press();
}

double NotchPressFeedback::scale() const
{
    if (!m_control.isEnabled() || reduceMotion())
        return 1;
    // At press 0 this is exactly 1, which applyScale relies on to skip its work. If pressedScale
    // were 0.9, a press of 0.5 would give 0.95.
    return 1 - (1 - CompanionControlStyle::pressedScale) * press();
}

double NotchPressFeedback::brightness() const
{
    return CompanionControlStyle::brightness(hover(), increasedContrast());
}

void NotchPressFeedback::applyScale(QPainter& painter, const QRectF& bounds) const
{
    const double factor = scale();
    if (factor == 1)
        return;
    const QPointF centre = bounds.center();
    // Moves the origin to the centre, scales, and moves it back, so the centre stays put. The
    // painter keeps this transform; a caller that draws more afterwards saves and restores it.
    painter.translate(centre);
    painter.scale(factor, factor);
    painter.translate(-centre);
}

bool NotchPressFeedback::isMoving() const
{
    return m_hover->isRunning() || m_press->isRunning();
}

} // namespace pierlane
