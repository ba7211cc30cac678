/*
 * Converts login item statuses to strings and back, with the switch as the one place that spells
 * the strings.
 */
#include "platform/LoginItem.h"

namespace pierlane {

QString rawValue(LoginItemStatus status)
{
    switch (status) {
    case LoginItemStatus::notRegistered: return QStringLiteral("notRegistered");
    case LoginItemStatus::enabled: return QStringLiteral("enabled");
    case LoginItemStatus::requiresApproval: return QStringLiteral("requiresApproval");
    case LoginItemStatus::notFound: return QStringLiteral("notFound");
    }
    return {};
}

template <> std::optional<LoginItemStatus> fromRawValue<LoginItemStatus>(const QString& raw)
{
    // Parsing searches the case list, so a status left out of that list could be written but not
    // read back. The match is exact: "Enabled" gives nothing.
    for (LoginItemStatus status : allCases<LoginItemStatus>()) {
        if (rawValue(status) == raw)
            return status;
    }
    return std::nullopt;
}

template <> const std::vector<LoginItemStatus>& allCases<LoginItemStatus>()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<LoginItemStatus> cases{LoginItemStatus::notRegistered, LoginItemStatus::enabled,
                                                    LoginItemStatus::requiresApproval, LoginItemStatus::notFound};
    return cases;
}

} // namespace pierlane
