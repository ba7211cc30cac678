/*
 * Derives the capsule's colours from the style and paints the button with them. Being prominent
 * changes only colours, being large only the font and the dimensions. The constructor sets the
 * font, sizeHint measures the label with it, and paintEvent draws into whatever rectangle the
 * widget then has.
 */
#include "onboarding/OnboardingActionStyle.h"

#include "widgets/kit/WidgetStyle.h"

#include "widgets/kit/DeskToolStyle.h"

#include <QPainter>

#include <cmath>

namespace pierlane {

QColor OnboardingActionStyle::foreground() const
{
    return prominent ? DeskToolStyle::accent() : DeskToolStyle::secondary();
}

QColor OnboardingActionStyle::fill() const
{
    return WidgetStyle::withOpacity(DeskToolStyle::accent(), prominent ? 0.12 : 0.04);
}

QColor OnboardingActionStyle::border() const
{
    return WidgetStyle::withOpacity(DeskToolStyle::accent(), prominent ? 0.2 : 0.08);
}

OnboardingActionButton::OnboardingActionButton(const QString& text, OnboardingActionStyle style, QWidget* parent)
    : QAbstractButton(parent)
    , m_style(style)
{
    setText(text);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    QFont label = font();
    label.setPixelSize(m_style.fontSize());
    label.setWeight(QFont::Medium);
    setFont(label);
    // Layouts neither stretch nor squeeze the button: it keeps the size from sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The press dims the button: draw it again when the state changes.
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

// Padding counts on both sides and the height never falls below the text's own. A regular label 40
// pixels wide gives 40 + 24 = 64 by at least 30; a large one gives 40 + 36 = 76 by at least 36.
QSize OnboardingActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = metrics.horizontalAdvance(text()) + int(std::ceil(2 * m_style.horizontalPadding()));
    const int height = std::max(int(std::ceil(m_style.minimumHeight())), metrics.height());
    return QSize(width, height);
}

void OnboardingActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Set once for the painter, so fill, edge and label all dim on a press.
    p.setOpacity(currentOpacity());
    const QRectF bounds(rect());
    const double radius = bounds.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(m_style.fill());
    p.drawRoundedRect(bounds, radius, radius);
    // The edge lies inside the capsule.
    const double half = OnboardingActionStyle::borderWidth / 2;
    // A pen is centred on its path, so the path moves in by half the 0.5 stroke, 0.25 on each
    // side; otherwise the outer half would fall outside the widget.
    const QRectF edge = bounds.adjusted(half, half, -half, -half);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(m_style.border(), OnboardingActionStyle::borderWidth));
    p.drawRoundedRect(edge, edge.height() / 2, edge.height() / 2);
    p.setPen(m_style.foreground());
    p.setFont(font());
    p.drawText(bounds, Qt::AlignCenter, text());
}

} // namespace pierlane
