/*
 * Draws a symbol button by hand from two flags, selected and hovered, and reports the selected one
 * to accessibility. A click runs the action but leaves the selected flag alone: the owner calls
 * setSelected() when the selection really changes. Colours are worked out from the flags and the
 * appearance at each paint, so every change needs no more than a repaint.
 */
#include "recorder/editor/kit/RecorderIconButton.h"

#include "platform/SystemAppearance.h"
#include "recorder/editor/kit/RecorderStyle.h"
#include "widgets/kit/AccessibleSelection.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>

namespace pierlane {

RecorderIconButton::RecorderIconButton(SystemAppearance& appearance, const QString& title, const QString& symbol,
                                       bool selected, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent)
    , m_appearance(appearance)
    , m_title(title)
    , m_symbol(symbol)
    , m_selected(selected)
{
    // Screen readers hear a pressable button that says whether it is
    // selected.
    exposeSelectionToAccessibility(
        QString::fromLatin1(staticMetaObject.className()),
        {QAccessible::Button,
         [](const QWidget* widget) { return static_cast<const RecorderIconButton*>(widget)->selected(); }, true});
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // Tab reaches the button, but a click doesn't take the keyboard focus from the widget that has
    // it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(title);
    setAccessibleName(title);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    // Nothing caches a colour, so a repaint is enough to pick up a new appearance.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
}

void RecorderIconButton::setSymbol(const QString& symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    update();
}

void RecorderIconButton::setSelected(bool selected)
{
    // Setting the same state again neither repaints nor announces, so owners may call this freely.
    if (m_selected == selected)
        return;
    // Stored before the announcement, because the accessibility callback reads selected().
    m_selected = selected;
    update();
    announceSelectionChange(this);
}

QColor RecorderIconButton::background() const
{
    // Selected wins over hovered.
    if (m_selected)
        return WidgetStyle::withOpacity(RecorderStyle::selection(), 0.12);
    if (m_hovered)
        return WidgetStyle::withOpacity(WidgetStyle::primary(m_appearance.dark()), 0.05);
    // Alpha 0 tells paintEvent() to skip the background.
    return QColor(Qt::transparent);
}

QColor RecorderIconButton::symbolColor() const
{
    // Hovering changes only the background; the symbol's colour depends on the selection alone.
    return m_selected ? RecorderStyle::selection() : WidgetStyle::secondary(m_appearance.dark());
}

void RecorderIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void RecorderIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void RecorderIconButton::hideEvent(QHideEvent* event)
{
    // A button hidden under the pointer must not come back looking hovered, so this doesn't count
    // on a leave event. No update() is needed, as showing the button paints it again.
    m_hovered = false;
    QAbstractButton::hideEvent(event);
}

void RecorderIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QColor fill = background();
    if (fill.alpha() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    }
    SymbolCatalog::paint(p, bounds, m_symbol, symbolSize, symbolColor());
}

} // namespace pierlane
