/*
 * Checks an audio region and converts it to and from JSON. fromJson() asks only that the keys are
 * there with the right types, so a decoded region can still have speed 0, by which
 * timelineLength() would divide; validate() has to come first.
 */
#include "recorder/project/RecorderAudioRegion.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"

#include <cmath>

namespace pierlane {

namespace {
constexpr double kLongestAudioSource = 86400; // a day
// Absorbs rounding when the fades fill the region: 0.1 + 0.2 comes out slightly above 0.3 and
// would otherwise fail against a length of 0.3.
constexpr double kFadeTolerance = 0.000001;
} // namespace

// The && chain stops at the first failure, so speed is known to be at least 0.25 before
// timelineLength() divides by it. Ten source seconds at speed 2 last 5, so fades of 2 and 3 pass
// while 3 and 3 fail.
void RecorderAudioRegion::validate() const
{
    bool finite = true;
    for (double value : {sourceStart, sourceEnd, start, speed, volume, fadeIn, fadeOut})
        finite = finite && std::isfinite(value);
    // One combined test, written so that a NaN anywhere fails it.
    requireRenderValue(sourceURL.isLocalFile() && finite && sourceStart >= 0 && sourceStart < sourceEnd
        && sourceEnd <= kLongestAudioSource && start >= 0 && withinBounds(speed, 0.25, 4) && withinBounds(volume, 0, 2)
        && fadeIn >= 0 && fadeOut >= 0 && timelineLength() + kFadeTolerance >= fadeIn + fadeOut);
}

QJsonObject RecorderAudioRegion::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("sourceURL"), json::urlText(sourceURL)},
        {QStringLiteral("sourceStart"), sourceStart},
        {QStringLiteral("sourceEnd"), sourceEnd},
        {QStringLiteral("start"), start},
        {QStringLiteral("speed"), speed},
        {QStringLiteral("volume"), volume},
        {QStringLiteral("fadeIn"), fadeIn},
        {QStringLiteral("fadeOut"), fadeOut},
    };
}

RecorderAudioRegion RecorderAudioRegion::fromJson(const QJsonObject& object)
{
    // Values are matched to fields by position, so this order must follow the struct's
    // declaration; swapping two doubles would still compile.
    return RecorderAudioRegion{json::requiredUuid(object, QStringLiteral("id")),
        json::requiredUrl(object, QStringLiteral("sourceURL")), json::requiredDouble(object, QStringLiteral("sourceStart")),
        json::requiredDouble(object, QStringLiteral("sourceEnd")), json::requiredDouble(object, QStringLiteral("start")),
        json::requiredDouble(object, QStringLiteral("speed")), json::requiredDouble(object, QStringLiteral("volume")),
        json::requiredDouble(object, QStringLiteral("fadeIn")), json::requiredDouble(object, QStringLiteral("fadeOut"))};
}

} // namespace pierlane
