#pragma once

// The seven permissions the step-by-step permission guide explains, with
// everything the guide says about each: its title, why it is wanted, what
// PierLane checks for it on this desktop, what the guide's button opens (if
// anything), the three steps' instructions and the connect button's label.
// The texts are the guide's own words and are shown exactly as written here.
//
// X11 has no per-application privacy switches: a guide says what is really
// checked here and how to get it, and its button opens the desktop's own
// program for that need when one is installed, or is not shown.

#include "foundation/RawValue.h"
#include "platform/PermissionSettingsHandoff.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace pierlane {

enum class OnboardingPermission { accessibility, screenRecording, reminders, microphone, notifications, automation, weatherLocation };

QString rawValue(OnboardingPermission permission);
template <> std::optional<OnboardingPermission> fromRawValue<OnboardingPermission>(const QString& raw);
template <> const std::vector<OnboardingPermission>& allCases<OnboardingPermission>();

QString title(OnboardingPermission permission);
QString purpose(OnboardingPermission permission);
// What PierLane checks for the permission on this desktop and how to get
// it, in one or two lines.
QString checkText(OnboardingPermission permission);

// What a guide says and what its button does.
struct PermissionGuideRule {
    QString check;                        // checkText()
    std::optional<SettingsTarget> target; // what the button opens; none: no button
    QString actionLabel;                  // the button's text, with a target

    friend bool operator==(const PermissionGuideRule&, const PermissionGuideRule&) = default;
};

// Whether a desktop entry with a desktop-file id is installed.
using InstalledEntry = std::function<bool(const QString& desktopFileId)>;

// The sound settings programs, preferred first: the one installed opens
// for the microphone and the camera.
const QStringList& soundSettingsEntries();
// The first of soundSettingsEntries() installed, as a target.
std::optional<SettingsTarget> soundSettingsTarget(const InstalledEntry& installed);

// The guide for `permission`: `installed` says which settings programs are
// there, `calendarFolder` is where the calendar store reads its files
// (empty: none, and the reminders guide has no button).
PermissionGuideRule permissionGuideRule(OnboardingPermission permission, const InstalledEntry& installed,
                                        const QString& calendarFolder);
// The same over what the hand-off's programs say.
PermissionGuideRule permissionGuideRule(OnboardingPermission permission, const PermissionSettingsHandoff& handoff);
// Opens the guide's target through the hand-off; false when there is none
// or it could not open.
bool openPermissionSettings(OnboardingPermission permission, PermissionSettingsHandoff& handoff);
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
