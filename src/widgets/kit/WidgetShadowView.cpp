/*
 * Keeps a sibling widget that ignores the mouse beneath its caster and paints the caster's shadow
 * there from a nine-patch cache. A changed shadow enters through setShadow, which stores it, lets
 * follow settle parent, visibility, geometry and stacking, and then schedules a repaint. Nothing
 * here watches the caster, so follow has to be called again after the caster moves, is shown or
 * hidden, or changes parent.
 */
#include "widgets/kit/WidgetShadowView.h"

#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/PainterPixelRatio.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

double shadowViewOpacity(const WidgetShadowView::Shadow& shadow)
{
    // std::clamp would let a NaN through, so non-finite values become 0 first, and casts() then
    // reports no shadow.
    return std::isfinite(shadow.opacity) ? std::clamp(shadow.opacity, 0.0, 1.0) : 0.0;
}

double shadowViewScale(const WidgetShadowView::Shadow& shadow)
{
    // A zero, negative or non-finite scale counts as 1, for the geometry and the painting alike.
    return std::isfinite(shadow.scale) && shadow.scale > 0 ? shadow.scale : 1.0;
}

} // namespace

WidgetShadowView::WidgetShadowView(QWidget& caster, std::shared_ptr<NinePatchShadowCache> cache)
    : QWidget(caster.parentWidget())
    , m_caster(&caster)
    , m_cache(cache ? std::move(cache) : std::make_shared<NinePatchShadowCache>())
{
    setObjectName(QStringLiteral("widget-shadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    hideFromAccessibility(this);
    hide();
}

void WidgetShadowView::setCache(std::shared_ptr<NinePatchShadowCache> cache)
{
    // A null argument never returns early: each such call swaps in a fresh private cache.
    if (cache && cache == m_cache)
        return;
    m_cache = cache ? std::move(cache) : std::make_shared<NinePatchShadowCache>();
    update();
}

bool WidgetShadowView::casts() const
{
    return m_shadow.style.color.alpha() > 0 && shadowViewOpacity(m_shadow) > 0 && !m_shadow.size.isEmpty();
}

QRectF WidgetShadowView::coverage(const Shadow& shadow)
{
    // The widest reach at any pixel ratio: the reach at ratio 1 and a pixel
    // for the rounding, grown with the scale.
    const double scale = shadowViewScale(shadow);
    // The margin grows with a scale above 1 but does not shrink below it. For a 100 by 50 shape at
    // scale 2 with offsetY 4, the centre is (50, 29) and the area before the margin starts at
    // (-50, -21).
    const double margin = (NinePatchShadow::reach(shadow.style.blurRadius, 1) + 1) * std::max(scale, 1.0);
    const QSizeF size = shadow.size * scale;
    const QPointF centre(shadow.size.width() / 2, shadow.size.height() / 2 + shadow.offsetY);
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height())
        .adjusted(-margin, -margin, margin, margin);
}

void WidgetShadowView::setShadow(const Shadow& shadow)
{
    if (shadow == m_shadow)
        return;
    m_shadow = shadow;
    follow();
    update();
}

void WidgetShadowView::follow()
{
    QWidget* caster = m_caster;
    if (!caster)
        return;
    // setParent hides the view, so the show() at the end is needed even when the caster stayed
    // visible throughout.
    if (parentWidget() != caster->parentWidget())
        setParent(caster->parentWidget());
    const bool shown = caster->parentWidget() && caster->isVisibleTo(caster->parentWidget()) && casts();
    if (!shown) {
        hide();
        return;
    }
    setGeometry(coverage(m_shadow).toAlignedRect().translated(caster->pos()));
    stackUnder(caster);
    show();
}

void WidgetShadowView::paintEvent(QPaintEvent*)
{
    // The QPointer turns null once the caster is destroyed, and the view may outlive it.
    QWidget* caster = m_caster;
    if (!caster || !casts())
        return;
    QPainter painter(this);
    // The picture's ratio is the device's, before the widget's scale.
    const qreal ratio = painterPixelRatio(painter);
    painter.setOpacity(shadowViewOpacity(m_shadow));
    // Scaled as the widget draws itself; the offset is not scaled.
    const QPointF origin = caster->pos() - pos();
    const QPointF centre = origin + QPointF(m_shadow.size.width() / 2, m_shadow.size.height() / 2);
    const double scale = shadowViewScale(m_shadow);
    // The transforms apply to the shape in reverse order: its centre goes to the origin, it is
    // scaled, and it returns offsetY lower. An offset of 4 therefore stays 4 points at any scale.
    painter.translate(centre.x(), centre.y() + m_shadow.offsetY);
    painter.scale(scale, scale);
    painter.translate(-centre);
    NinePatchShadow::paint(painter, QRectF(origin, m_shadow.size), m_shadow.style, *m_cache, ratio);
}

} // namespace pierlane
