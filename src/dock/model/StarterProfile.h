#pragma once

#include "foundation/RawValue.h"

#include <QString>
#include <optional>
#include <vector>

namespace pierlane {

// The kind of a built-in profile. Built-in profiles are found by kind, never
// by name: the user may rename them.
enum class StarterProfile { standard, home, work };

QString rawValue(StarterProfile kind);
template <> std::optional<StarterProfile> fromRawValue<StarterProfile>(const QString& raw);
template <> const std::vector<StarterProfile>& allCases<StarterProfile>();
// The name a built-in profile gets when it is made: "Default", "Home", "Work".
QString defaultName(StarterProfile kind);

} // namespace pierlane
