#pragma once

// How regularly the main thread received display callbacks: the gaps
// between them, and how many display opportunities those gaps skipped.

#include <QJsonObject>

#include <optional>
#include <vector>

namespace pierlane {

struct NativeDockFrameMetrics {
    // At most this many intervals are stored; missed opportunities are
    // counted beyond it.
    static constexpr std::size_t intervalCap = 20000;

    // Gaps between consecutive accepted callbacks in milliseconds, in
    // arrival order.
    std::vector<double> intervals;
    // Display opportunities missed so far.
    long long missed = 0;
    // Uptime in seconds of the last callback seen, accepted or not.
    std::optional<double> previous;

    // Records one callback at uptime `time` (seconds) against the expected
    // frame `interval` (seconds).
    void sample(double time, double interval);

    // "displayIntervals", "missedDisplayOpportunities", "intervalP50MS",
    // "intervalP95MS", "intervalP99MS", "maximumIntervalMS".
    QJsonObject report() const;
};

} // namespace pierlane
