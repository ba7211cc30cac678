/*
 * Bounds-checks the framing options and converts them to and from JSON. Decoding and checking are
 * separate steps: fromJson() accepts any numbers, and validated() returns a copy, so the two can
 * be chained.
 */
#include "recorder/project/RecorderFrameOptions.h"

#include "foundation/Json.h"
#include "recorder/project/RecorderRenderError.h"

namespace pierlane {

RecorderFrameOptions RecorderFrameOptions::validated() const
{
    requireRenderValue(withinBounds(padding, 0, 0.3));
    // At 0.5 the two corner arcs on a shorter side meet, leaving no straight part between them.
    requireRenderValue(withinBounds(cornerRadius, 0, 0.5));
    requireRenderValue(background.isValid());
    return *this;
}

QJsonObject RecorderFrameOptions::toJson() const
{
    return QJsonObject{
        {QStringLiteral("padding"), padding},
        {QStringLiteral("cornerRadius"), cornerRadius},
        {QStringLiteral("background"), background.toJson()},
    };
}

RecorderFrameOptions RecorderFrameOptions::fromJson(const QJsonObject& object)
{
    RecorderFrameOptions options;
    options.padding = json::optionalDouble(object, QStringLiteral("padding")).value_or(options.padding);
    options.cornerRadius = json::optionalDouble(object, QStringLiteral("cornerRadius")).value_or(options.cornerRadius);
    // Only a background that is present reaches the colour decoder; otherwise the default colour
    // stays.
    if (auto background = json::optionalValue(object, QStringLiteral("background")))
        options.background = RecorderRenderColor::fromJson(json::toObject(*background, QStringLiteral("background")));
    return options;
}

} // namespace pierlane
