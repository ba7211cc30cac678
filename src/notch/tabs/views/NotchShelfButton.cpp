/*
 * Draws a small button by hand in three layers: an optional rounded backing, the notch's hover
 * surface, then symbol and text centred as one group. Setters store the look and ask for a
 * repaint. sizeHint measures the group and paintEvent centres it by that same measure, so both
 * must use the same spacing and padding.
 */
#include "notch/tabs/views/NotchShelfButton.h"

#include "notch/tabs/NotchPressStyle.h"
#include "widgets/kit/PierLaneIcon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pierlane {

namespace {

constexpr double symbolTextSpacing = 5;

} // namespace

NotchShelfButton::NotchShelfButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_font(font())
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void NotchShelfButton::setSymbol(const QString& symbol, double size)
{
    m_symbol = symbol;
    m_symbolSize = size;
    updateGeometry();
    update();
}

// Only a repaint is needed, since the backing fills whatever size the button has and adds nothing
// to sizeHint.
void NotchShelfButton::setBacking(std::optional<QColor> fill, double radius)
{
    m_backing = fill;
    m_radius = radius;
    update();
}

double NotchShelfButton::contentOpacity() const
{
    return NotchPressStyle::opacity(isEnabled(), isDown());
}

// The gap counts only when symbol and text are both present. With padding 6, a 12 px symbol and
// text 30.4 px wide, the sum is 12 + 12 + 30.4 + 5 = 59.4, rounded up to 60 so the text isn't cut.
QSize NotchShelfButton::sizeHint() const
{
    double width = 2 * m_padding;
    if (!m_symbol.isEmpty())
        width += m_symbolSize;
    if (!text().isEmpty())
        width += QFontMetricsF(m_font).horizontalAdvance(text()) + (m_symbol.isEmpty() ? 0 : symbolTextSpacing);
    const double height = std::max(m_symbolSize, QFontMetricsF(m_font).height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void NotchShelfButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void NotchShelfButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void NotchShelfButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_backing) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(shape, *m_backing);
    }
    // The pointer shows as the notch's hover surface, not as a brightness.
    NotchPressStyle::paintSurface(painter, QRectF(rect()), NotchPressStyle::surfaceOpacity(isEnabled(), m_hovered));
    // Set after the backing and hover surface are painted, so pressing or disabling dims only the
    // symbol and text here.
    painter.setOpacity(contentOpacity());
    const QSize content = sizeHint() - QSize(2 * m_padding, 0);
    double x = (width() - content.width()) / 2.0;
    if (!m_symbol.isEmpty()) {
        PierLaneIcon::paint(painter, QRectF(x, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize), m_symbol,
                            m_symbolSize, m_ink);
        x += m_symbolSize + symbolTextSpacing;
    }
    if (!text().isEmpty()) {
        painter.setFont(m_font);
        painter.setPen(m_ink);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         text());
    }
}

} // namespace pierlane
