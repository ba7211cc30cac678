/*
 * Paints the welcome's ground in layers, the tool windows' gradient first and then two glows and
 * the star dots. All of it is computed from the bounds at each paint, with nothing cached. The
 * static paint() takes the transparency choice as an argument and so works without a widget;
 * paintEvent() supplies that choice from the appearance and the window, and a settings change asks
 * for a repaint.
 */
#include "onboarding/DockOnboardingBackdrop.h"

#include "platform/SystemAppearance.h"
#include "widgets/kit/DeskToolBackdrop.h"
#include "widgets/kit/DeskToolStyle.h"
#include "widgets/kit/AccessibilityHiding.h"
#include "widgets/kit/UncompositedWindows.h"
#include "widgets/kit/WidgetStyle.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace pierlane {

namespace {

// Both stops share one colour and differ in alpha, so only the opacity falls off. Past the radius
// the gradient continues its clear last stop, so filling all of `bounds` adds nothing there.
void glow(QPainter& painter, const QRectF& bounds, const QPointF& centre, double radius, QColor colour,
          double opacity)
{
    QRadialGradient gradient(centre, radius);
    colour.setAlphaF(float(opacity));
    QColor clear = colour;
    clear.setAlphaF(0);
    gradient.setColorAt(0, colour);
    gradient.setColorAt(1, clear);
    painter.fillRect(bounds, gradient);
}

} // namespace

std::vector<QPointF> OnboardingAurora::dotPositions(const QSizeF& size)
{
    std::vector<QPointF> dots;
    dots.reserve(dotCount);
    for (int i = 0; i < dotCount; ++i) {
        // Dividing by the modulus keeps each fraction from 0 to below 1. Dot 14: 19 + 1022 = 1041,
        // less 997 leaves 44, so x is 44/997 of the width; y is 974/991 of the height.
        const double x = double((19 + 73 * i) % 997) / 997.0 * size.width();
        const double y = double((47 + 137 * i) % 991) / 991.0 * size.height();
        dots.emplace_back(x, y);
    }
    return dots;
}

void OnboardingAurora::paint(QPainter& painter, const QRectF& bounds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = bounds.width();
    const double height = bounds.height();
    // In 800 by 100 at the origin this centre is (200, 120) with radius 560, and the second glow's
    // radius is 360. The lower limit of 1 keeps the radius positive at zero width.
    glow(painter, bounds, QPointF(bounds.left() + 0.25 * width, bounds.top() + 1.2 * height),
         std::max(0.7 * width, 1.0), DeskToolStyle::accent(), accentGlowOpacity);
    glow(painter, bounds, bounds.topRight(), std::max(0.45 * width, 1.0), WidgetStyle::purple(), purpleGlowOpacity);
    QColor star(Qt::white);
    star.setAlphaF(float(dotOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(star);
    for (const QPointF& dot : dotPositions(bounds.size()))
        painter.drawEllipse(QRectF(bounds.topLeft() + dot, QSizeF(1, 1)));
    painter.restore();
}

DockOnboardingBackdrop::DockOnboardingBackdrop(SystemAppearance& appearance, QWidget* parent)
    : QWidget(parent)
    , m_appearance(appearance)
{
    setObjectName(QStringLiteral("dock-onboarding-backdrop"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    hideFromAccessibility(this);
    // QWidget::update() has several overloads; this picks the one without arguments, which
    // repaints everything.
    connect(&m_appearance, &SystemAppearance::settingsChanged, this, qOverload<>(&QWidget::update));
}

void DockOnboardingBackdrop::paint(QPainter& painter, const QRectF& bounds, bool reduceTransparency)
{
    painter.save();
    // The backdrop's clip has hard edges.
    painter.setClipRect(bounds);
    DeskToolBackdrop::paint(painter, bounds, reduceTransparency);
    OnboardingAurora::paint(painter, bounds);
    painter.restore();
}

void DockOnboardingBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // With no compositor to blend it, the dock's own widgets would show
    // through the see-through gradient: it is drawn opaque there.
    paint(painter, QRectF(rect()), m_appearance.reduceTransparency() || UncompositedWindows::drawsOpaque(*this));
}

} // namespace pierlane
