/*
 * Maps each tier to its stored word, display name, download size and folder. The stored word is
 * both the saved selection and the folder name, so changing one would lose track of earlier
 * choices and installed files.
 */
#include "tools/voice/ScriptModelTier.h"

#include "platform/DataFolder.h"

#include <QDir>

namespace pierlane::ScriptModelTiers {

QString rawValue(ScriptModelTier tier)
{
    switch (tier) {
    case ScriptModelTier::good:
        return QStringLiteral("good");
    case ScriptModelTier::better:
        return QStringLiteral("better");
    case ScriptModelTier::best:
        return QStringLiteral("best");
    }
    return {};
}

std::optional<ScriptModelTier> fromRawValue(const QString& text)
{
    for (ScriptModelTier tier : allCases) {
        if (rawValue(tier) == text)
            return tier;
    }
    return std::nullopt;
}

QString displayName(ScriptModelTier tier)
{
    // Indexing the first letter needs a non-empty word, which each of the three named tiers has.
    QString name = rawValue(tier);
    name[0] = name[0].toUpper();
    return name;
}

std::int64_t downloadBytes(ScriptModelTier tier)
{
    switch (tier) {
    case ScriptModelTier::good:
        return 45'233'659;
    case ScriptModelTier::better:
        // The US English model of the speech package, its dictionary
        // included: the one model behind the tiers.
        return 9'880'081;
    case ScriptModelTier::best:
        return 269'141'623;
    }
    return 0;
}

QString sizeLabel(ScriptModelTier tier)
{
    // Whole megabytes, halves away from zero (the sizes are positive).
    const std::int64_t bytes = downloadBytes(tier);
    // Adding half a megabyte before the division rounds to the nearest: 9,880,081 becomes
    // 10,380,081 and gives 10, while 45,233,659 becomes 45,733,659 and gives 45.
    const std::int64_t megabytes = (bytes + 500'000) / 1'000'000;
    return QStringLiteral("%1 MB").arg(megabytes);
}

std::optional<QString> directory(ScriptModelTier tier)
{
    // Without a support folder there is no path at all, rather than a relative one.
    const std::optional<QString> support = DataFolder::applicationSupport();
    if (!support)
        return std::nullopt;
    return QDir::cleanPath(*support + QStringLiteral("/SpeechModels/") + rawValue(tier));
}

} // namespace pierlane::ScriptModelTiers
