/*
 * Paints a rounded hint, a symbol beside two lines of text, and fades it in and out. setTargeted()
 * sends one opacity animator towards 1 or 0, and the values it reports decide visibility and ask
 * for repaints. place() works out the arrangement from a size and a font without painting, and
 * paintEvent() draws the result.
 */
#include "dock/view/DockDropHint.h"

#include "foundation/Animation.h"
#include "widgets/kit/NativeTypography.h"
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
        // m_targeted keeps the hint shown while a fade in still stands at 0; a fade out hides it
        // on reaching 0.
        setVisible(value > 0 || m_targeted);
        update();
    });
    // An explicit hide keeps the hint from appearing along with its parent.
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
    // Set before the animator is touched, because the valueChanged handler reads it.
    m_targeted = targeted;
    const double target = targeted ? 1 : 0;
    if (reduceMotion)
        m_opacity->jumpTo(target);
    else if (m_opacity->target() != target || m_opacity->value() != target)
        m_opacity->animateTo(target, EaseOut{fadeDuration});
    // Covers calls in which the opacity does not change, and keeps the hint visible while it fades
    // out.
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
    // Limited here and not in setCornerRadius(), since the limit depends on the current size: 40
    // in 300 by 60 becomes 30.
    const double radius = std::clamp(m_radius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
    QPainterPath shape;
    shape.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(shape);
    QColor surface = WidgetStyle::surface();
    surface.setAlphaF(float(surfaceOpacity));
    painter.fillPath(shape, surface);

    const Placement where = place(bounds.size(), font());
    SymbolCatalog::paint(painter, where.symbol, symbolName, where.symbol.height(), WidgetStyle::primary(true));
    painter.setFont(where.titleFont);
    painter.setPen(WidgetStyle::primary(true));
    painter.drawText(where.title, Qt::AlignLeft | Qt::AlignVCenter, where.titleText);
    painter.setFont(where.captionFont);
    painter.setPen(WidgetStyle::secondary(true));
    painter.drawText(where.caption, Qt::AlignLeft | Qt::AlignVCenter, where.captionText);
}

DockDropHint::Placement DockDropHint::place(const QSizeF& size, const QFont& base)
{
    // A symbol of 22 points beside two leading-aligned lines 2 points apart,
    // 10 points between them, the whole centred. The title is the system
    // font at 14 points, semibold, the caption the system font at 10.
    Placement where;
    where.titleFont = NativeTypography::sized(base, 14, QFont::DemiBold);
    where.captionFont = NativeTypography::sized(base, 10);
    const QFontMetricsF titleMetrics(where.titleFont);
    const QFontMetricsF captionMetrics(where.captionFont);
    const double symbolSide = 22;
    // At a width of 300 the room is 268; text 120 wide makes a total of 152, so the symbol starts
    // at 74 and the text at 106. At a width of 100 the room is 68, the same text is elided to fit,
    // and the symbol starts at 0. The advance is rounded up so that a fraction of a point does not
    // cause eliding.
    const double room = std::max(0.0, size.width() - symbolSide - 10);
    const double textWidth = std::min(
        room, std::ceil(std::max(titleMetrics.horizontalAdvance(title), captionMetrics.horizontalAdvance(subtitle))));
    const double textHeight = titleMetrics.height() + 2 + captionMetrics.height();
    const double total = symbolSide + 10 + textWidth;
    const double left = std::max(0.0, (size.width() - total) / 2);
    // Negative when the lines are taller than the hint; the overflow is then split evenly between
    // top and bottom, and the clip in paintEvent() cuts it.
    const double top = (size.height() - textHeight) / 2;
    where.symbol = QRectF(left, (size.height() - symbolSide) / 2, symbolSide, symbolSide);
    const double textLeft = left + symbolSide + 10;
    where.title = QRectF(textLeft, top, textWidth, titleMetrics.height());
    where.titleText = titleMetrics.elidedText(title, Qt::ElideRight, textWidth);
    where.caption = QRectF(textLeft, top + titleMetrics.height() + 2, textWidth, captionMetrics.height());
    where.captionText = captionMetrics.elidedText(subtitle, Qt::ElideRight, textWidth);
    return where;
}

} // namespace pierlane
