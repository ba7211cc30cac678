#pragma once

// The state of one permission as a permission guide shows it: its access
// state (absent when it cannot be checked here), whether a request for it is
// in flight, and an optional line that explains more.

#include "dock/model/OnboardingPermission.h"
#include "dock/model/PermissionSnapshot.h"

#include <QHash>
#include <QString>

#include <optional>

namespace pierlane {

struct PermissionGuideConnection {
    std::optional<AccessState> access;
    bool isRequesting = false;
    std::optional<QString> detail;

    // "Requesting…" while a request runs, "Not checked" without a state,
    // else the state's word ("Not connected", "Allowed", ...).
    QString label() const;

    friend bool operator==(const PermissionGuideConnection&, const PermissionGuideConnection&) = default;
};

// The guides' connection table, one entry per permission.
using PermissionGuideConnections = QHash<OnboardingPermission, PermissionGuideConnection>;

// The word for a present access state, shared by the guides and the
// overview: "Not connected", "Allowed", "Not allowed", "Restricted by the system",
// "Write-only access".
QString accessStateLabel(AccessState state);

} // namespace pierlane
