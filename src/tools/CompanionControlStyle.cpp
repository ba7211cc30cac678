/*
 * Measures and paints a flat button that shows an optional symbol followed by an optional text,
 * centred as one group. sizeHint() and paintEvent() each add up the content width by the same
 * rule, so a change to one has to be made in the other. The setters store their value and ask for
 * a new layout, while the enter and leave events keep the flag that decides whether the hover
 * surface is drawn.
 */
#include "tools/CompanionControlStyle.h"

#include "widgets/SymbolCatalog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pierlane {

namespace {
constexpr int symbolSpacing = 5;
}

CompanionButton::CompanionButton(const CompanionControlStyle& style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // Tab reaches the button, but a mouse click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
}

void CompanionButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void CompanionButton::setLabelPadding(double horizontal)
{
    // The padding counts only towards the size hint; painting centres the content in whatever
    // width the button is given.
    m_labelPadding = horizontal;
    updateGeometry();
}

void CompanionButton::setSymbolSize(int size)
{
    m_symbolSize = size;
    updateGeometry();
}

QSize CompanionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    int width = 0;
    if (!m_symbol.isEmpty())
        width += m_symbolSize;
    // The gap counts only between two parts: a 14-pixel symbol and a 40-pixel text give 14 + 5 +
    // 40 = 59, the text alone 40.
    if (!text().isEmpty())
        width += (width > 0 ? symbolSpacing : 0) + metrics.horizontalAdvance(text());
    // The sum is rounded up once, so paddings of 4 and 6.25 add 21 pixels, not 20.5 cut down to
    // 20.
    width += int(std::ceil(2 * (m_labelPadding + m_style.horizontalPadding)));
    int height = qMax(metrics.height(), m_symbolSize);
    if (m_style.minimumHeight)
        height = qMax(height, int(std::ceil(*m_style.minimumHeight)));
    return QSize(width, height);
}

QSize CompanionButton::minimumSizeHint() const
{
    return sizeHint();
}

bool CompanionButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void CompanionButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CompanionButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CompanionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double opacity = 1.0;
    // Disabled is tested first, so it wins over pressed.
    if (!isEnabled())
        opacity = disabledOpacity;
    else if (isDown())
        opacity = pressedOpacity;
    p.setOpacity(opacity);

    if (m_style.showsHoverSurface && m_hovered && isEnabled()) {
        QColor surface = m_style.surfaceInk;
        // Scales the ink's own alpha instead of replacing it, so a translucent ink stays
        // proportionally fainter.
        surface.setAlphaF(float(surface.alphaF() * hoverOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(surface);
        p.drawRoundedRect(QRectF(rect()), hoverRadius, hoverRadius);
    }

    // The Active group is named outright, so the ink is the same in an inactive window and when
    // disabled; the opacity alone dims it.
    const QColor ink = palette().color(QPalette::Active, QPalette::ButtonText);
    const QFontMetrics metrics(font());
    int contentWidth = 0;
    if (!m_symbol.isEmpty())
        contentWidth += m_symbolSize;
    if (!text().isEmpty())
        contentWidth += (contentWidth > 0 ? symbolSpacing : 0) + metrics.horizontalAdvance(text());
    // Turns negative when the content is wider than the button, which then overflows equally on
    // both sides.
    double x = (width() - contentWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QPixmap glyph = SymbolCatalog::pixmap(m_symbol, m_symbolSize, ink, devicePixelRatioF());
        p.drawPixmap(QPointF(x, (height() - m_symbolSize) / 2.0), glyph);
        x += m_symbolSize + symbolSpacing;
    }
    if (!text().isEmpty()) {
        p.setPen(ink);
        p.setFont(font());
        p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

} // namespace pierlane
