/*
 * Derives the glow's place, strength and opacity from one eased phase, then paints the resulting
 * canvas over the strip.
 */
#include "music/DockAlbumAmbient.h"

#include "music/MusicTransitions.h"

#include <QPainter>

namespace pierlane {

double DockAlbumAmbient::easedPhase(double phase)
{
    return musicSmoothstep((phase - 0.08) / (0.92 - 0.08));
}

QPointF DockAlbumAmbient::source() const
{
    const double e = easedPhase(phase);
    // Without a resting place both ends are equal, so the glow does not slide.
    const double start = restingSource.value_or(musicSource);
    return QPointF(start + (musicSource - start) * e, 0.5);
}

AlbumAmbientCanvas DockAlbumAmbient::canvas() const
{
    return {paint, source(), strength * (1 + 1.1 * easedPhase(phase)), spread};
}

double DockAlbumAmbient::opacity() const
{
    return restingSource ? 1.0 : easedPhase(phase);
}

void DockAlbumAmbient::draw(QPainter& painter, const QRectF& rect) const
{
    const double shown = opacity();
    // Written as a negation so that an undefined opacity also draws nothing.
    if (!paint || !(shown > 0))
        return;
    painter.save();
    // Multiplied, so a fade already set on the painter is kept.
    painter.setOpacity(painter.opacity() * shown);
    canvas().draw(painter, rect);
    painter.restore();
}

} // namespace pierlane
