/*
 * Draws a settings page's row as a button with symbol and title, whose look follows selection,
 * hover, enabled state and contrast. look() maps those flags to the resting colours, and
 * currentLook() replaces the fill of an unselected row with the animated hover fill. Enter and
 * leave events go through setHovered(), which drives the animator; its value changes trigger
 * repaints that end in paintRow().
 */
#include "widgets/kit/SettingsNavButton.h"

#include "foundation/Animation.h"
#include "platform/SystemAppearance.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/SettingsStyle.h"
#include "widgets/kit/SymbolCatalog.h"

#include <QEnterEvent>
#include <QPainter>

#include <cmath>

namespace pierlane {

namespace {

// Multiplies the alpha the colour already has instead of replacing it: 0.5 scaled by 0.5 gives
// 0.25.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(colour.alphaF() * alpha));
    return colour;
}

QFont titleFont(QFont font, bool selected)
{
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::Medium : QFont::Normal);
    return font;
}

} // namespace

// Depends on its arguments and the style colours alone. Selection takes precedence over hover, and
// a disabled row never counts as hovered. Increased contrast changes only the selected row's
// border, from 0.1 to 0.55 of the ink's alpha.
SettingsNavButton::Look SettingsNavButton::look(bool selected, bool hovered, bool enabled, bool increasedContrast)
{
    Look look;
    const bool hovering = hovered && enabled;
    if (selected)
        look.fill = withAlpha(SettingsStyle::primary(), 0.07);
    else if (hovering)
        look.fill = SettingsStyle::hover();
    else
        look.fill = Qt::transparent;
    if (selected)
        look.border = withAlpha(SettingsStyle::primary(), increasedContrast ? 0.55 : 0.1);
    else
        look.border = Qt::transparent;
    look.titleInk = selected || hovering ? SettingsStyle::primary() : SettingsStyle::secondary();
    look.symbolInk = selected ? SettingsStyle::accent() : SettingsStyle::muted();
    look.titleWeight = selected ? QFont::Medium : QFont::Normal;
    return look;
}

SettingsNavButton::SettingsNavButton(SystemAppearance& appearance, SettingsPage page, bool selected, QWidget* parent)
    : SettingsPressButton(appearance, title(page), SettingsPressStyle{false}, parent)
    , m_appearance(appearance)
    , m_page(page)
    , m_selected(selected)
    , m_hover(new Animator(0, this))
{
    exposeSelectionToAccessibility(QStringLiteral("pierlane::SettingsNavButton"),
                                   {QAccessible::Button,
                                    [](const QWidget* widget) {
                                        return static_cast<const SettingsNavButton*>(widget)->isSelected();
                                    },
                                    true});
    setObjectName(QStringLiteral("settings.page.") + title(page));
    setAccessibleName(title(page));
    setAttribute(Qt::WA_Hover);
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Each animation step asks for a repaint; without this the hover fill would not be seen to
    // fade.
    connect(m_hover, &Animator::valueChanged, this, qOverload<>(&QWidget::update));
    // The whole rectangle is the row: the painter draws it all.
    setLabelPainter([this](QPainter& painter, const QRectF& rect) { paintRow(painter, rect); }, sizeHint());
}

SettingsNavButton::~SettingsNavButton() = default;

void SettingsNavButton::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    // The state is stored before the announcement, so assistive tools that query the row in
    // response get the new value.
    m_selected = selected;
    update();
    announceSelectionChange(this);
}

SettingsNavButton::Look SettingsNavButton::currentLook() const
{
    const bool increased = m_appearance.increaseContrast();
    Look now = look(m_selected, m_hovered, isEnabled(), increased);
    // The fill fades with the animator, 0.5 giving half the hover colour's alpha, while the title
    // ink from look() switches at once. A selected row keeps its fixed fill.
    if (!m_selected)
        now.fill = withAlpha(SettingsStyle::hover(), m_hover->value());
    // A faded-out hover colour still carries its red, green and blue; replacing it makes the
    // resting fill equal to the one look() returns.
    if (now.fill.alpha() == 0)
        now.fill = Qt::transparent;
    return now;
}

QSize SettingsNavButton::sizeHint() const
{
    // Measured in the heavier selected weight whatever the current state, so the hint does not
    // change when the row is selected.
    const QFontMetrics metrics(titleFont(font(), true));
    const int width = 2 * horizontalPadding + symbolFrameWidth + spacing
        + int(std::ceil(metrics.horizontalAdvance(title(m_page))));
    return QSize(width, rowHeight);
}

QSize SettingsNavButton::minimumSizeHint() const
{
    // Leaves room for the symbol and the padding only; the title may be elided away.
    return QSize(2 * horizontalPadding + symbolFrameWidth, rowHeight);
}

void SettingsNavButton::enterEvent(QEnterEvent* event)
{
    setHovered(true);
    SettingsPressButton::enterEvent(event);
}

void SettingsNavButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    SettingsPressButton::leaveEvent(event);
}

void SettingsNavButton::changeEvent(QEvent* event)
{
    // When the enabled state changes, the fill jumps to its end value without a fade. The stored
    // hover flag is kept, so a row enabled again while it is set gets its fill back.
    if (event->type() == QEvent::EnabledChange)
        m_hover->jumpTo(m_hovered && isEnabled() ? 1 : 0);
    SettingsPressButton::changeEvent(event);
}

void SettingsNavButton::setHovered(bool hovered)
{
    m_hovered = hovered;
    // The motion preference is read before every animation, so a change to it takes effect at the
    // next hover without a subscription.
    m_hover->setReduceMotion(m_appearance.reduceMotion());
    m_hover->animateTo(hovered && isEnabled() ? 1 : 0, EaseOut{hoverDuration});
    update();
}

void SettingsNavButton::paintRow(QPainter& p, const QRectF& rect) const
{
    const Look now = currentLook();
    // The half-pixel inset keeps the 1-wide border inside the row instead of straddling its edge.
    const QRectF row = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(now.border.alpha() > 0 ? QPen(now.border, 1) : QPen(Qt::NoPen));
    p.setBrush(now.fill);
    p.drawRoundedRect(row, cornerRadius, cornerRadius);

    const QRectF symbolFrame(rect.left() + horizontalPadding, rect.top(), symbolFrameWidth, rect.height());
    SymbolCatalog::paint(p, symbolFrame, pierlane::symbol(m_page), symbolSize, now.symbolInk);
    // The title gets what is left after both paddings, the symbol column and the gap, the same
    // parts that sizeHint() adds up.
    const QRectF titleRect(symbolFrame.right() + spacing, rect.top(),
                           rect.right() - horizontalPadding - symbolFrame.right() - spacing, rect.height());
    // The font must be set before the painter's metrics are read below, or the title would be
    // elided by the wrong widths.
    p.setFont(titleFont(font(), m_selected));
    p.setPen(now.titleInk);
    const QString text = p.fontMetrics().elidedText(title(m_page), Qt::ElideRight, int(titleRect.width()));
    p.drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace pierlane
