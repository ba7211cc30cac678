/*
 * Turns the raw times of a size animation into counts, millisecond lists and percentiles, and
 * judges whether the measured phases can be trusted to have been on screen. A timing is fed by the
 * animator and the display sampler until its owner passes it to record(), which files it as
 * completed, interrupted or timed out. report() then condenses the lists, and failure() reads
 * finished phase rows instead of timings.
 */
#include "devtools/stress/NativeNotchResponseMetrics.h"

#include "devtools/stress/NativeDockMusicTiming.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pierlane {

double sizeDistance(QSizeF a, QSizeF b)
{
    return std::hypot(a.width() - b.width(), a.height() - b.height());
}

// A size is accepted up to completion only, so `latest` remains the size on which the completion
// is judged.
void NativeNotchTransitionTiming::observe(QSizeF size, double time)
{
    if (!std::isfinite(time) || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    if (time < started || size.width() < 0 || size.height() < 0 || completed)
        return;
    latest = size;
    if (size != from && !firstChangedFrame)
        firstChangedFrame = time;
    // Progress must be strictly nearer the target than the start was. From 100 to 200 wide at
    // equal height, a first frame of 95 counts as changed, but its distance of 105 exceeds 100; a
    // frame of 101 is the first progress.
    if (sizeDistance(size, target) < sizeDistance(from, target) && !firstTargetProgress)
        firstTargetProgress = time;
}

// Ticks still count after completion, so a change in the last frame can get its following tick.
void NativeNotchTransitionTiming::display(double time)
{
    if (!std::isfinite(time) || time < started)
        return;
    if (!firstDisplayCallback)
        firstDisplayCallback = time;
    if (firstChangedFrame && time >= *firstChangedFrame && !firstDisplayAfterChange)
        firstDisplayAfterChange = time;
}

// Interruption matters only without a completion: a transition that had finished before being
// replaced counts as completed.
void NativeNotchResponseMetrics::record(const NativeNotchTransitionTiming& timing, bool wasInterrupted)
{
    requests += 1;
    if (!timing.completed) {
        if (wasInterrupted)
            interrupted += 1;
        else
            timedOut += 1;
    } else {
        completed += 1;
        // The negated comparison also counts a distance that is not a number as a miss.
        if (!(sizeDistance(timing.latest, timing.target) <= targetTolerance))
            completionWithoutTarget += 1;
    }
    // Absent times add nothing, so a list can hold fewer samples than there were requests.
    auto add = [&timing](std::vector<double>& list, const std::optional<double>& time) {
        if (time)
            list.push_back((*time - timing.started) * 1000.0);
    };
    add(changed, timing.firstChangedFrame);
    add(progress, timing.firstTargetProgress);
    add(display, timing.firstDisplayCallback);
    add(displayAfterChange, timing.firstDisplayAfterChange);
    add(completion, timing.completed);
}

QJsonObject NativeNotchResponseMetrics::report() const
{
    QJsonObject report;
    report.insert(QStringLiteral("requests"), requests);
    report.insert(QStringLiteral("completed"), completed);
    report.insert(QStringLiteral("interrupted"), interrupted);
    report.insert(QStringLiteral("timedOut"), timedOut);
    report.insert(QStringLiteral("completionWithoutTarget"), completionWithoutTarget);
    report.insert(QStringLiteral("firstChangedFrame"), distribution(changed));
    report.insert(QStringLiteral("firstTargetProgress"), distribution(progress));
    report.insert(QStringLiteral("firstDisplayCallback"), distribution(display));
    report.insert(QStringLiteral("firstDisplayAfterChange"), distribution(displayAfterChange));
    report.insert(QStringLiteral("completion"), distribution(completion));
    return report;
}

QJsonObject NativeNotchResponseMetrics::distribution(const std::vector<double>& values)
{
    std::vector<double> kept;
    kept.reserve(values.size());
    for (double value : values) {
        if (std::isfinite(value) && value >= 0)
            kept.push_back(value);
    }
    std::sort(kept.begin(), kept.end());
    const std::size_t count = kept.size();
    auto rank = [&](double fraction) -> QJsonValue {
        if (count == 0)
            return QJsonValue(QJsonValue::Null);
        // Nearest rank, one-based: with 10 values p50 gives position 5, the fifth smallest, and
        // p95 rounds 9.5 up to 10, the largest. The clamp keeps the index inside the list.
        const auto position = static_cast<std::size_t>(std::ceil(fraction * double(count)));
        return kept[position == 0 ? 0 : std::min(count, position) - 1];
    };
    QJsonObject summary;
    summary.insert(QStringLiteral("samples"), qint64(count));
    summary.insert(QStringLiteral("p50MS"), rank(0.5));
    summary.insert(QStringLiteral("p95MS"), rank(0.95));
    summary.insert(QStringLiteral("p99MS"), rank(0.99));
    summary.insert(QStringLiteral("maximumMS"), count == 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(kept.back()));
    return summary;
}

// Returns the first problem found, or nothing when the active phases all pass. Idle and resting
// playback rows are skipped, as they don't decide coverage.
std::optional<QString> NativeNotchProbeCoverage::failure(const QJsonArray& rows)
{
    bool anyActive = false;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue phaseValue = row.value(QStringLiteral("phase"));
        if (!phaseValue.isString())
            continue;
        const QString phase = phaseValue.toString();
        const bool active = phase.endsWith(QLatin1String(".normalOpenClose"))
            || phase.endsWith(QLatin1String(".rapidReversals")) || phase == QLatin1String("playbackStartStop");
        if (!active)
            continue;
        anyActive = true;
        const QJsonValue exposed = row.value(QStringLiteral("windowExposed"));
        const QJsonValue intervals = row.value(QStringLiteral("displayIntervals"));
        // A missing key fails as well, since an undefined value is neither a true boolean nor an
        // integer.
        if (!(exposed.isBool() && exposed.toBool()) || !(isJsonInteger(intervals) && intervals.toDouble() > 0))
            return QString::fromLatin1(notExposed);
    }
    if (!anyActive)
        return QString::fromLatin1(noActivePhases);
    return std::nullopt;
}

} // namespace pierlane
