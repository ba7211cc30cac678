#pragma once

// How the editor shapes a take's camera path: the smoothing preset, the
// largest zoom the camera may reach and the easing of focus points and zoom
// regions; and one focus point, a moment where the camera should look at a
// chosen spot.

#include "foundation/RawValue.h"
#include "recorder/capture/RecorderZoomEasing.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace pierlane {

// In the order the editor offers them.
enum class RecorderMotionPreset { gentle, balanced, quick };

// "Gentle", "Balanced", "Quick"; matched exactly, case and all.
QString rawValue(RecorderMotionPreset preset);
template <> std::optional<RecorderMotionPreset> fromRawValue<RecorderMotionPreset>(const QString& raw);
template <> const std::vector<RecorderMotionPreset>& allCases<RecorderMotionPreset>();

inline size_t qHash(RecorderMotionPreset preset, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(preset), seed);
}

// The preset's smoothing time constant in seconds: the longer, the calmer.
double smoothingTimeConstant(RecorderMotionPreset preset);

struct RecorderMotionSettings {
    static constexpr double defaultZoomStrength = 1.65;

    RecorderMotionPreset preset = RecorderMotionPreset::balanced;
    double zoomStrength = defaultZoomStrength; // 1...2
    RecorderZoomEasing easing = RecorderZoomEasing::smooth;

    // All three keys.
    QJsonObject toJson() const;
    // A missing "preset" is balanced, while an unknown one or a wrong type
    // throws JsonDecodeError. A missing or non-finite "zoomStrength" is 1.65,
    // others are clamped to 1...2, and a wrong type throws. An "easing" that
    // is missing or cannot be read at all is smooth: a project from a later
    // version with a curve this one lacks still opens.
    static RecorderMotionSettings fromJson(const QJsonValue& value);

    bool operator==(const RecorderMotionSettings&) const = default;
};

// Kept by the editor; a time in seconds and a spot as a fraction of the
// frame, x from the left edge and y from the bottom edge.
struct RecorderMotionFocus {
    QUuid id;
    double time = 0;
    QPointF point;

    bool operator==(const RecorderMotionFocus&) const = default;
};

} // namespace pierlane
