#include "music/InlineMusicLayout.h"

#include <algorithm>

namespace pierlane {

InlineMusicLayout::InlineMusicLayout(double width, double padding, bool showTokens)
{
    // Room for everything but the controls, and the part of it beyond a
    // minimal player-and-lyrics share that the two gaps may take.
    const double room = std::max(width - 2 * padding - controlsWidth, 0.0);
    const double spare = std::max(room - 164, 0.0);
    controlGap = std::min(spare, 10.0);
    trailingGap = std::min(std::max(spare - controlGap, 0.0), 10.0);
    const double shared = room - controlGap - trailingGap;
    playerWidth = std::min({std::max(shared - 64, 100.0), std::min(std::max(0.3 * shared, 130.0), 300.0), shared});
    const double afterPlayer = shared - playerWidth;
    usageChipWidth = showTokens && afterPlayer >= 210 ? usageChipFullWidth : 0;
    const double lyrics = std::max(afterPlayer, 0.0) - usageChipWidth;
    lyricGap = std::min(std::max(lyrics - 64, 0.0), 22.0);
    lyricWidth = std::max(lyrics - lyricGap, 0.0);
}

} // namespace pierlane
