#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"
#include "dock/model/PermissionSnapshot.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace pierlane;

namespace {

using P = OnboardingPermission;

// Everything the guide says about one permission, as the guide's tables
// state it: whole texts, not built the way the code builds them.
struct Texts {
    P permission;
    const char* raw;
    const char* title;
    const char* purpose;
    const char* destination;
    const char* path;
    const char* findInstruction;
    const char* allowInstruction;
    const char* returnInstruction;
    const char* connectLabel;
};

const char* const sharedReturn =
    "Return to PierLane. Permissions rechecks access when you return. You can leave this optional feature "
    "disconnected.";

const std::vector<Texts>& table()
{
    static const std::vector<Texts> rows = {
        {P::accessibility, "accessibility", "Accessibility",
         "Optional for fullscreen detection and window actions you choose. The system grants broad access to other apps’ "
         "interfaces.",
         "com.apple.preference.security?Privacy_Accessibility",
         "System Settings → Privacy & Security → Accessibility",
         "Open System Settings and choose Privacy & Security.",
         "Enable PierLane. If it is missing, use + to add the copy of PierLane you are running.", sharedReturn,
         "Connect Accessibility…"},
        {P::screenRecording, "screenRecording", "Screen Recording",
         "Optional for window previews. Basic widgets and glass do not capture your screen.",
         "com.apple.preference.security?Privacy_ScreenCapture",
         "System Settings → Privacy & Security → Screen & System Audio Recording",
         "Open System Settings and choose Privacy & Security.",
         "Enable PierLane. On some system versions this pane is called Screen Recording. If PierLane is missing, use "
         "Verify access in Permissions first.",
         "Quit and reopen PierLane if the system asks, then use Verify access in Permissions. Reading this guide does not "
         "grant access.",
         "Connect Screen Recording…"},
        {P::reminders, "reminders", "Reminders",
         "Optional for viewing and managing your reminders. Calendar access is not needed for this step.",
         "com.apple.preference.security?Privacy_Reminders", "System Settings → Privacy & Security → Reminders",
         "Open System Settings and choose Privacy & Security.",
         "Enable PierLane. If it is missing, use Connect Reminders in Permissions first and respond to the system’s "
         "prompt.",
         sharedReturn, "Connect Reminders…"},
        {P::microphone, "microphone", "Microphone",
         "Used only when you start a voice recording. Recordings stay in your Music folder.",
         "com.apple.preference.security?Privacy_Microphone", "System Settings → Privacy & Security → Microphone",
         "Open System Settings and choose Privacy & Security.",
         "Enable PierLane. If it is missing, use Microphone → Connect in Permissions first and respond to the system’s "
         "prompt.",
         sharedReturn, "Connect Microphone…"},
        {P::notifications, "notifications", "Notifications",
         "Optional for focus and water alerts. Nothing is scheduled until you enable a reminder.",
         "com.apple.Notifications-Settings.extension", "System Settings → Notifications → PierLane",
         "Open System Settings and choose Notifications.",
         "Turn on Allow notifications. If PierLane is missing, use Notifications → Connect in Permissions first.",
         sharedReturn, "Connect Notifications…"},
        {P::automation, "automation", "Automation",
         "Optional for browser music and Safari search. Browser music checks the selected tab’s URL and title on "
         "this computer.",
         "com.apple.preference.security?Privacy_Automation", "System Settings → Privacy & Security → Automation",
         "Open System Settings and choose Privacy & Security.",
         "Expand PierLane and enable Safari. If it is missing, select Safari in Browser Automation and use Connect "
         "browser in Permissions first. Other browsers need separate access.",
         "Return to PierLane and retry the browser feature. Automation access is checked for the selected browser.",
         "Connect Automation…"},
        {P::weatherLocation, "weatherLocation", "Weather Location",
         "Optional for local weather using your approximate location. Other dock features work without location "
         "access.",
         "com.apple.preference.security?Privacy_LocationServices",
         "System Settings → Privacy & Security → Location Services",
         "Open System Settings and choose Privacy & Security.",
         "Turn on Location Services, then enable PierLane. If it is missing, use Connect Weather in Permissions "
         "first and respond to the system’s prompt.",
         sharedReturn, "Connect Weather Location…"},
    };
    return rows;
}

QString q(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

TEST(OnboardingPermission, CasesComeInTheGuidesOrder)
{
    std::vector<P> expected;
    for (const Texts& row : table())
        expected.push_back(row.permission);
    EXPECT_EQ(allCases<P>(), expected);
}

TEST(OnboardingPermission, EveryTextDestinationAndPathIsExact)
{
    for (const Texts& row : table()) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(row.permission), q(row.raw));
        EXPECT_EQ(fromRawValue<P>(q(row.raw)), row.permission);
        EXPECT_EQ(title(row.permission), q(row.title));
        EXPECT_EQ(purpose(row.permission), q(row.purpose));
        EXPECT_EQ(settingsDestination(row.permission), q(row.destination));
        EXPECT_EQ(settingsPath(row.permission), q(row.path));
        EXPECT_EQ(returnInstruction(row.permission), q(row.returnInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 0), q(row.findInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 1), q(row.allowInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 2), q(row.returnInstruction));
        EXPECT_EQ(connectLabel(row.permission, false), q(row.connectLabel));
        EXPECT_EQ(connectLabel(row.permission, true), QStringLiteral("Requesting…"));
    }
}

TEST(OnboardingPermission, OtherSpellingsYieldNoPermission)
{
    for (const char* raw : {"Accessibility", "", "location", "screen recording", "weatherlocation", " microphone",
                            "notifications "}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(fromRawValue<P>(q(raw)), std::nullopt);
    }
}

TEST(OnboardingPermission, OnlyNotificationsLeavePrivacyAndSecurity)
{
    const QString securityPrefix = QStringLiteral("com.apple.preference.security?");
    for (P permission : allCases<P>()) {
        SCOPED_TRACE(rawValue(permission).toStdString());
        const bool notifications = permission == P::notifications;
        EXPECT_EQ(settingsDestination(permission).startsWith(securityPrefix), !notifications);
        EXPECT_EQ(settingsPath(permission).contains(QStringLiteral("Privacy & Security")), !notifications);
    }
}

TEST(OnboardingPermission, StepHeadingsNumberTheThreeSteps)
{
    const std::vector<std::pair<int, const char*>> cases = {
        {0, "Step 1 of 3 · Find the setting"},
        {1, "Step 2 of 3 · Allow access"},
        {2, "Step 3 of 3 · Return to PierLane"},
    };
    for (const auto& [step, heading] : cases) {
        SCOPED_TRACE(step);
        EXPECT_EQ(PermissionGuideStep::heading(step), q(heading));
    }
    EXPECT_EQ(PermissionGuideStep::title(0), QStringLiteral("Find the setting"));
    EXPECT_EQ(PermissionGuideStep::title(1), QStringLiteral("Allow access"));
    EXPECT_EQ(PermissionGuideStep::title(2), QStringLiteral("Return to PierLane"));
}

TEST(OnboardingPermission, StepsPastTheSecondGiveTheReturnInstruction)
{
    for (P permission : allCases<P>()) {
        SCOPED_TRACE(rawValue(permission).toStdString());
        for (int step : {2, 3, 7})
            EXPECT_EQ(PermissionGuideStep::instruction(permission, step), returnInstruction(permission));
    }
}

TEST(AccessState, RawValuesAreTheCaseNames)
{
    const std::vector<std::pair<AccessState, const char*>> cases = {
        {AccessState::notRequested, "notRequested"}, {AccessState::allowed, "allowed"},
        {AccessState::denied, "denied"},             {AccessState::restricted, "restricted"},
        {AccessState::limited, "limited"},
    };
    std::vector<AccessState> order;
    for (const auto& [state, raw] : cases) {
        SCOPED_TRACE(raw);
        order.push_back(state);
        EXPECT_EQ(rawValue(state), q(raw));
        EXPECT_EQ(fromRawValue<AccessState>(q(raw)), state);
    }
    EXPECT_EQ(allCases<AccessState>(), order);
    for (const char* raw : {"Allowed", "", "granted", "not_requested"})
        EXPECT_EQ(fromRawValue<AccessState>(q(raw)), std::nullopt) << raw;
}

TEST(PermissionGuideConnection, LabelFollowsTheFirstMatchingRow)
{
    struct Case {
        std::optional<AccessState> access;
        bool requesting;
        const char* label;
    };
    const std::vector<Case> cases = {
        // A request in flight wins over everything, a missing state included.
        {std::nullopt, true, "Requesting…"},
        {AccessState::allowed, true, "Requesting…"},
        {AccessState::denied, true, "Requesting…"},
        {std::nullopt, false, "Not checked"},
        {AccessState::notRequested, false, "Not connected"},
        {AccessState::allowed, false, "Allowed"},
        {AccessState::denied, false, "Not allowed"},
        {AccessState::restricted, false, "Restricted by the system"},
        {AccessState::limited, false, "Write-only access"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PermissionGuideConnection connection;
        connection.access = c.access;
        connection.isRequesting = c.requesting;
        connection.detail = QStringLiteral("an extra line");
        EXPECT_EQ(connection.label(), q(c.label));
        if (c.access && !c.requesting) {
            EXPECT_EQ(accessStateLabel(*c.access), q(c.label));
        }
    }
}

TEST(PermissionGuideConnection, AnEmptyConnectionIsNotChecked)
{
    const PermissionGuideConnection empty;
    EXPECT_EQ(empty.access, std::nullopt);
    EXPECT_FALSE(empty.isRequesting);
    EXPECT_EQ(empty.detail, std::nullopt);
    EXPECT_EQ(empty.label(), QStringLiteral("Not checked"));
}
