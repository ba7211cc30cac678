#include "agents/TokenUsageSnapshot.h"

namespace pierlane {

TokenUsageSnapshot::Freshness TokenUsageSnapshot::freshness(const QDateTime& now, double staleAfter) const
{
    if (!counts)
        return Freshness::unavailable;
    if (!usageUpdatedAt || !usageUpdatedAt->isValid() || !now.isValid())
        return Freshness::unknown;
    // A time stamp up to a minute ahead is clock skew; further ahead it is
    // not to be trusted.
    const double age = usageUpdatedAt->msecsTo(now) / 1000.0;
    if (age < -60)
        return Freshness::unknown;
    if (age > staleAfter)
        return Freshness::stale;
    return Freshness::current;
}

} // namespace pierlane
