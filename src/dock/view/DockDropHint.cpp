#include "dock/view/DockDropHint.h"

#include "foundation/Animation.h"
#include "widgets/kit/SymbolCatalog.h"
#include "widgets/kit/WidgetStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

DockDropHint::DockDropHint(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dock-drop-hint"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    m_opacity = new Animator(0, this);
    connect(m_opacity, &Animator::valueChanged, this, [this](double value) {
        setVisible(value > 0 || m_targeted);
        update();
    });
    hide();
}

double DockDropHint::opacity() const
{
    return m_opacity->value();
}

void DockDropHint::setCornerRadius(double radius)
{
    if (radius == m_radius)
        return;
    m_radius = radius;
    update();
}

void DockDropHint::setTargeted(bool targeted, bool reduceMotion)
{
    m_targeted = targeted;
    const double target = targeted ? 1 : 0;
    if (reduceMotion)
        m_opacity->jumpTo(target);
    else if (m_opacity->target() != target || m_opacity->value() != target)
        m_opacity->animateTo(target, EaseOut{fadeDuration});
    setVisible(targeted || m_opacity->value() > 0);
    raise();
    update();
}

void DockDropHint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    painter.setOpacity(std::clamp(m_opacity->value(), 0.0, 1.0));
    const QRectF bounds = rect();
    const double radius = std::clamp(m_radius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(shape);
    QColor surface = WidgetStyle::surface();
    surface.setAlphaF(float(surfaceOpacity));
    painter.fillPath(shape, surface);

    // A symbol of 22 points beside two leading-aligned lines 2 points apart,
    // 10 points between them, the whole centred.
    QFont titleFont = font();
    titleFont.setPointSizeF(14);
    titleFont.setWeight(QFont::DemiBold);
    QFont captionFont = font();
    captionFont.setPointSizeF(10);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF captionMetrics(captionFont);
    const double symbolSide = 22;
    const double textWidth =
        std::max(titleMetrics.horizontalAdvance(title), captionMetrics.horizontalAdvance(subtitle));
    const double textHeight = titleMetrics.height() + 2 + captionMetrics.height();
    const double total = symbolSide + 10 + textWidth;
    const double left = bounds.center().x() - total / 2;
    const double top = bounds.center().y() - textHeight / 2;

    SymbolCatalog::paint(painter, QRectF(left, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide),
                         symbolName, symbolSide, WidgetStyle::primary(true));
    const double textLeft = left + symbolSide + 10;
    painter.setFont(titleFont);
    painter.setPen(WidgetStyle::primary(true));
    painter.drawText(QRectF(textLeft, top, textWidth + 1, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    painter.setFont(captionFont);
    painter.setPen(WidgetStyle::secondary(true));
    painter.drawText(QRectF(textLeft, top + titleMetrics.height() + 2, textWidth + 1, captionMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, subtitle);
}

} // namespace pierlane
