/*
 * Checks, encodes and decodes the look of the webcam overlay. The bounds are applied by validate()
 * and not while decoding, so a decoded style may still hold values outside them.
 */
#include "recorder/project/RecorderWebcamStyle.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderColor.h"
#include "recorder/project/RecorderRenderError.h"

namespace pierlane {

void RecorderWebcamStyle::validate() const
{
    // Both ends pass, so a margin of 0 or an x of 1 is accepted. x and y are tested even when
    // customPosition is off.
    for (double value : {roundness, shadow, margin, x, y})
        requireRenderValue(withinBounds(value, 0, 1));
}

QJsonObject RecorderWebcamStyle::toJson() const
{
    return QJsonObject{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("roundness"), roundness},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("margin"), margin},
        {QStringLiteral("zoomReactive"), zoomReactive},
        {QStringLiteral("customPosition"), customPosition},
        {QStringLiteral("x"), x},
        {QStringLiteral("y"), y},
    };
}

RecorderWebcamStyle RecorderWebcamStyle::fromJson(const QJsonObject& object)
{
    // Filled by position, so the order must follow the struct's declaration; swapped neighbours of
    // the same type, such as x and y, would compile unnoticed.
    return RecorderWebcamStyle{json::requiredBool(object, QStringLiteral("enabled")),
        json::requiredDouble(object, QStringLiteral("roundness")), json::requiredDouble(object, QStringLiteral("shadow")),
        json::requiredDouble(object, QStringLiteral("margin")), json::requiredBool(object, QStringLiteral("zoomReactive")),
        json::requiredBool(object, QStringLiteral("customPosition")), json::requiredDouble(object, QStringLiteral("x")),
        json::requiredDouble(object, QStringLiteral("y"))};
}

} // namespace pierlane
