#pragma once

// The curve by which the camera eases into and out of a zoom, and towards a
// focus point. Every curve maps 0 to 0 and 1 to 1 and never decreases, so it
// can weight a blend from one camera to another.

#include "foundation/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

// In the order the editor offers them.
enum class RecorderZoomEasing { smooth, snappy, cinematic, linear };

// "Smooth", "Snappy", "Cinematic", "Linear"; matched exactly, case and all.
QString rawValue(RecorderZoomEasing easing);
template <> std::optional<RecorderZoomEasing> fromRawValue<RecorderZoomEasing>(const QString& raw);
template <> const std::vector<RecorderZoomEasing>& allCases<RecorderZoomEasing>();

inline size_t qHash(RecorderZoomEasing easing, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(easing), seed);
}

// The eased value of t. A t that is not finite counts as 0; others are
// clamped to 0...1 first.
double curve(RecorderZoomEasing easing, double t);

} // namespace pierlane
