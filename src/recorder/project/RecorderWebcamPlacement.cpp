/*
 * Names the overlay corners for JSON, and checks, encodes and decodes one webcam piece. Decoding
 * checks no ranges, so validated() must run before timelineDuration() is relied on.
 */
#include "recorder/project/RecorderWebcamPlacement.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"

#include <cmath>

namespace pierlane {

QString rawValue(RecorderWebcamPosition position)
{
    using P = RecorderWebcamPosition;
    switch (position) {
    case P::bottomRight: return QStringLiteral("bottomRight");
    case P::bottomLeft: return QStringLiteral("bottomLeft");
    case P::topRight: return QStringLiteral("topRight");
    case P::topLeft: return QStringLiteral("topLeft");
    }
    return {};
}

template <> std::optional<RecorderWebcamPosition> fromRawValue<RecorderWebcamPosition>(const QString& raw)
{
    return caseWithRawValue<RecorderWebcamPosition>(raw);
}

template <> const std::vector<RecorderWebcamPosition>& allCases<RecorderWebcamPosition>()
{
    using P = RecorderWebcamPosition;
    // Kept in the order of the enum's declaration; a new corner goes here and into rawValue().
    static const std::vector<P> cases{P::bottomRight, P::bottomLeft, P::topRight, P::topLeft};
    return cases;
}

RecorderWebcamSegment RecorderWebcamSegment::validated() const
{
    requireRenderValue(sourceURL.isLocalFile());
    requireRenderValue(std::isfinite(sourceStart) && std::isfinite(sourceEnd) && std::isfinite(timelineStart));
    // With the speed at least 0.25, the division in timelineDuration() below cannot be by zero.
    requireRenderValue(withinBounds(speed, 0.25, 4));
    requireRenderValue(timelineStart >= 0 && sourceStart < sourceEnd && sourceStart >= 0);
    // Finite times can still overflow when divided: a piece from 0 to 1e308 at speed 0.25 would
    // last 4e308 seconds, more than a double holds, and comes out infinite.
    requireRenderValue(std::isfinite(timelineDuration()));
    return *this;
}

QJsonObject RecorderWebcamSegment::toJson() const
{
    return QJsonObject{
        {QStringLiteral("sourceURL"), json::urlText(sourceURL)},
        {QStringLiteral("sourceStart"), sourceStart},
        {QStringLiteral("sourceEnd"), sourceEnd},
        {QStringLiteral("timelineStart"), timelineStart},
        {QStringLiteral("speed"), speed},
    };
}

RecorderWebcamSegment RecorderWebcamSegment::fromJson(const QJsonObject& object)
{
    // The values are matched to the members by position. Four of them are doubles, so swapping two
    // lines here or reordering the struct would still compile and mix up the times.
    return RecorderWebcamSegment{json::requiredUrl(object, QStringLiteral("sourceURL")),
        json::requiredDouble(object, QStringLiteral("sourceStart")),
        json::requiredDouble(object, QStringLiteral("sourceEnd")),
        json::requiredDouble(object, QStringLiteral("timelineStart")),
        json::requiredDouble(object, QStringLiteral("speed"))};
}

} // namespace pierlane
