#include "recorder/capture/RecorderCursorSettings.h"

#include "foundation/Json.h"
#include "recorder/capture/RepairedNumber.h"

namespace pierlane {

QJsonObject RecorderCursorSettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("highlight"), highlight},
        {QStringLiteral("size"), size},
        {QStringLiteral("smoothing"), smoothing},
        {QStringLiteral("clickEmphasis"), clickEmphasis},
        {QStringLiteral("opacity"), opacity},
        {QStringLiteral("drawnCursor"), drawnCursor},
        {QStringLiteral("clickBounce"), clickBounce},
        {QStringLiteral("sway"), sway},
        {QStringLiteral("swayStrength"), swayStrength},
    };
}

RecorderCursorSettings RecorderCursorSettings::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("cursor"));
    const RecorderCursorSettings defaults;
    RecorderCursorSettings s;
    s.enabled = json::optionalBool(o, QStringLiteral("enabled")).value_or(defaults.enabled);
    s.highlight = json::optionalBool(o, QStringLiteral("highlight")).value_or(defaults.highlight);
    s.size = repairedNumber(json::optionalDouble(o, QStringLiteral("size")), defaults.size, 0.5, 3.0);
    s.smoothing = repairedNumber(json::optionalDouble(o, QStringLiteral("smoothing")), defaults.smoothing, 0.0, 1.0);
    s.clickEmphasis = json::optionalBool(o, QStringLiteral("clickEmphasis")).value_or(defaults.clickEmphasis);
    s.opacity = repairedNumber(json::optionalDouble(o, QStringLiteral("opacity")), defaults.opacity, 0.0, 1.0);
    s.drawnCursor = json::optionalBool(o, QStringLiteral("drawnCursor")).value_or(defaults.drawnCursor);
    s.clickBounce = json::optionalBool(o, QStringLiteral("clickBounce")).value_or(defaults.clickBounce);
    s.sway = json::optionalBool(o, QStringLiteral("sway")).value_or(defaults.sway);
    s.swayStrength =
        repairedNumber(json::optionalDouble(o, QStringLiteral("swayStrength")), defaults.swayStrength, 0.0, 1.0);
    return s;
}

} // namespace pierlane
