#pragma once

// The three voice model sizes. Each lives in a folder of its own under the
// user's data folder (PierLane/SpeechModels/<raw value>); every list of
// tiers in the program is in the order good, better, best. Only the tiers
// the manifest has a model for are offered (ScriptModelSecurity::
// offeredTiers): the shipped one holds the speech package's model alone,
// behind better.

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace pierlane {

enum class ScriptModelTier { good, better, best };

namespace ScriptModelTiers {

inline constexpr std::array<ScriptModelTier, 3> allCases = {ScriptModelTier::good, ScriptModelTier::better,
                                                            ScriptModelTier::best};

// "good", "better", "best".
QString rawValue(ScriptModelTier tier);
// Exactly the three raw values; anything else (other letter case
// included) gives nothing.
std::optional<ScriptModelTier> fromRawValue(const QString& text);
// The raw value with a capital first letter.
QString displayName(ScriptModelTier tier);
// The tier's fixed download size in bytes.
std::int64_t downloadBytes(ScriptModelTier tier);
// The download size in whole megabytes (halves away from zero), "10 MB".
QString sizeLabel(ScriptModelTier tier);
// The tier's folder, $XDG_DATA_HOME/PierLane/SpeechModels/<raw value>, as a
// clean absolute path; nothing without a per-user data folder. The folder
// need not exist.
std::optional<QString> directory(ScriptModelTier tier);

} // namespace ScriptModelTiers

inline size_t qHash(ScriptModelTier tier, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(tier), seed);
}

} // namespace pierlane
