/*
 * Eases a different slice of one phase for each motion; the lyric line recomputes the player's
 * motion from the same phase, so its mask follows the player's edge.
 */
#include "music/MusicTransitions.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double musicSmoothstep(double x)
{
    const double t = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

MusicTilesTransition::MusicTilesTransition(double phase)
    : progress(musicSmoothstep(phase / fadeEnd))
{
}

MusicPlayerTransition::MusicPlayerTransition(double phase, const MusicPlayerGeometry& geometry, bool restingVisible)
    : progress(musicSmoothstep((phase - start) / span))
{
    // At phase 0.5 the slice is (0.5 - 0.08) / 0.84 = 0.5, which eases to 0.5: width and offset
    // are halfway.
    width = geometry.fromWidth + (geometry.toWidth - geometry.fromWidth) * progress;
    offset = (1 - progress) * geometry.origin;
    opacity = restingVisible ? 1 : progress;
}

MusicLyricsTransition::MusicLyricsTransition(const MusicPlayerGeometry& player, double phase)
    : opacity(musicSmoothstep((phase - start) / span))
{
    offset = (1 - opacity) * travel;
    // The player's edge moves with the player's own progress, not the lyrics'.
    fadeStart = player.lyricGap + MusicPlayerTransition(phase, player, true).trailingEdge();
}

} // namespace pierlane
