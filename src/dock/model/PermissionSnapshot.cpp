/*
 * Gives each access state a fixed text and finds the state for a text again. The reverse lookup
 * walks the list of cases and compares against the forward mapping, so the spellings live in one
 * place only.
 */
#include "dock/model/PermissionSnapshot.h"

namespace pierlane {

QString rawValue(AccessState state)
{
    switch (state) {
    case AccessState::notRequested: return QStringLiteral("notRequested");
    case AccessState::allowed: return QStringLiteral("allowed");
    case AccessState::denied: return QStringLiteral("denied");
    case AccessState::restricted: return QStringLiteral("restricted");
    case AccessState::limited: return QStringLiteral("limited");
    }
    return {};
}

template <> std::optional<AccessState> fromRawValue<AccessState>(const QString& raw)
{
    for (AccessState state : allCases<AccessState>()) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

template <> const std::vector<AccessState>& allCases<AccessState>()
{
    // A state missing from this list would still turn into text but never parse back, and the
    // compiler does not check it.
    static const std::vector<AccessState> cases{AccessState::notRequested, AccessState::allowed,
                                                AccessState::denied, AccessState::restricted,
                                                AccessState::limited};
    return cases;
}

} // namespace pierlane
