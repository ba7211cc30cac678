/*
 * Plain values for permission readings: a fresh snapshot reports nothing granted, and two
 * snapshots compare member by member, so a holder can tell whether a reading brought anything new.
 */
#pragma once

// The access states of the privacy permissions at one moment.

#include "foundation/RawValue.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class AccessState { notRequested, allowed, denied, restricted, limited };

QString rawValue(AccessState state);
template <> std::optional<AccessState> fromRawValue<AccessState>(const QString& raw);
template <> const std::vector<AccessState>& allCases<AccessState>();

struct PermissionSnapshot {
    bool accessibility = false;
    bool screenRecording = false;
    AccessState microphone = AccessState::notRequested;
    AccessState calendar = AccessState::notRequested;
    AccessState reminders = AccessState::notRequested;
    AccessState notifications = AccessState::notRequested;

    // Being defaulted, the comparison also takes in fields added later, so a new permission counts
    // as a difference without an edit here.
    friend bool operator==(const PermissionSnapshot&, const PermissionSnapshot&) = default;
};

} // namespace pierlane

Q_DECLARE_METATYPE(pierlane::PermissionSnapshot)
