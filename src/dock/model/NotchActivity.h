#pragma once

// The notch's tabs. The raw value is the tab title, which is also how a tab
// is stored in the user defaults.

#include "foundation/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class NotchActivity {
    music, agenda, camera, recording, usage, script, buddy, routines, focus, home, files, clipboard,
};

QString rawValue(NotchActivity activity);
template <> std::optional<NotchActivity> fromRawValue<NotchActivity>(const QString& raw);
template <> const std::vector<NotchActivity>& allCases<NotchActivity>();
QString symbol(NotchActivity activity); // system symbol name
// The tabs the notch offers: every activity but buddy and routines, in order.
std::vector<NotchActivity> availableNotchActivities();

inline size_t qHash(NotchActivity activity, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(activity), seed);
}

} // namespace pierlane
