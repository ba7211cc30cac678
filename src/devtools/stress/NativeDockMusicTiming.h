#pragma once

// When a production music transition first showed an intermediate phase and
// when it reached its end phase, against the time it was requested.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pierlane {

struct NativeDockMusicTiming {
    double started = 0; // uptime of the request, seconds
    double target = 1;  // 1 entering music mode, 0 leaving it
    int intermediateSamples = 0;
    std::optional<double> firstProgress;
    std::optional<double> reachedTarget;
    std::optional<double> previous;

    NativeDockMusicTiming(double started, double target)
        : started(started)
        , target(target)
    {
    }

    // One evaluation of the transition with progress `progress` at uptime
    // `time`.
    void observe(double progress, double time);

    // "intermediatePhaseSamples", "firstInterpolatedPhaseMS" and
    // "targetInterpolatedPhaseMS" (null while absent).
    QJsonObject report() const;
};

// Whether a dock report's phase rows measured anything at all.
namespace NativeDockProbeCoverage {

inline constexpr const char* noActivePhases = "No active dock phases were measured";
inline constexpr const char* notExposed =
    "Active dock content was not exposed or display callbacks were absent; unlock the desktop and repeat";

// Absent when the active rows (".timedLyrics", ".rapidReversals") show a
// valid measurement, else the failure text.
std::optional<QString> failure(const QJsonArray& rows);

} // namespace NativeDockProbeCoverage

// A JSON number that is a whole number (the reports' integers).
bool isJsonInteger(const QJsonValue& value);

} // namespace pierlane
