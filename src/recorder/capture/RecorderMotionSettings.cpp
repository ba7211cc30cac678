#include "recorder/capture/RecorderMotionSettings.h"

#include "foundation/Json.h"
#include "recorder/capture/RepairedNumber.h"

namespace pierlane {

QString rawValue(RecorderMotionPreset preset)
{
    switch (preset) {
    case RecorderMotionPreset::gentle: return QStringLiteral("Gentle");
    case RecorderMotionPreset::balanced: return QStringLiteral("Balanced");
    case RecorderMotionPreset::quick: return QStringLiteral("Quick");
    }
    return {};
}

template <> std::optional<RecorderMotionPreset> fromRawValue<RecorderMotionPreset>(const QString& raw)
{
    for (RecorderMotionPreset preset : allCases<RecorderMotionPreset>()) {
        if (rawValue(preset) == raw)
            return preset;
    }
    return std::nullopt;
}

template <> const std::vector<RecorderMotionPreset>& allCases<RecorderMotionPreset>()
{
    static const std::vector<RecorderMotionPreset> cases{RecorderMotionPreset::gentle, RecorderMotionPreset::balanced,
                                                         RecorderMotionPreset::quick};
    return cases;
}

double smoothingTimeConstant(RecorderMotionPreset preset)
{
    switch (preset) {
    case RecorderMotionPreset::gentle: return 0.3;
    case RecorderMotionPreset::balanced: return 0.16;
    case RecorderMotionPreset::quick: return 0.07;
    }
    return 0.16;
}

QJsonObject RecorderMotionSettings::toJson() const
{
    return QJsonObject{
        {QStringLiteral("preset"), rawValue(preset)},
        {QStringLiteral("zoomStrength"), zoomStrength},
        {QStringLiteral("easing"), rawValue(easing)},
    };
}

RecorderMotionSettings RecorderMotionSettings::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("motionSettings"));
    RecorderMotionSettings s;
    const QString presetKey = QStringLiteral("preset");
    if (auto stored = json::optionalValue(o, presetKey))
        s.preset = json::toEnum<RecorderMotionPreset>(*stored, presetKey, fromRawValue<RecorderMotionPreset>);
    s.zoomStrength =
        repairedNumber(json::optionalDouble(o, QStringLiteral("zoomStrength")), defaultZoomStrength, 1.0, 2.0);
    if (auto stored = json::optionalValue(o, QStringLiteral("easing")); stored && stored->isString())
        s.easing = fromRawValue<RecorderZoomEasing>(stored->toString()).value_or(RecorderZoomEasing::smooth);
    return s;
}

} // namespace pierlane
