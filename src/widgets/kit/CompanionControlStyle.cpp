#include "widgets/kit/CompanionControlStyle.h"

#include "widgets/kit/SymbolCatalog.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pierlane {

CompanionButton::CompanionButton(const CompanionControlStyle& style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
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
    const QSize label = SymbolCatalog::labelSize(font(), m_symbol, m_symbolSize, text());
    const int width = label.width() + int(std::ceil(2 * (m_labelPadding + m_style.horizontalPadding)));
    int height = qMax(label.height(), m_symbolSize);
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
    if (!isEnabled())
        opacity = disabledOpacity;
    else if (isDown())
        opacity = pressedOpacity;
    p.setOpacity(opacity);

    if (m_style.showsHoverSurface && m_hovered && isEnabled()) {
        QColor surface = m_style.surfaceInk;
        surface.setAlphaF(float(surface.alphaF() * hoverOpacity));
        p.setPen(Qt::NoPen);
        p.setBrush(surface);
        p.drawRoundedRect(QRectF(rect()), hoverRadius, hoverRadius);
    }

    SymbolCatalog::paintLabel(p, QRectF(rect()), font(), m_symbol, m_symbolSize, text(),
                              palette().color(QPalette::Active, QPalette::ButtonText));
}

} // namespace pierlane
