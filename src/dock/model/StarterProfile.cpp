/*
 * Ties each built-in kind to its stored text and its initial display name, and reads the text back
 * by searching the list of kinds. A new kind needs a case in both switches and an entry in
 * allCases, or fromRawValue will not find it.
 */
#include "dock/model/StarterProfile.h"

namespace pierlane {

QString rawValue(StarterProfile kind)
{
    switch (kind) {
    case StarterProfile::standard:
        return QStringLiteral("standard");
    case StarterProfile::home:
        return QStringLiteral("home");
    case StarterProfile::work:
        return QStringLiteral("work");
    }
    return {};
}

template <> std::optional<StarterProfile> fromRawValue<StarterProfile>(const QString& raw)
{
    // The match is exact and case-sensitive: "home" gives the home kind, "Home" gives nothing.
    for (StarterProfile kind : allCases<StarterProfile>()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

template <> const std::vector<StarterProfile>& allCases<StarterProfile>()
{
    static const std::vector<StarterProfile> all{StarterProfile::standard, StarterProfile::home, StarterProfile::work};
    return all;
}

QString defaultName(StarterProfile kind)
{
    switch (kind) {
    case StarterProfile::standard:
        return QStringLiteral("Default");
    case StarterProfile::home:
        return QStringLiteral("Home");
    case StarterProfile::work:
        return QStringLiteral("Work");
    }
    return {};
}

} // namespace pierlane
