/*
 * Turns a saved profile into a JSON object and back under the same keys, leaving the dock settings
 * to DockConfiguration's own conversion. Required keys are read strictly, so a failed read throws
 * instead of returning a half-filled preset.
 */
#include "dock/model/SavedPreset.h"

#include "foundation/Json.h"

namespace pierlane {

QJsonObject SavedPreset::toJson() const
{
    QJsonObject object{
        {QStringLiteral("id"), json::uuidText(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("configuration"), configuration.toJson()},
    };
    // The key is left out when there is no kind, and fromJson then leaves starter empty.
    if (starter)
        object.insert(QStringLiteral("starter"), rawValue(*starter));
    return object;
}

SavedPreset SavedPreset::fromJson(const QJsonValue& value)
{
    const QJsonObject o = json::toObject(value, QStringLiteral("preset"));
    SavedPreset preset;
    preset.id = json::requiredUuid(o, QStringLiteral("id"));
    preset.name = json::requiredString(o, QStringLiteral("name"));
    preset.configuration = DockConfiguration::fromJson(json::requiredValue(o, QStringLiteral("configuration")));
    if (auto starter = json::optionalValue(o, QStringLiteral("starter")))
        preset.starter = json::toEnum<StarterProfile>(*starter, QStringLiteral("starter"), fromRawValue<StarterProfile>);
    return preset;
}

} // namespace pierlane
