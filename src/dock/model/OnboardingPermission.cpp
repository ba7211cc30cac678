/*
 * Keeps the permission guide's wording as switches over the permission, and works out what the
 * guide's button opens from what the desktop offers. A request to open settings builds a rule
 * first: the hand-off's answers feed the rule builder, which starts from the check text and adds a
 * target and a label where there is something to open. Only then is the target passed back to the
 * hand-off. The functions keep nothing between calls except two constant lists built on first use,
 * so they can be called in any order.
 */
#include "dock/model/OnboardingPermission.h"

namespace pierlane {

namespace {

// The ellipsis here and the curly apostrophes in the texts below are written as plain characters,
// so this source has to stay UTF-8 for them to reach the screen intact.
const QString requestingLabel = QStringLiteral("Requesting…");

} // namespace

// fromRawValue() searches by these strings, so they have to stay distinct. After a respelling,
// text holding the old form no longer converts back.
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
    // Reached only by a value that is no enumerator, such as one made by a cast. The switch has no
    // default on purpose of coverage: a compiler that warns about unhandled enumerators then
    // points at a newly added permission.
    return {};
}

// Compares the raw value of each listed case in turn, exactly and with case: "microphone" gives
// the permission, "Microphone" gives none.
template <> std::optional<OnboardingPermission> fromRawValue<OnboardingPermission>(const QString& raw)
{
    // Relies on the header declaring the allCases() specialisation, since its definition comes
    // only after this use. A permission left out of that list is never found here, even when
    // rawValue() knows it.
    for (OnboardingPermission permission : allCases<OnboardingPermission>()) {
        if (rawValue(permission) == raw)
            return permission;
    }
    return std::nullopt;
}

template <> const std::vector<OnboardingPermission>& allCases<OnboardingPermission>()
{
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the returned reference. The entries follow the enum's order, and a new enumerator has to be
    // added by hand.
    static const std::vector<OnboardingPermission> cases{
        OnboardingPermission::accessibility, OnboardingPermission::screenRecording, OnboardingPermission::reminders,
        OnboardingPermission::microphone,    OnboardingPermission::notifications,   OnboardingPermission::automation,
        OnboardingPermission::weatherLocation};
    return cases;
}

// connectLabel() puts this text into the middle of its own, so a change here changes the connect
// button too.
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
        return QStringLiteral("Optional for browser music. Browser music checks the playing tab’s title on this "
                              "computer.");
    case OnboardingPermission::weatherLocation:
        return QStringLiteral("Optional for local weather using your approximate location. Other dock features work "
                              "without location access.");
    }
    return {};
}

// This becomes the check text of the rule that permissionGuideRule() builds. The permissions whose
// text says nothing needs allowing also get no target there, so text and button have to be changed
// together.
QString checkText(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::accessibility:
        return QStringLiteral("PierLane sees and acts on windows through the window manager: it needs one that "
                              "publishes the window list, such as Openbox, Xfwm, KWin or Mutter.");
    case OnboardingPermission::screenRecording:
        return QStringLiteral("Nothing needs allowing here: X11 lets PierLane read the screen for window previews.");
    case OnboardingPermission::reminders:
        return QStringLiteral("PierLane reads reminders from the .ics files in its calendar folder. Put your "
                              "calendars there, or links to them.");
    case OnboardingPermission::microphone:
        return QStringLiteral("PierLane records from a capture source on the sound server. Connect a microphone; "
                              "the desktop’s sound settings choose the input.");
    case OnboardingPermission::notifications:
        return QStringLiteral("Notifications need a notification service on the session bus, such as the "
                              "desktop’s own or dunst.");
    case OnboardingPermission::automation:
        return QStringLiteral("Nothing needs allowing here: browser music follows your browser’s media controls.");
    case OnboardingPermission::weatherLocation:
        return QStringLiteral("There is no location service here: the weather uses the latitude and longitude you "
                              "type under Local weather in Permissions.");
    }
    return {};
}

const QStringList& soundSettingsEntries()
{
    // A mixer made for the sound server first, then the desktops' own
    // sound panels.
    static const QStringList entries{
        QStringLiteral("pavucontrol.desktop"),    QStringLiteral("org.pulseaudio.pavucontrol.desktop"),
        QStringLiteral("pavucontrol-qt.desktop"), QStringLiteral("gnome-sound-panel.desktop"),
        QStringLiteral("kcm_pulseaudio.desktop"),
    };
    return entries;
}

// Asks about the entries in list order and stops at the first hit. With only the GNOME and KDE
// panels installed, three questions fail, the fourth finds gnome-sound-panel.desktop, and the KDE
// one is never asked about.
std::optional<SettingsTarget> soundSettingsTarget(const InstalledEntry& installed)
{
    // Calling an empty std::function throws, so a missing callback counts as nothing installed.
    if (!installed)
        return std::nullopt;
    for (const QString& entry : soundSettingsEntries()) {
        if (installed(entry))
            return SettingsTarget{SettingsTarget::Kind::desktopEntry, entry};
    }
    return std::nullopt;
}

PermissionGuideRule permissionGuideRule(OnboardingPermission permission, const InstalledEntry& installed,
                                        const QString& calendarFolder)
{
    // Starts without a target or label, which is already the finished rule for the permissions
    // that have nothing to open.
    PermissionGuideRule rule{checkText(permission), std::nullopt, QString()};
    switch (permission) {
    case OnboardingPermission::microphone:
        rule.target = soundSettingsTarget(installed);
        rule.actionLabel = QStringLiteral("Open Sound Settings");
        break;
    case OnboardingPermission::reminders:
        // Only an empty path is ruled out; whether the folder exists is not checked here.
        if (!calendarFolder.isEmpty())
            rule.target = SettingsTarget{SettingsTarget::Kind::folder, calendarFolder};
        rule.actionLabel = QStringLiteral("Open Calendar Folder");
        break;
    case OnboardingPermission::weatherLocation:
        // The weather's location row in the settings, which the weather
        // service opens by the same name.
        rule.target = SettingsTarget{SettingsTarget::Kind::settingsRow, QStringLiteral("weather-location")};
        rule.actionLabel = QStringLiteral("Open Local Weather");
        break;
    case OnboardingPermission::accessibility:
    case OnboardingPermission::screenRecording:
    case OnboardingPermission::notifications:
    case OnboardingPermission::automation:
        break;
    }
    // The cases above set their label without looking at the target, and this line keeps the two
    // in step. For the microphone with no sound program installed, "Open Sound Settings" is set
    // first and cleared here, so a label always comes with a target.
    if (!rule.target)
        rule.actionLabel.clear();
    return rule;
}

PermissionGuideRule permissionGuideRule(OnboardingPermission permission, const PermissionSettingsHandoff& handoff)
{
    // The lambda holds the hand-off by reference, which works because the callback is used only
    // during this call and is not stored in the rule.
    return permissionGuideRule(
        permission, [&handoff](const QString& id) { return handoff.isInstalled(id); }, handoff.calendarFolder());
}

bool openPermissionSettings(OnboardingPermission permission, PermissionSettingsHandoff& handoff)
{
    // The rule is built afresh on each call, so the target reflects what is installed now, not
    // what was there when a guide was last shown.
    const PermissionGuideRule rule = permissionGuideRule(permission, handoff);
    // The target is tested first because an empty optional must not be dereferenced; without one,
    // the hand-off is not asked to open anything.
    return rule.target && handoff.open(*rule.target);
}

QString returnInstruction(OnboardingPermission permission)
{
    switch (permission) {
    case OnboardingPermission::screenRecording:
        return QStringLiteral("Return to PierLane and use Verify access in Permissions. Reading this guide does not "
                              "grant access.");
    case OnboardingPermission::automation:
        return QStringLiteral("Return to PierLane and retry the browser feature.");
    // Five permissions share this text. Because of the default, a new permission gets it too,
    // without a compiler warning.
    default:
        return QStringLiteral("Return to PierLane. Permissions rechecks access when you return. You can leave this "
                              "optional feature disconnected.");
    }
}

namespace PermissionGuideStep {

// Takes the step as given: any number other than 0 or 1, negative ones included, yields the last
// title.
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
    // Clamping before both uses keeps the number and the title in agreement: 5 becomes 2 and reads
    // "Step 3 of 3 · Return to PierLane", while -1 becomes 0 and reads "Step 1 of 3 · Find the
    // setting".
    const int shown = step < 0 ? 0 : (step >= count ? count - 1 : step);
    return QStringLiteral("Step %1 of %2 · %3").arg(shown + 1).arg(count).arg(title(shown));
}

QString instruction(OnboardingPermission permission, int step)
{
    if (step == 0) {
        switch (permission) {
        case OnboardingPermission::accessibility:
            return QStringLiteral("Check that a window manager runs on this display.");
        case OnboardingPermission::screenRecording: return QStringLiteral("Nothing to find here: X11 asks no one.");
        case OnboardingPermission::reminders: return QStringLiteral("Open the calendar folder.");
        case OnboardingPermission::microphone: return QStringLiteral("Open the sound settings.");
        case OnboardingPermission::notifications:
            return QStringLiteral("Check that a notification service runs, such as the desktop’s own or dunst.");
        case OnboardingPermission::automation:
            return QStringLiteral("Nothing to find here: the system asks no such permission.");
        case OnboardingPermission::weatherLocation: return QStringLiteral("Open Local weather in Permissions.");
        }
        // Stops a value that is no enumerator from running on into the later steps' texts.
        return {};
    }
    // From here on the step is 1.
    if (step != 1)
        return returnInstruction(permission);
    // Some of these texts lean on the first step's: "there" is the calendar folder it had the user
    // open, and "If none runs" means the notification service it named. Reword the two together.
    switch (permission) {
    case OnboardingPermission::accessibility:
        return QStringLiteral("Nothing to allow here. If PierLane finds none, start a window manager that publishes "
                              "the window list, such as Openbox.");
    case OnboardingPermission::screenRecording: return QStringLiteral("Nothing to allow here.");
    case OnboardingPermission::reminders:
        return QStringLiteral("Put your .ics calendar files there, or links to them. Nothing else needs allowing.");
    case OnboardingPermission::microphone:
        return QStringLiteral("Connect a microphone and choose it as the input. Nothing else needs allowing.");
    case OnboardingPermission::notifications:
        return QStringLiteral("Nothing to allow here. If none runs, start one, such as dunst.");
    case OnboardingPermission::automation: return QStringLiteral("Nothing to allow here.");
    case OnboardingPermission::weatherLocation:
        return QStringLiteral("Type your latitude and longitude, then use Set location.");
    }
    return {};
}

} // namespace PermissionGuideStep

QString connectLabel(OnboardingPermission permission, bool requesting)
{
    // A running request decides the label alone, whatever the permission.
    if (requesting)
        return requestingLabel;
    return QStringLiteral("Connect ") + title(permission) + QStringLiteral("…");
}

} // namespace pierlane
