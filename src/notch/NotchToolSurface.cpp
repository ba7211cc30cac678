/*
 * Paints a black vertical fade behind tool content, either through NotchToolBackdrop, a
 * mouse-transparent sibling behind the content, or NotchToolWindowSurface, a host that parents the
 * content and resizes it to fit. Both paint through paintNotchFade(), so they share the stops in
 * NotchSurfaceFade. The backdrop works out the transparency setting at paint time, while the
 * surface paints from a cached flag that refreshTransparency() must update.
 */
#include "notch/NotchToolSurface.h"

#include "platform/SystemAppearance.h"

#include <QPainter>
#include <QResizeEvent>

namespace pierlane {

std::array<QColor, 6> NotchSurfaceFade::colors(bool reduceTransparency)
{
    std::array<QColor, 6> result;
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = QColor::fromRgbF(0, 0, 0, reduceTransparency ? 1.0f : static_cast<float>(alphas[i]));
    return result;
}

QLinearGradient NotchSurfaceFade::gradient(const QRectF& rect, bool reduceTransparency)
{
    // Both ends share the centre x, so the fade runs straight down. For a rect from y 0 to 100 the
    // stops fall at 0, 40, 66, 82, 94 and 100: solid black down to 40, then thinning to 0.55 alpha
    // at the bottom edge.
    QLinearGradient gradient(rect.center().x(), rect.top(), rect.center().x(), rect.bottom());
    const std::array<QColor, 6> stops = colors(reduceTransparency);
    for (std::size_t i = 0; i < stops.size(); ++i)
        gradient.setColorAt(locations[i], stops[i]);
    return gradient;
}

bool isOnNativeToolSurface(const QWidget* widget)
{
    // The walk starts at the widget itself, and a null widget gives false.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(nativeToolSurfaceProperty).toBool())
            return true;
    }
    return false;
}

namespace {

void paintNotchFade(QWidget* widget, bool reduceTransparency)
{
    QPainter painter(widget);
    painter.fillRect(widget->rect(), NotchSurfaceFade::gradient(QRectF(widget->rect()), reduceTransparency));
}

} // namespace

NotchToolBackdrop::NotchToolBackdrop(QWidget* parent, SystemAppearance& appearance)
    : QWidget(parent)
    , m_appearance(&appearance)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    connect(m_appearance.data(), &SystemAppearance::settingsChanged, this, [this] { update(); });
}

void NotchToolBackdrop::setReduceTransparencyOverride(std::optional<bool> value)
{
    // An empty value and false are different states here, so going from one to the other still
    // repaints.
    if (m_override == value)
        return;
    m_override = value;
    update();
}

bool NotchToolBackdrop::reducesTransparency() const
{
    if (m_override)
        return *m_override;
    return m_appearance && m_appearance->reduceTransparency();
}

void NotchToolBackdrop::paintEvent(QPaintEvent*)
{
    paintNotchFade(this, reducesTransparency());
}

NotchToolWindowSurface::NotchToolWindowSurface(QWidget* content, QWidget* parent, SystemAppearance& appearance)
    : QWidget(parent)
    , m_content(content)
    , m_appearance(&appearance)
{
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_content) {
        // Added after the fade is set up, so the content draws above it.
        m_content->setParent(this);
        // Marked before it is shown, so the content can already find the property when it first
        // paints.
        m_content->setProperty(nativeToolSurfaceProperty, true);
        m_content->show();
    }
    refreshTransparency();
    connect(m_appearance.data(), &SystemAppearance::settingsChanged, this, [this] { refreshTransparency(); });
    layoutContent();
}

void NotchToolWindowSurface::refreshTransparency()
{
    m_reduceTransparency = m_appearance && m_appearance->reduceTransparency();
    update();
}

void NotchToolWindowSurface::paintEvent(QPaintEvent*)
{
    paintNotchFade(this, m_reduceTransparency);
}

void NotchToolWindowSurface::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutContent();
}

void NotchToolWindowSurface::layoutContent()
{
    if (m_content)
        m_content->setGeometry(rect());
}

} // namespace pierlane
