#pragma once

// Following each requested notch transition from the request to the
// animator's completion, summing the transitions of one direction in one
// phase, and summarising millisecond lists by nearest-rank percentiles.
// Plain values: every time is handed in, in seconds of uptime.

#include <QJsonArray>
#include <QJsonObject>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

struct NativeNotchTransitionTiming {
    double started = 0;
    QSizeF from;
    QSizeF target;
    QSizeF latest;
    std::optional<double> firstChangedFrame;
    std::optional<double> firstTargetProgress;
    std::optional<double> firstDisplayCallback;
    std::optional<double> firstDisplayAfterChange;
    std::optional<double> completed;

    NativeNotchTransitionTiming(double started, QSizeF from, QSizeF target)
        : started(started)
        , from(from)
        , target(target)
        , latest(from)
    {
    }

    // The animator reported `size` at `time`.
    void observe(QSizeF size, double time);
    // The display sampler ticked at `time`.
    void display(double time);
};

// The length of the width and height difference of two sizes.
double sizeDistance(QSizeF a, QSizeF b);

struct NativeNotchResponseMetrics {
    int requests = 0;
    int completed = 0;
    int interrupted = 0;
    int timedOut = 0;
    int completionWithoutTarget = 0;
    std::vector<double> changed;
    std::vector<double> progress;
    std::vector<double> display;
    std::vector<double> displayAfterChange;
    std::vector<double> completion;

    // A completion this far (points) or nearer from the target reached it.
    static constexpr double targetTolerance = 0.5;

    void record(const NativeNotchTransitionTiming& timing, bool interrupted);
    QJsonObject report() const;

    // "samples", "p50MS", "p95MS", "p99MS", "maximumMS" over the finite,
    // non-negative values; nulls when none is kept.
    static QJsonObject distribution(const std::vector<double>& values);
};

namespace NativeNotchProbeCoverage {

inline constexpr const char* noActivePhases = "No active notch phases were measured";
inline constexpr const char* notExposed =
    "Active notch content was not exposed or display callbacks were absent; unlock the desktop and repeat";

std::optional<QString> failure(const QJsonArray& rows);

} // namespace NativeNotchProbeCoverage

} // namespace pierlane
