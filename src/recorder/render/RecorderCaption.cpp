/*
 * Maps a caption to JSON and back; both directions must use the same four keys, or saved captions
 * stop loading.
 */
#include "recorder/render/RecorderCaption.h"

#include "foundation/Json.h"

namespace pierlane {

QJsonObject RecorderCaption::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("text"), text},
    };
}

RecorderCaption RecorderCaption::fromJson(const QJsonValue& value)
{
    const QJsonObject object = json::toObject(value, QStringLiteral("caption"));
    // Braces evaluate left to right in member order, so the first bad key decides which error is
    // thrown.
    return RecorderCaption{json::requiredUuid(object, QStringLiteral("id")),
        json::requiredDouble(object, QStringLiteral("start")), json::requiredDouble(object, QStringLiteral("end")),
        json::requiredString(object, QStringLiteral("text"))};
}

} // namespace pierlane
