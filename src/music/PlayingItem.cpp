#include "music/PlayingItem.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

double PlayingItem::progress(const QDateTime& date) const
{
    if (!duration || !(*duration > 0))
        return 0;
    double elapsed = elapsedTime.value_or(0);
    if (isPlaying() && timestamp) {
        // Qt's ISO reading takes the time with or without fractional seconds.
        const QDateTime stamp = QDateTime::fromString(*timestamp, Qt::ISODateWithMs);
        if (stamp.isValid() && date.isValid()) {
            const double since = std::max(0.0, stamp.msecsTo(date) / 1000.0);
            elapsed += since * playbackRate.value_or(1);
        }
    }
    const double fraction = elapsed / *duration;
    if (!std::isfinite(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

} // namespace pierlane
