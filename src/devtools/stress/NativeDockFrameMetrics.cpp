/*
 * Turns a stream of callback times into gap statistics. sample() compares a time with the one
 * before it, keeps the gap and counts the frame slots it skipped; report() picks percentiles from
 * a sorted copy, so the stored order stays.
 */
#include "devtools/stress/NativeDockFrameMetrics.h"

#include <algorithm>
#include <cmath>

namespace pierlane {

void NativeDockFrameMetrics::sample(double time, double interval)
{
    const bool accepted = previous && time > *previous && interval > 0 && std::isfinite(interval);
    if (accepted) {
        const double gap = time - *previous;
        if (intervals.size() < intervalCap)
            intervals.push_back(gap * 1000.0);
        // std::round rounds halves away from zero: 1.5 intervals count one.
        const double opportunities = std::round(gap / interval);
        // With a 0.016 s interval, a gap of 0.050 s rounds to 3 opportunities and adds 2 missed
        // ones.
        if (opportunities >= 2)
            missed += static_cast<long long>(opportunities) - 1;
    }
    // Moves on after a rejected sample too, so a clock that steps back costs one gap and not the
    // later ones.
    previous = time;
}

QJsonObject NativeDockFrameMetrics::report() const
{
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t count = sorted.size();
    auto percentile = [&](double fraction) {
        if (count == 0)
            return 0.0;
        // The index rounds down: 10 gaps at 0.95 give floor(8.55) = 8, the second largest.
        const auto index = static_cast<std::size_t>(std::floor(fraction * double(count - 1)));
        return sorted[std::min(count - 1, index)];
    };
    QJsonObject report;
    report.insert(QStringLiteral("displayIntervals"), qint64(count));
    report.insert(QStringLiteral("missedDisplayOpportunities"), qint64(missed));
    report.insert(QStringLiteral("intervalP50MS"), percentile(0.5));
    report.insert(QStringLiteral("intervalP95MS"), percentile(0.95));
    report.insert(QStringLiteral("intervalP99MS"), percentile(0.99));
    report.insert(QStringLiteral("maximumIntervalMS"), count == 0 ? 0.0 : sorted.back());
    return report;
}

} // namespace pierlane
