#pragma once

// Whether the application starts when the user logs in: the application's own
// login item, which it can register and unregister.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class LoginItemStatus {
    notRegistered,    // the application does not start at login
    enabled,          // it starts at login
    requiresApproval, // registered, but the user still has to allow it
    notFound,         // there is no application to register
};

QString rawValue(LoginItemStatus status);
template <> std::optional<LoginItemStatus> fromRawValue<LoginItemStatus>(const QString& raw);
template <> const std::vector<LoginItemStatus>& allCases<LoginItemStatus>();

class LoginItem {
public:
    virtual ~LoginItem() = default;

    virtual LoginItemStatus status() const = 0;
    // Makes the application start at login. Answers nothing on success, or a
    // description of why it could not.
    virtual std::optional<QString> registerItem() = 0;
    // Stops it starting at login (nothing to do is a success). Answers nothing
    // on success, or a description of why it could not.
    virtual std::optional<QString> unregisterItem() = 0;
    // Opens the system's settings of the login items, where there are any.
    virtual void openSystemSettingsLoginItems() = 0;
};

} // namespace pierlane
