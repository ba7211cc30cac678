#pragma once

#include "dock/model/DockConfiguration.h"
#include "dock/model/StarterProfile.h"

#include <QJsonObject>
#include <QUuid>
#include <optional>

namespace pierlane {

// One profile: a saved, named dock.
struct SavedPreset {
    QUuid id;
    QString name;
    DockConfiguration configuration;
    std::optional<StarterProfile> starter;

    QJsonObject toJson() const;
    // Strict: a missing or malformed required key throws JsonDecodeError.
    static SavedPreset fromJson(const QJsonValue& value);

    bool operator==(const SavedPreset&) const = default;
};

} // namespace pierlane
