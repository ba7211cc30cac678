/*
 * Works out a look from the dock configuration and applies it to a stack of child widgets.
 * update() resolves and stores the look, then passes its fill colour and radius to the fill layer,
 * which repaints only when one of them changed. The backdrop and the glass are plain widgets that
 * receive nothing but their geometry. Layers and content share the plate's rectangle, so
 * fitLayers() runs after a resize, a restyle and a change of content.
 */
#include "dock/view/DockLiquidGlassPlate.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// Default lens intensity of clear glass.
constexpr double defaultLens = 0.5;
// Extra tint the private clear variant needs to read as dark as the public
// glass does.
constexpr double variantTintBoost = 0.03;
// Alpha of the soft glass's backdrop.
constexpr double softBackdropAlpha = 0.05;
// The white wash of soft glass stays faint.
constexpr double maximumWhiteWash = 0.08;

// Only the upper end is capped, because the callers come here with an alpha above 0. A tint of 1
// with the variant's boost makes 1.03 and is drawn as 1.
QColor withAlpha(Qt::GlobalColor base, double alpha)
{
    QColor color(base);
    color.setAlphaF(static_cast<float>(std::min(alpha, 1.0)));
    return color;
}

} // namespace

DockGlassPlateLook DockGlassPlateLook::resolve(const DockConfiguration& configuration, bool variantPath)
{
    const std::optional<DockGlassSettings>& settings = configuration.glassSettings;
    // Missing settings count as clear, so soft glass implies that settings exist; the soft branch
    // below reads them without asking again.
    const bool clear = !settings || settings->clarity == GlassClarity::clear;
    const double tint = settings ? settings->tint : 0;

    DockGlassPlateLook look;
    look.radius = configuration.radius;
    look.variantPath = variantPath && clear;

    double wash = 0;
    if (!clear) {
        const double white = settings->whiteTint.value_or(0);
        // A white tint of 0.2 gives 0.08 and one of -0.1 gives 0. The finite test comes first
        // because clamping would let a NaN through; an infinite value gives 0, not the maximum.
        wash = std::isfinite(white) ? std::clamp(white, 0.0, maximumWhiteWash) : 0;
    }

    look.appearance = look.variantPath ? Appearance::inherited : Appearance::darkAqua;
    look.style = clear ? GlassStyle::clear : GlassStyle::regular;

    if (clear) {
        const double lens = settings && settings->lensIntensity ? *settings->lensIntensity : defaultLens;
        // An absent intensity means 0.5, but a stored one that is not finite makes the glass fully
        // transparent.
        look.glassAlpha = std::isfinite(lens) ? std::clamp(lens, 0.0, 1.0) : 0;
        look.backdropAlpha = 0;
    } else {
        look.glassAlpha = 1;
        look.backdropAlpha = softBackdropAlpha;
    }

    // On the variant path a tint of 0.2 gives the glass 0.23 and the fill 0.2; a tint of 0 still
    // gives the glass 0.03, but no fill. A NaN tint fails the comparisons and adds no colour.
    const double glassTint = look.variantPath ? tint + variantTintBoost : tint;
    if (glassTint > 0)
        look.glassTint = withAlpha(Qt::black, glassTint);

    if (wash > 0)
        look.fill = withAlpha(Qt::white, wash);
    else if (look.variantPath && tint > 0)
        look.fill = withAlpha(Qt::black, tint);
    return look;
}

namespace {

// The colour wash between the backdrop and the glass.
class GlassPlateFill : public QWidget {
public:
    using QWidget::QWidget;

    void setLook(std::optional<QColor> color, double radius)
    {
        if (color == m_color && radius == m_radius)
            return;
        m_color = color;
        m_radius = radius;
        QWidget::update();
    }
    const std::optional<QColor>& color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_color)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = rect();
        // The corner radius cannot exceed half the shorter side: a radius of 30 on a plate 40 high
        // is drawn as 20.
        const double radius = std::clamp(m_radius, 0.0, std::min(bounds.width(), bounds.height()) / 2);
        QPainterPath path;
        path.addRoundedRect(bounds, radius, radius);
        painter.fillPath(path, *m_color);
    }

private:
    std::optional<QColor> m_color;
    double m_radius = 0;
};

} // namespace

DockLiquidGlassPlate::DockLiquidGlassPlate(QWidget* content, QWidget* parent)
    : QWidget(parent)
{
    // Bottom to top: backdrop, fill, glass; the content goes above them all.
    m_backdrop = new QWidget(this);
    m_fill = new GlassPlateFill(this);
    m_glass = new QWidget(this);
    for (QWidget* layer : {m_backdrop, m_fill, m_glass})
        layer->setAttribute(Qt::WA_TransparentForMouseEvents);
    setContentView(content);
}

void DockLiquidGlassPlate::setContentView(QWidget* content)
{
    QWidget* previous = m_content;
    // Content that has since moved to another parent is left there; only a view still in this
    // plate is let go.
    if (previous && previous != content && previous->parentWidget() == this)
        previous->setParent(nullptr);
    m_content = content;
    if (content) {
        if (content->parentWidget() != this)
            content->setParent(this);
        // Raising keeps the content above the three layers, and showing it is needed because
        // setParent hides a widget.
        content->raise();
        content->show();
    }
    fitLayers();
}

void DockLiquidGlassPlate::update(const DockConfiguration& configuration)
{
    m_look = DockGlassPlateLook::resolve(configuration, variantAvailable());
    // The private variant would be applied here; no system offers it.
    m_variantApplied = false;
    // The cast relies on the constructor having made this layer a GlassPlateFill.
    static_cast<GlassPlateFill*>(m_fill)->setLook(m_look.fill, m_look.radius);
    fitLayers();
}

void DockLiquidGlassPlate::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitLayers();
}

void DockLiquidGlassPlate::fitLayers()
{
    // setGeometry leaves a view alone whose frame is already right.
    for (QWidget* layer : {m_backdrop, m_fill, m_glass})
        layer->setGeometry(rect());
    if (m_content)
        m_content->setGeometry(rect());
}

} // namespace pierlane
