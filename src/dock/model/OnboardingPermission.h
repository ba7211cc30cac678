#pragma once

// The seven permissions the step-by-step permission guide explains, with
// everything the guide says about each: its title, why it is wanted, the
// settings pane the guide opens, the route the user follows there, the three
// steps' instructions and the connect button's label. The texts are the
// guide's own words and are shown exactly as written here.

#include "foundation/RawValue.h"

#include <QString>

#include <optional>
#include <vector>

namespace pierlane {

enum class OnboardingPermission { accessibility, screenRecording, reminders, microphone, notifications, automation, weatherLocation };

QString rawValue(OnboardingPermission permission);
template <> std::optional<OnboardingPermission> fromRawValue<OnboardingPermission>(const QString& raw);
template <> const std::vector<OnboardingPermission>& allCases<OnboardingPermission>();

QString title(OnboardingPermission permission);
QString purpose(OnboardingPermission permission);
// The pane address handed to the settings hand-off (without its scheme).
QString settingsDestination(OnboardingPermission permission);
// The human-readable route, "System Settings → Privacy & Security → ...".
QString settingsPath(OnboardingPermission permission);
// The instruction of step 2, "Return to PierLane".
QString returnInstruction(OnboardingPermission permission);

namespace PermissionGuideStep {

inline constexpr int count = 3;

// "Find the setting", "Allow access", "Return to PierLane" for steps 0-2.
QString title(int step);
// "Step 2 of 3 · Allow access".
QString heading(int step);
// The instruction of a step: steps 0 and 1 their own texts, any other step
// the return instruction.
QString instruction(OnboardingPermission permission, int step);

} // namespace PermissionGuideStep

// "Connect Reminders…", or "Requesting…" while a request is in flight.
QString connectLabel(OnboardingPermission permission, bool requesting);

} // namespace pierlane
