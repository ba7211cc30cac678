/*
 * Writes a zoom region as a JSON object and reads one back, repairing the spot and the zoom on the
 * way in.
 */
#include "recorder/capture/RecorderZoomRegion.h"

#include "foundation/Json.h"
#include "recorder/capture/RepairedNumber.h"

namespace pierlane {

QJsonObject RecorderZoomRegion::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("start"), start},
        {QStringLiteral("end"), end},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
        {QStringLiteral("zoom"), zoom},
    };
}

RecorderZoomRegion RecorderZoomRegion::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("zoom region"));
    RecorderZoomRegion region;
    region.id = json::requiredUuid(o, QStringLiteral("id"));
    // An end before the start gets through unchanged, so users of the span cannot count on its
    // order.
    region.start = json::requiredDouble(o, QStringLiteral("start"));
    region.end = json::requiredDouble(o, QStringLiteral("end"));
    // Read as optional so that a missing key reaches the repair as well. An x of 1.4 becomes 1.0,
    // and a zoom of 0.5 becomes 1.0.
    region.x = repairedNumber(json::optionalDouble(o, QStringLiteral("x")), defaultX, 0.0, 1.0);
    region.y = repairedNumber(json::optionalDouble(o, QStringLiteral("y")), defaultY, 0.0, 1.0);
    region.zoom = repairedNumber(json::optionalDouble(o, QStringLiteral("zoom")), defaultZoom, 1.0, 2.0);
    return region;
}

} // namespace pierlane
