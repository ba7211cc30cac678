/*
 * Decides and animates the strip's album colours. The rule functions work from their arguments
 * alone, while the animator keeps the state between calls: two optional palettes and two animated
 * values. Both update methods first compare the request with the settled value, so repeating it
 * leaves a running animation alone, and then choose between a spring and a jump. Frames of either
 * animated value are passed on as `changed`, after which presentedPalette() and presentedSpread()
 * give what to draw.
 */
#include "dock/view/DockAlbumSpread.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double DockAlbumSpread::spreadTarget(const std::optional<AlbumPalette>& palette, bool ambientEnabled,
                                     const std::optional<PlayingItem>& item)
{
    // `playing` is itself optional: this line only tests that it is known, and its value is read
    // in the return below.
    if (!palette || !ambientEnabled || !item || !item->playing)
        return 0;
    return *item->playing ? 1 : 0;
}

bool DockAlbumSpread::spreadNeedsChange(double current, double target)
{
    return !(current == target);
}

std::optional<Spring> DockAlbumSpread::spreadAnimation(double target, bool reduceMotion, bool dockVisible)
{
    if (reduceMotion || !dockVisible)
        return std::nullopt;
    // The exact comparison works because spreadTarget() yields just 0 or 1.
    return target == 1 ? spreadOutSpring : spreadBackSpring;
}

std::optional<Spring> DockAlbumSpread::paletteAnimation(bool reduceMotion)
{
    if (reduceMotion)
        return std::nullopt;
    return paletteSpring;
}

QHash<QUuid, double> DockAlbumSpread::widgetCenters(const DockComposition& composition, const DockLayout& layout,
                                                    const DockConfiguration& panelConfiguration)
{
    QHash<QUuid, double> centers;
    // The negated test also catches NaN, before the width is used as a divisor.
    if (!(composition.width > 0))
        return centers;
    // x is the leading edge of the next widget. With an inset of 10, a rail of 60 and a gap of 8
    // the first widget starts at 78; 40 wide in a strip of 400, its centre is (78 + 20) / 400 =
    // 0.245.
    double x = DockLayout::contentInset(panelConfiguration);
    if (composition.pinnedWidth > 0)
        x += composition.pinnedWidth + composition.gap;
    const double step = DockLayout::spacingStep(panelConfiguration);
    for (const DockWidget& widget : layout.visible) {
        const double w = layout.widths.value(widget.id, widget.width);
        centers.insert(widget.id, clampedToUnit((x + w / 2) / composition.width));
        x += w + step;
    }
    return centers;
}

AlbumPalette DockAlbumSpread::mix(const AlbumPalette& from, const AlbumPalette& to, double progress)
{
    // Progress is not clamped, so a value past 1 extrapolates: from 0.2 to 0.6, 0.25 gives 0.3 and
    // 1.25 gives 0.7.
    const auto channel = [progress](double a, double b) { return a * (1 - progress) + b * progress; };
    const auto color = [&channel](const AlbumColor& a, const AlbumColor& b) {
        return AlbumColor{channel(a.red, b.red), channel(a.green, b.green), channel(a.blue, b.blue)};
    };
    return {color(from.primary, to.primary), color(from.secondary, to.secondary)};
}

DockAlbumSpreadAnimator::DockAlbumSpreadAnimator(QObject* parent)
    : QObject(parent)
{
    connect(&m_paletteProgress, &Animator::valueChanged, this, &DockAlbumSpreadAnimator::changed);
    connect(&m_spread, &Animator::valueChanged, this, &DockAlbumSpreadAnimator::changed);
    connect(&m_paletteProgress, &Animator::finished, this, [this] { m_from.reset(); });
}

std::optional<AlbumPalette> DockAlbumSpreadAnimator::presentedPalette() const
{
    if (!m_displayed || !m_from)
        return m_displayed;
    return DockAlbumSpread::mix(*m_from, *m_displayed, m_paletteProgress.value());
}

bool DockAlbumSpreadAnimator::isAnimating() const
{
    return m_paletteProgress.isRunning() || m_spread.isRunning();
}

void DockAlbumSpreadAnimator::updateDisplayedPalette(const std::optional<AlbumPalette>& palette, bool reduceMotion)
{
    if (palette == m_displayed)
        return;
    // Read before m_displayed changes, because presentedPalette() blends towards it. If C arrives
    // halfway from A to B, the new takeover starts from the A and B mixture on screen; read later,
    // the colours would jump.
    const std::optional<AlbumPalette> drawn = presentedPalette();
    const std::optional<Spring> spring = DockAlbumSpread::paletteAnimation(reduceMotion);
    m_displayed = palette;
    if (!drawn || !palette || !spring) {
        m_from.reset();
        m_paletteProgress.jumpTo(1);
    } else {
        m_from = drawn;
        m_paletteProgress.jumpTo(0);
        m_paletteProgress.animateTo(1, *spring);
    }
    // A jump can leave the progress at the 1 it already had, so the new palette is announced here
    // in any case.
    emit changed();
}

void DockAlbumSpreadAnimator::updateAlbumSpread(const std::optional<AlbumPalette>& palette, bool ambientEnabled,
                                                const std::optional<PlayingItem>& item, bool reduceMotion,
                                                bool dockVisible)
{
    const double target = DockAlbumSpread::spreadTarget(palette, ambientEnabled, item);
    if (!DockAlbumSpread::spreadNeedsChange(albumSpread(), target))
        return;
    if (const std::optional<Spring> spring = DockAlbumSpread::spreadAnimation(target, reduceMotion, dockVisible))
        m_spread.animateTo(target, *spring);
    else
        m_spread.jumpTo(target);
    emit changed();
}

} // namespace pierlane
