/*
 * Checks the texts, settings targets and labels of the permission guide against tables written out
 * by hand. table() holds the expected wording and the order of the permissions, and the tests on
 * texts, order and guide rules all draw on it. The target cases run twice, once with a lookup
 * function given straight to permissionGuideRule and once through PermissionSettingsHandoff over
 * MemorySettingsPrograms, and both ways must give the same rule. Further tests cover the step
 * headings, the raw values of AccessState and the label of a PermissionGuideConnection.
 */
#include "dock/model/OnboardingPermission.h"
#include "permissions/PermissionGuideConnection.h"
#include "dock/model/PermissionSnapshot.h"
#include "platform/memory/MemorySettingsPrograms.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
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
    const char* check;
    // This text and the next two are what PermissionGuideStep::instruction gives for steps 0, 1
    // and 2. The third must also equal the result of the free function returnInstruction.
    const char* findInstruction;
    const char* allowInstruction;
    const char* returnInstruction;
    const char* connectLabel;
};

// Five rows use this text, while screen recording and automation end with one of their own. An
// edit here changes what is expected of all five.
const char* const sharedReturn =
    "Return to PierLane. Permissions rechecks access when you return. You can leave this optional feature "
    "disconnected.";

// The order of the rows is part of what is tested: allCases must list the permissions from top to
// bottom as they stand here. A new permission therefore needs its row in the matching place, not
// just anywhere. The rows are built on the first call and kept, so references into them stay
// valid.
const std::vector<Texts>& table()
{
    static const std::vector<Texts> rows = {
        {P::accessibility, "accessibility", "Accessibility",
         "Optional for fullscreen detection and window actions you choose. The system grants broad access to other apps’ "
         "interfaces.",
         "PierLane sees and acts on windows through the window manager: it needs one that publishes the window list, "
         "such as Openbox, Xfwm, KWin or Mutter.",
         "Check that a window manager runs on this display.",
         "Nothing to allow here. If PierLane finds none, start a window manager that publishes the window list, such "
         "as Openbox.",
         sharedReturn, "Connect Accessibility…"},
        {P::screenRecording, "screenRecording", "Screen Recording",
         "Optional for window previews. Basic widgets and glass do not capture your screen.",
         "Nothing needs allowing here: X11 lets PierLane read the screen for window previews.",
         "Nothing to find here: X11 asks no one.", "Nothing to allow here.",
         "Return to PierLane and use Verify access in Permissions. Reading this guide does not grant access.",
         "Connect Screen Recording…"},
        {P::reminders, "reminders", "Reminders",
         "Optional for viewing and managing your reminders. Calendar access is not needed for this step.",
         "PierLane reads reminders from the .ics files in its calendar folder. Put your calendars there, or links to "
         "them.",
         "Open the calendar folder.",
         "Put your .ics calendar files there, or links to them. Nothing else needs allowing.", sharedReturn,
         "Connect Reminders…"},
        {P::microphone, "microphone", "Microphone",
         "Used only when you start a voice recording. Recordings stay in your Music folder.",
         "PierLane records from a capture source on the sound server. Connect a microphone; the desktop’s sound "
         "settings choose the input.",
         "Open the sound settings.",
         "Connect a microphone and choose it as the input. Nothing else needs allowing.", sharedReturn,
         "Connect Microphone…"},
        {P::notifications, "notifications", "Notifications",
         "Optional for focus and water alerts. Nothing is scheduled until you enable a reminder.",
         "Notifications need a notification service on the session bus, such as the desktop’s own or dunst.",
         "Check that a notification service runs, such as the desktop’s own or dunst.",
         "Nothing to allow here. If none runs, start one, such as dunst.", sharedReturn, "Connect Notifications…"},
        {P::automation, "automation", "Automation",
         "Optional for browser music. Browser music checks the playing tab’s title on this computer.",
         "Nothing needs allowing here: browser music follows your browser’s media controls.",
         "Nothing to find here: the system asks no such permission.", "Nothing to allow here.",
         "Return to PierLane and retry the browser feature.", "Connect Automation…"},
        {P::weatherLocation, "weatherLocation", "Weather Location",
         "Optional for local weather using your approximate location. Other dock features work without location "
         "access.",
         "There is no location service here: the weather uses the latitude and longitude you type under Local "
         "weather in Permissions.",
         "Open Local weather in Permissions.", "Type your latitude and longitude, then use Set location.",
         sharedReturn, "Connect Weather Location…"},
    };
    return rows;
}

// The tables contain characters outside ASCII, such as the ellipsis and the curly apostrophe,
// which take several bytes in UTF-8. Reading them as Latin-1 would turn each into several wrong
// characters, and the comparisons would fail.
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
    // Comparing whole vectors catches a missing or an extra case as well as a wrong order.
    EXPECT_EQ(allCases<P>(), expected);
}

TEST(OnboardingPermission, EveryTextIsExact)
{
    for (const Texts& row : table()) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(row.permission), q(row.raw));
        // Reading the string back shows that it belongs to this case alone: if two permissions
        // shared a raw value, one of them could not come back as itself.
        EXPECT_EQ(fromRawValue<P>(q(row.raw)), row.permission);
        EXPECT_EQ(title(row.permission), q(row.title));
        EXPECT_EQ(purpose(row.permission), q(row.purpose));
        EXPECT_EQ(checkText(row.permission), q(row.check));
        EXPECT_EQ(returnInstruction(row.permission), q(row.returnInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 0), q(row.findInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 1), q(row.allowInstruction));
        EXPECT_EQ(PermissionGuideStep::instruction(row.permission, 2), q(row.returnInstruction));
        EXPECT_EQ(connectLabel(row.permission, false), q(row.connectLabel));
        // While a request runs, the label no longer names the permission, so the same word is
        // expected for every row.
        EXPECT_EQ(connectLabel(row.permission, true), QStringLiteral("Requesting…"));
    }
}

TEST(OnboardingPermission, OtherSpellingsYieldNoPermission)
{
    // The match is exact, with no trimming and no folding of case. "Accessibility" fails by its
    // capital letter, " microphone" by its leading space, and "weatherlocation" because the raw
    // value is weatherLocation.
    for (const char* raw : {"Accessibility", "", "location", "screen recording", "weatherlocation", " microphone",
                            "notifications "}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(fromRawValue<P>(q(raw)), std::nullopt);
    }
}

// Each permission on a desktop with and without a settings program for it:
// the guide says what PierLane checks, and its button opens that program,
// that folder or that row, or there is none.
TEST(OnboardingPermission, TheGuideSaysTheCheckAndOpensOnlyWhatIsThere)
{
    using Kind = SettingsTarget::Kind;
    // The test does not create this folder. For the reminders rule a given path is enough to yield
    // a folder target.
    const QString folder = QStringLiteral("/data/PierLane/Calendars");
    struct Case {
        P permission;
        QSet<QString> installed;
        QString calendarFolder;
        // No value means that the guide has nothing to open: openPermissionSettings must then
        // return false, and the list of opened targets must stay empty.
        std::optional<SettingsTarget> target;
        const char* label;
    };
    // A set has no order, so when all three are installed the choice of pavucontrol.desktop comes
    // from the rule's own ranking and not from the way they are listed here.
    const QSet<QString> everySoundPanel{QStringLiteral("pavucontrol.desktop"),
                                        QStringLiteral("gnome-sound-panel.desktop"),
                                        QStringLiteral("kcm_pulseaudio.desktop")};
    const std::vector<Case> cases = {
        // No window-access settings program exists, whatever is installed.
        {P::accessibility, everySoundPanel, folder, std::nullopt, ""},
        {P::accessibility, {}, folder, std::nullopt, ""},
        {P::screenRecording, everySoundPanel, folder, std::nullopt, ""},
        {P::screenRecording, {}, {}, std::nullopt, ""},
        {P::notifications, everySoundPanel, folder, std::nullopt, ""},
        {P::notifications, {}, {}, std::nullopt, ""},
        {P::automation, everySoundPanel, folder, std::nullopt, ""},
        {P::automation, {}, {}, std::nullopt, ""},
        // The sound mixer first, then the desktops' own panels.
        {P::microphone, everySoundPanel, folder, SettingsTarget{Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")},
         "Open Sound Settings"},
        {P::microphone, {QStringLiteral("gnome-sound-panel.desktop")}, {},
         SettingsTarget{Kind::desktopEntry, QStringLiteral("gnome-sound-panel.desktop")}, "Open Sound Settings"},
        {P::microphone, {QStringLiteral("kcm_pulseaudio.desktop")}, {},
         SettingsTarget{Kind::desktopEntry, QStringLiteral("kcm_pulseaudio.desktop")}, "Open Sound Settings"},
        {P::microphone, {QStringLiteral("org.gnome.Nautilus.desktop")}, folder, std::nullopt, ""},
        {P::microphone, {}, folder, std::nullopt, ""},
        // The calendar folder opens in the file manager when there is one.
        {P::reminders, {}, folder, SettingsTarget{Kind::folder, folder}, "Open Calendar Folder"},
        {P::reminders, everySoundPanel, {}, std::nullopt, ""},
        // The location is typed on our own row.
        {P::weatherLocation, {}, {}, SettingsTarget{Kind::settingsRow, QStringLiteral("weather-location")},
         "Open Local Weather"},
        {P::weatherLocation, everySoundPanel, folder,
         SettingsTarget{Kind::settingsRow, QStringLiteral("weather-location")}, "Open Local Weather"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.permission).toStdString() + " with " + std::to_string(c.installed.size())
                     + " programs, folder '" + c.calendarFolder.toStdString() + "'");
        // Answers from the set of this case, so programs that happen to be installed on the
        // machine running the tests play no part in the lookup.
        const auto installed = [&c](const QString& id) { return c.installed.contains(id); };
        const PermissionGuideRule rule = permissionGuideRule(c.permission, installed, c.calendarFolder);
        // The result is dereferenced without a check, so each permission used in the cases must
        // have a row in table().
        const Texts& row = *std::find_if(table().begin(), table().end(),
                                         [&c](const Texts& each) { return each.permission == c.permission; });
        EXPECT_EQ(rule.check, q(row.check));
        EXPECT_EQ(rule.target, c.target);
        EXPECT_EQ(rule.actionLabel, q(c.label));

        // Through the hand-off: the button's press opens that target and
        // nothing else, or nothing at all.
        MemorySettingsPrograms programs(c.installed, c.calendarFolder);
        PermissionSettingsHandoff handoff;
        handoff.installPrograms(programs.programs());
        // The hand-off has to pass on the same installed programs and the same folder as the
        // direct call above. If either got lost on the way, the microphone or the reminders rule
        // would come out different.
        EXPECT_EQ(permissionGuideRule(c.permission, handoff), rule);
        EXPECT_EQ(openPermissionSettings(c.permission, handoff), c.target.has_value());
        // Comparing the full list shows that the target was opened exactly once and that nothing
        // else was opened with it. For the microphone with every panel installed, that is the
        // single entry pavucontrol.desktop.
        const std::vector<SettingsTarget> opened = c.target ? std::vector<SettingsTarget>{*c.target}
                                                            : std::vector<SettingsTarget>{};
        EXPECT_EQ(programs.opened(), opened);
    }
}

TEST(OnboardingPermission, AProgramThatFailsToStartReportsNotOpened)
{
    MemorySettingsPrograms programs({QStringLiteral("pavucontrol.desktop")});
    // The program still counts as installed, so the rule has a target; only the start fails. That
    // must come back as false and leave the hand-off inactive, as if nothing had been pressed.
    programs.setOpens(false);
    PermissionSettingsHandoff handoff;
    handoff.installPrograms(programs.programs());
    EXPECT_FALSE(openPermissionSettings(P::microphone, handoff));
    EXPECT_FALSE(handoff.isActive());
    // Without programs nothing is installed and nothing opens.
    PermissionSettingsHandoff bare;
    EXPECT_EQ(permissionGuideRule(P::microphone, bare).target, std::nullopt);
    EXPECT_EQ(permissionGuideRule(P::reminders, bare).target, std::nullopt);
    // The weather row needs no installed program to be offered, as the cases above show with an
    // empty set. Opening it still goes through the installed programs object, so a hand-off
    // without one returns false here too.
    EXPECT_FALSE(openPermissionSettings(P::weatherLocation, bare));
}

// No text of a guide sends a Linux user to macOS panes, its browser or its
// keyring.
TEST(OnboardingPermission, NoGuideTextNamesAMacOSPane)
{
    const QStringList macWords{QStringLiteral("System Settings →"), QStringLiteral("Privacy & Security"),
                               QStringLiteral("x-apple"), QStringLiteral("Safari"), QStringLiteral("Keychain")};
    // Every program counts as installed and a folder is given, so each permission that can have a
    // button gets one and its label is searched as well.
    const auto everything = [](const QString&) { return true; };
    for (P permission : allCases<P>()) {
        const PermissionGuideRule rule = permissionGuideRule(permission, everything, QStringLiteral("/c"));
        QStringList texts{title(permission), purpose(permission), checkText(permission), returnInstruction(permission),
                          connectLabel(permission, false), rule.actionLabel};
        for (int step = 0; step < PermissionGuideStep::count; ++step)
            texts << PermissionGuideStep::heading(step) << PermissionGuideStep::instruction(permission, step);
        // The const view keeps the loop from detaching the list, which a range loop over a
        // non-const Qt container may do.
        for (const QString& text : std::as_const(texts)) {
            for (const QString& word : macWords)
                EXPECT_FALSE(text.contains(word)) << rawValue(permission).toStdString() << ": " << text.toStdString();
        }
    }
}

TEST(OnboardingPermission, StepHeadingsNumberTheThreeSteps)
{
    // Steps are counted from 0 in the code but from 1 in the text, so step 0 reads "Step 1 of 3".
    // The part after the dot is the same text that title() gives for that step.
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
        // Step 2 is the last of the three. The values 3 and 7 lie beyond it and still get the
        // return instruction, so a step that is too high yields a usable text.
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
    // Filled while the rows are checked and then compared with allCases, so the rows above have to
    // stay in the order of the enum.
    std::vector<AccessState> order;
    for (const auto& [state, raw] : cases) {
        SCOPED_TRACE(raw);
        order.push_back(state);
        EXPECT_EQ(rawValue(state), q(raw));
        EXPECT_EQ(fromRawValue<AccessState>(q(raw)), state);
    }
    EXPECT_EQ(allCases<AccessState>(), order);
    // Close spellings are refused here as well: "Allowed" differs only by its capital, and
    // "granted" is a word for the same thing but not a case name.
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
    // The rows follow the order in which the label is decided: first a running request, then a
    // missing state, then the state itself. Denied access gives "Requesting…" while a request runs
    // and "Not allowed" once it has ended.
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
        // Set in every case, which shows that the extra line does not find its way into the label.
        connection.detail = QStringLiteral("an extra line");
        EXPECT_EQ(connection.label(), q(c.label));
        // accessStateLabel takes a state and knows nothing of a request, so the two texts can be
        // compared only when there is a state and no request is running.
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
    // A missing state is not the same as notRequested: the first reads "Not checked", the second
    // "Not connected". A connection that nobody has filled in must not claim that access was
    // looked up.
    EXPECT_EQ(empty.label(), QStringLiteral("Not checked"));
}
