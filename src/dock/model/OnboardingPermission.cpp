#include "dock/model/OnboardingPermission.h"

namespace pierlane {

namespace {

const QString securityPrefix = QStringLiteral("com.apple.preference.security?");
const QString privacyPathPrefix = QStringLiteral("System Settings → Privacy & Security → ");
const QString requestingLabel = QStringLiteral("Requesting…");

} // namespace

QString rawValue(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility: return QStringLiteral("accessibility");
    case OnboardingPermission::screenRecording: return QStringLiteral("screenRecording");
    case OnboardingPermission::reminders: return QStringLiteral("reminders");
    case OnboardingPermission::microphone: return QStringLiteral("microphone");
    case OnboardingPermission::notifications: return QStringLiteral("notifications");
    case OnboardingPermission::automation: return QStringLiteral("automation");
    case OnboardingPermission::weatherLocation: return QStringLiteral("weatherLocation");
    }
    return {};
}

template <> std::optional<OnboardingPermission> fromRawValue<OnboardingPermission>(const QString& raw)
{
    for (OnboardingPermission permission : allCases<OnboardingPermission>()) {
        if (rawValue(permission) == raw)
            return permission;
    }
    return std::nullopt;
}

template <> const std::vector<OnboardingPermission>& allCases<OnboardingPermission>()
{
    static const std::vector<OnboardingPermission> cases{
        OnboardingPermission::accessibility, OnboardingPermission::screenRecording, OnboardingPermission::reminders,
        OnboardingPermission::microphone,    OnboardingPermission::notifications,   OnboardingPermission::automation,
        OnboardingPermission::weatherLocation};
    return cases;
}

QString title(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility: return QStringLiteral("Accessibility");
    case OnboardingPermission::screenRecording: return QStringLiteral("Screen Recording");
    case OnboardingPermission::reminders: return QStringLiteral("Reminders");
    case OnboardingPermission::microphone: return QStringLiteral("Microphone");
    case OnboardingPermission::notifications: return QStringLiteral("Notifications");
    case OnboardingPermission::automation: return QStringLiteral("Automation");
    case OnboardingPermission::weatherLocation: return QStringLiteral("Weather Location");
    }
    return {};
}

QString purpose(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility:
        return QStringLiteral("Optional for fullscreen detection and window actions you choose. The system grants broad "
                              "access to other apps’ interfaces.");
    case OnboardingPermission::screenRecording:
        return QStringLiteral("Optional for window previews. Basic widgets and glass do not capture your screen.");
    case OnboardingPermission::reminders:
        return QStringLiteral(
            "Optional for viewing and managing your reminders. Calendar access is not needed for this step.");
    case OnboardingPermission::microphone:
        return QStringLiteral("Used only when you start a voice recording. Recordings stay in your Music folder.");
    case OnboardingPermission::notifications:
        return QStringLiteral("Optional for focus and water alerts. Nothing is scheduled until you enable a reminder.");
    case OnboardingPermission::automation:
        return QStringLiteral("Optional for browser music and Safari search. Browser music checks the selected tab’s "
                              "URL and title on this computer.");
    case OnboardingPermission::weatherLocation:
        return QStringLiteral("Optional for local weather using your approximate location. Other dock features work "
                              "without location access.");
    }
    return {};
}

QString settingsDestination(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility: return securityPrefix + QStringLiteral("Privacy_Accessibility");
    case OnboardingPermission::screenRecording: return securityPrefix + QStringLiteral("Privacy_ScreenCapture");
    case OnboardingPermission::reminders: return securityPrefix + QStringLiteral("Privacy_Reminders");
    case OnboardingPermission::microphone: return securityPrefix + QStringLiteral("Privacy_Microphone");
    case OnboardingPermission::notifications: return QStringLiteral("com.apple.Notifications-Settings.extension");
    case OnboardingPermission::automation: return securityPrefix + QStringLiteral("Privacy_Automation");
    case OnboardingPermission::weatherLocation: return securityPrefix + QStringLiteral("Privacy_LocationServices");
    }
    return {};
}

QString settingsPath(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility: return privacyPathPrefix + QStringLiteral("Accessibility");
    case OnboardingPermission::screenRecording:
        return privacyPathPrefix + QStringLiteral("Screen & System Audio Recording");
    case OnboardingPermission::reminders: return privacyPathPrefix + QStringLiteral("Reminders");
    case OnboardingPermission::microphone: return privacyPathPrefix + QStringLiteral("Microphone");
    case OnboardingPermission::notifications: return QStringLiteral("System Settings → Notifications → PierLane");
    case OnboardingPermission::automation: return privacyPathPrefix + QStringLiteral("Automation");
    case OnboardingPermission::weatherLocation: return privacyPathPrefix + QStringLiteral("Location Services");
    }
    return {};
}

QString returnInstruction(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::screenRecording:
        return QStringLiteral("Quit and reopen PierLane if the system asks, then use Verify access in Permissions. Reading "
                              "this guide does not grant access.");
    case OnboardingPermission::automation:
        return QStringLiteral("Return to PierLane and retry the browser feature. Automation access is checked for the "
                              "selected browser.");
    default:
        return QStringLiteral("Return to PierLane. Permissions rechecks access when you return. You can leave this "
                              "optional feature disconnected.");
    }
}

namespace PermissionGuideStep {

QString title(int step)
{
    switch (step) {
    case 0: return QStringLiteral("Find the setting");
    case 1: return QStringLiteral("Allow access");
    default: return QStringLiteral("Return to PierLane");
    }
}

QString heading(int step)
{
    const int shown = step < 0 ? 0 : (step >= count ? count - 1 : step);
    return QStringLiteral("Step %1 of %2 · %3").arg(shown + 1).arg(count).arg(title(shown));
}

QString instruction(OnboardingPermission permission, int step)
{
    if (step == 0) {
        const QString pane = permission == OnboardingPermission::notifications ? QStringLiteral("Notifications")
                                                                               : QStringLiteral("Privacy & Security");
        return QStringLiteral("Open System Settings and choose ") + pane + QLatin1Char('.');
    }
    if (step != 1)
        return returnInstruction(permission);
    switch (permission) {
    case OnboardingPermission::accessibility:
        return QStringLiteral("Enable PierLane. If it is missing, use + to add the copy of PierLane you are running.");
    case OnboardingPermission::screenRecording:
        return QStringLiteral("Enable PierLane. On some system versions this pane is called Screen Recording. If "
                              "PierLane is missing, use Verify access in Permissions first.");
    case OnboardingPermission::reminders:
        return QStringLiteral("Enable PierLane. If it is missing, use Connect Reminders in Permissions first and "
                              "respond to the system’s prompt.");
    case OnboardingPermission::microphone:
        return QStringLiteral("Enable PierLane. If it is missing, use Microphone → Connect in Permissions first and "
                              "respond to the system’s prompt.");
    case OnboardingPermission::notifications:
        return QStringLiteral(
            "Turn on Allow notifications. If PierLane is missing, use Notifications → Connect in Permissions first.");
    case OnboardingPermission::automation:
        return QStringLiteral("Expand PierLane and enable Safari. If it is missing, select Safari in Browser "
                              "Automation and use Connect browser in Permissions first. Other browsers need separate "
                              "access.");
    case OnboardingPermission::weatherLocation:
        return QStringLiteral("Turn on Location Services, then enable PierLane. If it is missing, use Connect Weather "
                              "in Permissions first and respond to the system’s prompt.");
    }
    return {};
}

} // namespace PermissionGuideStep

QString connectLabel(OnboardingPermission permission, bool requesting)
{
    if (requesting)
        return requestingLabel;
    return QStringLiteral("Connect ") + title(permission) + QStringLiteral("…");
}

} // namespace pierlane
