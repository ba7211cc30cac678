/*
 * Eases a button's hover and press into two animated numbers and paints the button from them.
 * Pointer, press, enabled and settings changes go through follow(), which sets both animators'
 * targets; a changed value then schedules a repaint. paintEvent() sets opacity and scale first,
 * then draws background, label and overlay in that order, leaving to the subclass what is
 * particular to its style. A label painter replaces symbol and title for both measuring and
 * drawing.
 */
#include "widgets/kit/HoverPressButton.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QEnterEvent>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace pierlane {

HoverPressButton::HoverPressButton(SystemAppearance& appearance, Feedback feedback, QWidget* parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
    , m_feedback(feedback)
    , m_hover(new Animator(0, this))
    , m_press(new Animator(0, this))
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    for (Animator* animator : {m_hover, m_press})
        connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, &HoverPressButton::follow);
    connect(this, &QAbstractButton::released, this, &HoverPressButton::follow);
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, [this] {
        follow();
        // A settings change can alter the look while neither animated value moves, so the repaint
        // is asked for here.
        update();
    });
    follow();
}

HoverPressButton::~HoverPressButton() = default;

double HoverPressButton::currentHover() const
{
    return std::clamp(m_hover->value(), 0.0, 1.0);
}

double HoverPressButton::currentPress() const
{
    return std::clamp(m_press->value(), 0.0, 1.0);
}

double HoverPressButton::currentScale() const
{
    if (m_appearance.reduceMotion() || !isEnabled())
        return 1;
    // With pressedScale 0.985 and a press of 0.5 this is 1 - 0.015 * 0.5 = 0.9925.
    return 1 - (1 - m_feedback.pressedScale) * currentPress();
}

void HoverPressButton::setSymbol(const QString& symbol, int size)
{
    m_symbol = symbol;
    m_symbolSize = size;
    updateGeometry();
    update();
}

void HoverPressButton::setLabelPainter(LabelPainter painter, QSize labelSize)
{
    m_labelPainter = std::move(painter);
    m_labelSize = labelSize;
    updateGeometry();
    update();
}

void HoverPressButton::follow()
{
    const bool reduceMotion = m_appearance.reduceMotion();
    const bool enabled = isEnabled();
    m_hover->setReduceMotion(reduceMotion);
    m_press->setReduceMotion(reduceMotion);
    // A disabled button shows its disabled look at once: nothing eases out of
    // a hover or a press it can no longer have.
    if (!enabled) {
        m_hover->jumpTo(0);
        m_press->jumpTo(0);
        return;
    }
    // m_hovered is tracked while disabled too, so enabling the button under a resting pointer
    // eases the hover in.
    m_hover->animateTo(m_hovered ? 1 : 0, EaseOut{m_feedback.hoverDuration});
    m_press->animateTo(isDown() ? 1 : 0, EaseOut{m_feedback.pressDuration});
}

void HoverPressButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        follow();
    QAbstractButton::changeEvent(event);
}

void HoverPressButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    follow();
    QAbstractButton::enterEvent(event);
}

void HoverPressButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    follow();
    QAbstractButton::leaveEvent(event);
}

void HoverPressButton::hideEvent(QHideEvent* event)
{
    // A button that comes back does not start in the hover state.
    m_hovered = false;
    m_hover->jumpTo(0);
    QAbstractButton::hideEvent(event);
}

bool HoverPressButton::hitButton(const QPoint& position) const
{
    // Tests the full, unscaled rectangle: the clickable shape does not shrink with the drawn
    // press, so a press at the edge stays inside.
    return shape(QRectF(rect())).contains(QPointF(position));
}

QColor HoverPressButton::labelInk() const
{
    // The Active group is used even in an inactive window, so losing the window's focus does not
    // change the ink.
    return palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

QSize HoverPressButton::labelSize() const
{
    if (m_labelPainter)
        return m_labelSize;
    return SymbolCatalog::labelSize(font(), m_symbol, m_symbolSize, text());
}

QSize HoverPressButton::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // A 40 by 16 label with margins of 8 at the sides and 4 above and below gives 56 by 24.
    return labelSize().grownBy(margins);
}

void HoverPressButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(opacity(), 0.0, 1.0));
    const QRectF bounds(rect());
    const double scale = currentScale();
    if (scale != 1) {
        const QPointF centre = bounds.center();
        // Moving the origin to the centre and back keeps the centre still: at 0.985, a button 100
        // wide draws in by 0.75 at each side.
        p.translate(centre);
        p.scale(scale, scale);
        p.translate(-centre);
    }
    paintBackground(p, bounds);
    const QRectF content = bounds.marginsRemoved(QMarginsF(contentsMargins()));
    if (m_labelPainter)
        m_labelPainter(p, content, labelInk());
    else
        SymbolCatalog::paintLabel(p, content, font(), m_symbol, m_symbolSize, text(), labelInk());
    paintOverlay(p, bounds);
}

} // namespace pierlane
