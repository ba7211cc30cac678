/*
 * Draws a button whose opacity and scale follow its enabled and pressed state. The style struct
 * turns a state into target values, two animators move towards them, and every step they take
 * repaints the button. Pressing and releasing ease through follow(), while a change of the enabled
 * state jumps straight to the target.
 */
#include "widgets/kit/SettingsPressStyle.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QEvent>
#include <QKeySequence>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pierlane {

// Disabled wins over pressed: a disabled button that is held down gets 0.45, not 0.45 times 0.76.
double SettingsPressStyle::opacity(bool enabled, bool pressed) const
{
    if (!enabled)
        return disabledOpacity;
    return pressed ? pressedOpacity : 1.0;
}

double SettingsPressStyle::scale(bool enabled, bool pressed, bool reduceMotion) const
{
    // All four conditions must hold for 0.98; under Reduce Motion a press therefore shows by
    // dimming alone.
    return pressed && enabled && scalesOnPress && !reduceMotion ? pressedScale : 1.0;
}

SettingsPressButton::SettingsPressButton(SystemAppearance& appearance, const QString& text, SettingsPressStyle style,
                                         QWidget* parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
    , m_style(style)
    , m_scale(new Animator(1, this))
    , m_opacity(new Animator(1, this))
{
    // QAbstractButton::setText installs a shortcut for a "&" in the text, so the shortcut can only
    // be cleared after it.
    setText(text);
    // The label is drawn as written: its "&" marks no keyboard shortcut.
    setShortcut(QKeySequence());
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    for (Animator* animator : {m_scale, m_opacity})
        QObject::connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    QObject::connect(this, &QAbstractButton::pressed, this, &SettingsPressButton::follow);
    QObject::connect(this, &QAbstractButton::released, this, &SettingsPressButton::follow);
    // The animators start at 1, the resting value of an enabled button.
    follow();
}

SettingsPressButton::~SettingsPressButton() = default;

void SettingsPressButton::setSymbol(const QString& symbol, int size)
{
    m_symbol = symbol;
    m_symbolSize = size;
    updateGeometry();
    update();
}

void SettingsPressButton::setPadding(double horizontal, double vertical)
{
    m_paddingX = horizontal;
    m_paddingY = vertical;
    updateGeometry();
    update();
}

void SettingsPressButton::setCapsule(const QColor& fill)
{
    m_capsule = fill;
    update();
}

// The size leaves out the padding, which sizeHint() adds, but the painter is handed the button's
// whole rectangle. An empty painter brings back the symbol and title.
void SettingsPressButton::setLabelPainter(LabelPainter painter, QSize labelSize)
{
    m_labelPainter = std::move(painter);
    m_labelSize = labelSize;
    updateGeometry();
    update();
}

double SettingsPressButton::currentOpacity() const
{
    return m_opacity->value();
}

double SettingsPressButton::currentScale() const
{
    return m_scale->value();
}

// Reads the state from the button itself, so the pressed and released signals can share it. Reduce
// Motion is read anew on each call.
void SettingsPressButton::follow()
{
    const bool reduceMotion = m_appearance.reduceMotion();
    const bool pressed = isDown();
    for (Animator* animator : {m_scale, m_opacity})
        animator->setReduceMotion(reduceMotion);
    const EaseOut curve{SettingsPressStyle::pressDuration};
    m_scale->animateTo(m_style.scale(isEnabled(), pressed, reduceMotion), curve);
    m_opacity->animateTo(m_style.opacity(isEnabled(), pressed), curve);
}

void SettingsPressButton::changeEvent(QEvent* event)
{
    // Only the pressed state animates; enabling or disabling shows at once.
    if (event->type() == QEvent::EnabledChange) {
        const bool reduceMotion = m_appearance.reduceMotion();
        // For a disabled button neither target depends on isDown(), so letting go of it later
        // changes nothing.
        m_scale->jumpTo(m_style.scale(isEnabled(), isDown(), reduceMotion));
        m_opacity->jumpTo(m_style.opacity(isEnabled(), isDown()));
    }
    QAbstractButton::changeEvent(event);
}

QSize SettingsPressButton::sizeHint() const
{
    const QSize label = m_labelPainter ? m_labelSize : SymbolCatalog::labelSize(font(), m_symbol, m_symbolSize, text());
    // Both sides are added before rounding up: a padding of 4.3 gives 8.6 and so 9, where rounding
    // each side would give 10.
    return QSize(label.width() + int(std::ceil(2 * m_paddingX)), label.height() + int(std::ceil(2 * m_paddingY)));
}

QSize SettingsPressButton::minimumSizeHint() const
{
    return sizeHint();
}

void SettingsPressButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_opacity->value());
    const QRectF bounds(rect());
    const double scale = m_scale->value();
    // Moving the origin to the centre and back makes the button shrink evenly. At 0.98 a 100 by 40
    // button has its left edge at 1 and its top at 0.4.
    p.translate(bounds.center());
    p.scale(scale, scale);
    p.translate(-bounds.center());

    if (m_capsule.alpha() > 0) {
        const double radius = bounds.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(m_capsule);
        p.drawRoundedRect(bounds, radius, radius);
    }
    if (m_labelPainter) {
        m_labelPainter(p, bounds);
        return;
    }
    // The Active colour is used in every state, so a disabled button is faded by the opacity alone
    // and not by a disabled palette colour as well.
    SymbolCatalog::paintLabel(p, bounds, font(), m_symbol, m_symbolSize, text(),
                              palette().color(QPalette::Active, QPalette::ButtonText));
}

} // namespace pierlane
