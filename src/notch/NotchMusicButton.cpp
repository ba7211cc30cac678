/*
 * Draws a push button whose look eases between states, and exposes it to assistive technologies.
 * Pointer, press and environment changes end in follow(), which works out the target look and
 * sends the animators there, either eased or at once. Each animator step requests a repaint, and
 * painting reads the animators' present values. The two styles share this path but use different
 * animators: one works through scale and highlight, the other through scale, opacity and
 * brightness.
 */
#include "notch/NotchMusicButton.h"

#include "widgets/kit/CompanionControlStyle.h"
#include "widgets/kit/HitTarget.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

// A button element whose value is the tab's pending text; pressing it
// through assistive technologies clicks the button (the tab's action then
// checks that the tab is active).
class NotchMusicButtonAccessible : public QAccessibleWidget {
public:
    explicit NotchMusicButtonAccessible(NotchMusicButton* button) : QAccessibleWidget(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    // The name falls back to the visible text, which a symbol-only button lacks, so such a button
    // depends on its accessible name being set. The value has to come from the button because a
    // plain widget interface knows nothing of it.
    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        case QAccessible::Value: return button()->accessibleValue();
        case QAccessible::Description: return button()->toolTip();
        default: return QAccessibleWidget::text(kind);
        }
    }

    QStringList actionNames() const override
    {
        return button()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }

    void doAction(const QString& name) override
    {
        if (name == pressAction() && button()->isEnabled())
            button()->click();
    }

private:
    NotchMusicButton* button() const { return static_cast<NotchMusicButton*>(widget()); }
};

// Qt asks the installed factories by class name, so any other class must get null here and be left
// to the remaining factories. The widget check comes before the cast.
QAccessibleInterface* notchMusicButtonAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(NotchMusicButton::staticMetaObject.className()) && object
        && object->isWidgetType())
        return new NotchMusicButtonAccessible(static_cast<NotchMusicButton*>(object));
    return nullptr;
}

} // namespace

NotchMusicButton::NotchMusicButton(Style style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(notchMusicButtonAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);

    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    for (Animator* animator : {&m_scale, &m_highlight, &m_opacity, &m_brightness, &m_symbolFade})
        connect(animator, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, [this] { follow(Cause::press); });
    connect(this, &QAbstractButton::released, this, [this] { follow(Cause::press); });
    m_wasInteractive = interactive();
    follow(Cause::other);
}

// The fade needs an old symbol with a different name; a change of size or offset alone takes
// effect at once. Resetting the progress to 0 first makes the new symbol start invisible even when
// an earlier fade had finished at 1.
void NotchMusicButton::setSymbol(const QString& symbol, double size, double offset, bool crossFade)
{
    if (symbol == m_symbol && size == m_symbolSize && offset == m_symbolOffset)
        return;
    if (crossFade && !m_symbol.isEmpty() && symbol != m_symbol) {
        m_previousSymbol = m_symbol;
        m_previousOffset = m_symbolOffset;
        m_symbolFade.jumpTo(0);
        m_symbolFade.animateTo(1, EaseOut{NotchMusicButtonFeedback::symbolFadeDuration});
    } else {
        m_symbolFade.jumpTo(1);
    }
    m_symbol = symbol;
    m_symbolSize = size;
    m_symbolOffset = offset;
    updateGeometry();
    update();
}

void NotchMusicButton::setLabelFont(const QFont& font)
{
    m_font = font;
    updateGeometry();
    update();
}

void NotchMusicButton::setInk(const QColor& ink)
{
    m_ink = ink;
    update();
}

void NotchMusicButton::setFrame(QSize size)
{
    m_frame = size;
    setFixedSize(size);
}

void NotchMusicButton::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    follow(Cause::other);
}

void NotchMusicButton::setReduceMotion(bool reduceMotion)
{
    if (reduceMotion == m_reduceMotion)
        return;
    m_reduceMotion = reduceMotion;
    follow(Cause::other);
}

void NotchMusicButton::setIncreasedContrast(bool increasedContrast)
{
    if (increasedContrast == m_increasedContrast)
        return;
    m_increasedContrast = increasedContrast;
    follow(Cause::other);
}

void NotchMusicButton::setAccessibleValue(const QString& value)
{
    if (value == m_accessibleValue)
        return;
    m_accessibleValue = value;
    QAccessibleValueChangeEvent event(this, value);
    QAccessible::updateAccessibility(&event);
}

NotchMusicButtonFeedback NotchMusicButton::feedback() const
{
    return NotchMusicButtonStyle::makeBody(isDown(), m_live, isEnabled(), m_reduceMotion, m_hovered);
}

double NotchMusicButton::targetOpacity() const
{
    if (m_style == Style::music)
        return 1.0;
    return NotchPressStyle::opacity(interactive(), isDown(), m_increasedContrast);
}

std::optional<double> NotchMusicButton::currentBorderOpacity() const
{
    if (m_style == Style::music)
        return std::nullopt;
    return NotchPressStyle::borderOpacity(interactive(), m_hovered, m_increasedContrast);
}

void NotchMusicButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    follow(Cause::hover);
}

// The cause selects how the look moves, not where to; the target comes from the present flags, so
// these must be updated before the call. In the music style, pressing a hovered button takes the
// scale from 1.04 to 0.96 over 0.1 s, and releasing it with the pointer still there leads back to
// 1.04.
void NotchMusicButton::follow(Cause cause)
{
    // Losing interactivity forgets the pointer: the highlight comes back only
    // when the pointer enters again.
    const bool nowInteractive = interactive();
    if (m_wasInteractive && !nowInteractive)
        m_hovered = false;
    m_wasInteractive = nowInteractive;

    const NotchMusicButtonFeedback target = feedback();
    std::optional<EaseOut> curve;
    if (cause == Cause::hover)
        curve = target.hoverAnimation();
    else if (cause == Cause::press)
        curve = target.pressAnimation();
    // Anything else (the host's or the enabled state) takes effect at once,
    // and so does every change of a button without feedback.
    auto move = [&curve](Animator& animator, double value) {
        if (curve)
            animator.animateTo(value, *curve);
        else
            animator.jumpTo(value);
    };
    // Painting applies the animators whatever the style, so each branch holds the foreign one
    // neutral: opacity 1 here, highlight 0 below. Brightness needs no such line, since this style
    // never moves it from 0.
    if (m_style == Style::music) {
        move(m_scale, target.scale());
        move(m_highlight, target.highlightOpacity());
        m_opacity.jumpTo(1.0);
    } else {
        m_highlight.jumpTo(0.0);
        // Without interactivity, or under Reduce Motion, all three values jump. When eased, they
        // share the duration of the cause, even those whose target it leaves unchanged.
        const bool eased = cause != Cause::other && nowInteractive && !m_reduceMotion;
        const double scale = nowInteractive && isDown() && !m_reduceMotion ? CompanionControlStyle::pressedScale : 1.0;
        const double brightness =
            CompanionControlStyle::brightness(nowInteractive && m_hovered ? 1 : 0, m_increasedContrast);
        if (eased) {
            const EaseOut ease{cause == Cause::hover ? NotchPressStyle::hoverDuration : NotchPressStyle::pressDuration};
            m_opacity.animateTo(targetOpacity(), ease);
            m_scale.animateTo(scale, ease);
            m_brightness.animateTo(brightness, ease);
        } else {
            m_opacity.jumpTo(targetOpacity());
            m_scale.jumpTo(scale);
            m_brightness.jumpTo(brightness);
        }
    }
    update();
}

bool NotchMusicButton::event(QEvent* event)
{
    // Qt may report one entry through both kinds of event; setHovered() ignores the repeat. The
    // event still goes on to the base class, which handles presses and clicks.
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter: setHovered(true); break;
    case QEvent::Leave:
    case QEvent::HoverLeave: setHovered(false); break;
    default: break;
    }
    return QAbstractButton::event(event);
}

// The base class goes first because it drops a held press when the button is disabled, and
// follow() must see that.
void NotchMusicButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        follow(Cause::other);
}

// Hover does not outlast hiding: shown again, the button is plain until the pointer enters. The
// look jumps, as an ease would go unseen.
void NotchMusicButton::hideEvent(QHideEvent* event)
{
    QAbstractButton::hideEvent(event);
    m_hovered = false;
    follow(Cause::other);
}

QSize NotchMusicButton::sizeHint() const
{
    if (m_frame)
        return *m_frame;
    // A button sized by its label is still tall enough to hit: the label is
    // centred in the extra height.
    const QSize label = SymbolCatalog::labelSize(m_font, m_symbol, int(std::lround(m_symbolSize)), text());
    // The shift counts in either direction and is rounded up: an offset of -1.5 adds 2 to the
    // width.
    return QSize(label.width() + int(std::ceil(std::abs(m_symbolOffset))), HitTarget::height(label.height()));
}

QSize NotchMusicButton::minimumSizeHint() const
{
    // Zero width lets a layout squeeze the button below its label, whose title paintEvent() then
    // cuts; the height is kept.
    return m_frame ? *m_frame : QSize(0, sizeHint().height());
}

void NotchMusicButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const double scale = m_scale.value();
    // Moving the origin to the centre and back makes the button scale about its middle while the
    // code below keeps using unscaled bounds.
    p.translate(bounds.center());
    p.scale(scale, scale);
    p.translate(-bounds.center());

    const double highlight = m_highlight.value();
    if (highlight > 0) {
        QColor fill(255, 255, 255);
        fill.setAlphaF(float(highlight));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bounds, NotchMusicButtonFeedback::cornerRadius, NotchMusicButtonFeedback::cornerRadius);
    }

    p.setOpacity(m_opacity.value());
    if (m_style == Style::press)
        NotchPressStyle::paintSurface(p, bounds,
                                      NotchPressStyle::surfaceOpacity(interactive(), m_hovered, m_increasedContrast));
    // The hover's brightness is added to each channel of the ink, as it is
    // to the companion controls' labels.
    const QColor ink = WidgetStyle::brightened(m_ink, m_brightness.value());
    if (text().isEmpty()) {
        const double fade = m_symbolFade.value();
        // setOpacity() replaces the painter's opacity, so the fade is multiplied into the saved
        // one. At opacity 0.8 and fade 0.25 the old symbol is drawn at 0.6 and the new one at 0.2.
        const double opacity = p.opacity();
        if (fade < 1 && !m_previousSymbol.isEmpty()) {
            p.setOpacity(opacity * (1 - fade));
            SymbolCatalog::paint(p, bounds.translated(m_previousOffset, 0), m_previousSymbol, m_symbolSize, ink);
        }
        p.setOpacity(opacity * fade);
        SymbolCatalog::paint(p, bounds.translated(m_symbolOffset, 0), m_symbol, m_symbolSize, ink);
        p.setOpacity(opacity);
    } else {
        // A title that does not fit is cut with an ellipsis; the width is
        // measured the way the label's natural size is.
        const QFontMetrics metrics(m_font);
        const int symbolWidth =
            m_symbol.isEmpty() ? 0 : int(std::lround(m_symbolSize)) + SymbolCatalog::labelSpacing;
        // The button may be narrower than its symbol, since its minimum width is 0; the text then
        // gets 0, not a negative width.
        const int available = std::max(0, width() - symbolWidth);
        const QString shown = metrics.horizontalAdvance(text()) <= available
                                  ? text()
                                  : metrics.elidedText(text(), Qt::ElideRight, available);
        SymbolCatalog::paintLabel(p, bounds, m_font, m_symbol, int(std::lround(m_symbolSize)), shown, ink);
    }
    // The contrast border lies over the label.
    NotchPressStyle::paintBorder(p, bounds, currentBorderOpacity());
}

} // namespace pierlane
