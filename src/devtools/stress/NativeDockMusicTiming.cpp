/*
 * Times one music transition from its evaluated progress values, and separately judges whether a
 * dock report's rows hold a usable measurement. observe() keeps the first in-between time and the
 * first arrival after it, which report() turns into milliseconds since the request. failure()
 * returns at the first bad active row and otherwise complains only if no active row was found.
 */
#include "devtools/stress/NativeDockMusicTiming.h"

#include <QJsonArray>
#include <QJsonValue>

#include <cmath>

namespace pierlane {

void NativeDockMusicTiming::observe(double progress, double time)
{
    // Dropping times before the request keeps the reported delays from going negative.
    if (!std::isfinite(progress) || time < started)
        return;
    // A repeated evaluation of the same value is not a new sample.
    if (previous && progress == *previous)
        return;
    previous = progress;
    if (progress > 0.001 && progress < 0.999) {
        intermediateSamples += 1;
        if (!firstProgress)
            firstProgress = time;
    }
    // Arrival needs an in-between value first: a jump from 0 straight to 1 leaves reachedTarget
    // empty, which report() writes as null.
    if (intermediateSamples > 0 && std::fabs(progress - target) <= 0.001 && !reachedTarget)
        reachedTarget = time;
}

QJsonObject NativeDockMusicTiming::report() const
{
    auto since = [this](const std::optional<double>& time) {
        return time ? QJsonValue((*time - started) * 1000.0) : QJsonValue(QJsonValue::Null);
    };
    QJsonObject report;
    report.insert(QStringLiteral("intermediatePhaseSamples"), intermediateSamples);
    report.insert(QStringLiteral("firstInterpolatedPhaseMS"), since(firstProgress));
    report.insert(QStringLiteral("targetInterpolatedPhaseMS"), since(reachedTarget));
    return report;
}

bool isJsonInteger(const QJsonValue& value)
{
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && std::floor(number) == number;
}

std::optional<QString> NativeDockProbeCoverage::failure(const QJsonArray& rows)
{
    bool anyActive = false;
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QString phase = row.value(QStringLiteral("phase")).toString();
        if (!phase.endsWith(QLatin1String(".timedLyrics")) && !phase.endsWith(QLatin1String(".rapidReversals")))
            continue;
        anyActive = true;
        const QJsonValue intervals = row.value(QStringLiteral("displayIntervals"));
        const QJsonValue live = row.value(QStringLiteral("contentLive"));
        const QJsonValue exposed = row.value(QStringLiteral("dockExposed"));
        // A missing key gives an undefined value, neither number nor bool, so an incomplete row
        // fails as well.
        const bool valid = isJsonInteger(intervals) && intervals.toDouble() > 0 && live.isBool() && live.toBool()
            && exposed.isBool() && exposed.toBool();
        if (!valid)
            return QString::fromLatin1(notExposed);
    }
    if (!anyActive)
        return QString::fromLatin1(noActivePhases);
    return std::nullopt;
}

} // namespace pierlane
