/*
 * Paints the notch's backing from a few stored inputs. The setters normalise their values, compare
 * them with the stored ones and schedule a repaint only on a change. paintEvent() then takes the
 * rectangle from surfaceRect() and the outline from the progress, and fills it either flat black
 * or with a thinned body under a faint sheen, depending on reveal().
 */
#include "notch/NotchGlassBackdrop.h"

#include "notch/NotchOutline.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pierlane {

namespace {

// How strongly the body thins at each stop when fully revealed: 1 keeps it
// opaque, 0.55 leaves it at 55 % alpha along the lower edge.
constexpr std::array<double, 6> notchBackdropThinning{1.0, 1.0, 0.97, 0.91, 0.8, 0.55};

// The glass band along the lower rim: invisible down to 66 % of the height,
// then 35 % and 55 % white, gone again at the bottom edge.
constexpr double notchGlassBandAlpha[] = {0, 0, 0.35, 0.55, 0};
// Paired by index with the alphas above; the paint loop counts by this array, so both must keep
// the same length.
constexpr double notchGlassBandStops[] = {0, 0.66, 0.84, 0.96, 1.0};
// The glass's own strength: a faint white sheen, since no blur is drawn.
constexpr double notchGlassSheen = 0.08;

double clampedNotchProgress(double progress)
{
    // NaN never equals itself, so storing one would make update() report a change on each call.
    if (!std::isfinite(progress))
        return 0;
    return std::clamp(progress, 0.0, 1.0);
}

} // namespace

NotchGlassBackdrop::NotchGlassBackdrop(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool NotchGlassBackdrop::update(double progress, bool reduceTransparency, bool animating,
                                std::optional<QSizeF> surfaceSize)
{
    const double clamped = clampedNotchProgress(progress);
    // Compares the clamped progress: going from 1 to an overshoot of 1.2 is no change and costs no
    // repaint.
    if (clamped == m_progress && reduceTransparency == m_reduceTransparency && animating == m_animating
        && surfaceSize == m_surfaceSize)
        return false;
    m_progress = clamped;
    m_reduceTransparency = reduceTransparency;
    m_animating = animating;
    m_surfaceSize = surfaceSize;
    QWidget::update();
    return true;
}

// Starts off, so the body is painted solid until a caller reports translucency.
void NotchGlassBackdrop::setTranslucencyAvailable(bool available)
{
    if (m_translucencyAvailable == available)
        return;
    m_translucencyAvailable = available;
    QWidget::update();
}

void NotchGlassBackdrop::setBackdropOpacity(double opacity)
{
    // A value that is not finite hides the whole backing, since paintEvent() draws nothing at 0.
    const double clamped = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 0.0;
    if (clamped == m_opacity)
        return;
    m_opacity = clamped;
    QWidget::update();
}

double NotchGlassBackdrop::reveal() const
{
    // Only the thinning stops here; the outline still follows m_progress.
    if (m_reduceTransparency || !m_translucencyAvailable)
        return 0;
    return m_progress;
}

std::array<double, 6> NotchGlassBackdrop::bodyAlphas(double reveal)
{
    // Blends each stop between opaque and its full thinning. At a reveal of 0.5 the last stop gets
    // 1 - 0.45 * 0.5 = 0.775, while the first two stay at 1.
    std::array<double, 6> alphas{};
    for (size_t i = 0; i < alphas.size(); ++i)
        alphas[i] = 1 - (1 - notchBackdropThinning[i]) * reveal;
    return alphas;
}

QRectF NotchGlassBackdrop::surfaceRect() const
{
    const QSizeF bounds = size();
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return {};
    const QSizeF desired = m_surfaceSize.value_or(bounds);
    // Checked before clamping, because std::clamp lets NaN through.
    if (!std::isfinite(desired.width()) || !std::isfinite(desired.height()))
        return {};
    const double width = std::clamp(desired.width(), 0.0, bounds.width());
    const double height = std::clamp(desired.height(), 0.0, bounds.height());
    if (width <= 0 || height <= 0)
        return {};
    return QRectF((bounds.width() - desired.width()) * 0.5, 0, width, height);
}

void NotchGlassBackdrop::paintEvent(QPaintEvent*)
{
    const QRectF surface = surfaceRect();
    if (surface.isEmpty() || m_opacity <= 0)
        return;
    const QPainterPath outline = NotchOutline{m_progress}.path(surface);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to both fills below, on top of their own alphas.
    painter.setOpacity(m_opacity);
    painter.setPen(Qt::NoPen);

    const double shown = reveal();
    // Without any reveal a flat fill is enough: the body alphas would all be 1 and the sheen 0.
    if (shown <= 0) {
        painter.fillPath(outline, Qt::black);
        return;
    }
    // Runs straight down the surface, so the stops are fractions of its height, not of the
    // widget's.
    QLinearGradient body(surface.topLeft(), surface.bottomLeft());
    const auto alphas = bodyAlphas(shown);
    for (size_t i = 0; i < alphas.size(); ++i)
        body.setColorAt(bodyStops[i], QColor::fromRgbF(0, 0, 0, float(alphas[i])));
    painter.fillPath(outline, body);

    QLinearGradient glass(surface.topLeft(), surface.bottomLeft());
    // The sheen grows with the reveal and stays weak: at most 0.55 * 0.08 = 0.044 alpha when fully
    // open.
    for (size_t i = 0; i < std::size(notchGlassBandStops); ++i)
        glass.setColorAt(notchGlassBandStops[i],
                         QColor::fromRgbF(1, 1, 1, float(notchGlassBandAlpha[i] * notchGlassSheen * shown)));
    // Goes over the body; painted first, it would be darkened by the black fill.
    painter.fillPath(outline, glass);
}

} // namespace pierlane
