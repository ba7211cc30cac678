/*
 * Checks that a colour's three components lie from 0 to 1 and converts it to and from JSON.
 */
#include "recorder/project/RecorderRenderColor.h"

#include "foundation/Json.h"

#include <cmath>

namespace pierlane {

bool withinBounds(double value, double low, double high)
{
    // Both bounds are included; NaN and infinities fail whatever the bounds.
    return std::isfinite(value) && value >= low && value <= high;
}

bool RecorderRenderColor::isValid() const
{
    return withinBounds(red, 0, 1) && withinBounds(green, 0, 1) && withinBounds(blue, 0, 1);
}

QJsonObject RecorderRenderColor::toJson() const
{
    return QJsonObject{{QStringLiteral("red"), red}, {QStringLiteral("green"), green}, {QStringLiteral("blue"), blue}};
}

RecorderRenderColor RecorderRenderColor::fromJson(const QJsonObject& object)
{
    // Values are taken as read, without a range check; `isValid` is a separate call.
    return RecorderRenderColor{json::requiredDouble(object, QStringLiteral("red")),
        json::requiredDouble(object, QStringLiteral("green")), json::requiredDouble(object, QStringLiteral("blue"))};
}

} // namespace pierlane
