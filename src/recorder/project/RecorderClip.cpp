/*
 * Applies the scene rule and converts scenes to and from JSON. fromJson() ends with validate(), so
 * it can throw a RecorderTimelineException as well as a JSON error, and a scene it returns has
 * passed the rule.
 */
#include "recorder/project/RecorderClip.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderTimelineError.h"

#include <cmath>

namespace pierlane {

namespace {
constexpr double kLongestSceneSource = 604800; // seven days
constexpr double kShortestEditedLength = 0.1;
// Lets a length that rounding leaves just short of the minimum pass, such as 0.3 - 0.2, which is
// slightly below 0.1 in doubles.
constexpr double kLengthTolerance = 1e-9;
} // namespace

void RecorderClip::validate() const
{
    if (!sourceURL.isLocalFile())
        throw RecorderTimelineException(RecorderTimelineError::nonLocalMedia);
    // Written so that a NaN fails each comparison.
    if (!(std::isfinite(speed) && speed >= 0.25 && speed <= 4))
        throw RecorderTimelineException(RecorderTimelineError::invalidSpeed);
    if (!(std::isfinite(start) && std::isfinite(end) && start >= 0 && start < end && end <= kLongestSceneSource))
        throw RecorderTimelineException(RecorderTimelineError::invalidRange);
    // The speed was checked above, so the divisor is at least 0.25. A 0.2 s range lasts 0.1 s at
    // speed 2 and passes, but 0.05 s at speed 4 and fails.
    const double length = editedLength();
    if (!(std::isfinite(length) && length + kLengthTolerance >= kShortestEditedLength))
        throw RecorderTimelineException(RecorderTimelineError::invalidRange);
}

QJsonObject RecorderClip::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("sourceURL"), json::urlText(sourceURL)},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("speed"), speed},
    };
}

RecorderClip RecorderClip::fromJson(const QJsonObject& object)
{
    RecorderClip clip;
    // Decoding the same object without an id twice gives two different ids, so the two scenes
    // compare unequal.
    clip.id = json::optionalUuid(object, QStringLiteral("id")).value_or(QUuid::createUuid());
    clip.sourceURL = json::requiredUrl(object, QStringLiteral("sourceURL"));
    clip.start = json::requiredDouble(object, QStringLiteral("start"));
    clip.end = json::requiredDouble(object, QStringLiteral("end"));
    clip.speed = json::optionalDouble(object, QStringLiteral("speed")).value_or(1);
    clip.validate();
    return clip;
}

} // namespace pierlane
