/*
 * Tests the permission walkthrough as a user meets it: a menu picks a permission, and a guide
 * below shows its steps, access state, buttons and optional recording. Choosing another permission
 * replaces the guide object, while connection updates and handlers are applied to the walkthrough
 * and show up in the current guide. Opening settings goes through a hand-off over in-memory
 * programs, so the tests can say what is installed, make opening fail and read back what was
 * opened. Pointers taken from steps() hold only until the selection changes.
 */
#include "PermissionViewTestSupport.h"
#include "support/TestEnvironment.h"

#include "permissions/PermissionGuideMedia.h"
#include "permissions/PermissionGuideSteps.h"
#include "permissions/PermissionSettingsIllustration.h"
#include "permissions/PermissionViewParts.h"
#include "permissions/PermissionWalkthrough.h"
#include "platform/SystemAppearance.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Only accessibility has a recording, so other permissions cover the case without a toggle. The
// path names no real file: the tests check that the media view is built and dropped, not that it
// plays.
const PermissionGuideRecordings recordings{
    {OnboardingPermission::accessibility,
     {QUrl::fromLocalFile(QStringLiteral("/nonexistent/01-accessibility.mov")), QImage()}},
};

// The members are declared in the order they need each other: the hand-off takes the provider, and
// the walkthrough takes the hand-off and the appearance. They are destroyed in reverse, so the
// walkthrough goes first.
struct WalkthroughTest : ::testing::Test {
    std::shared_ptr<MemoryPermissionProvider> provider = std::make_shared<MemoryPermissionProvider>();
    // The sound program gives the microphone guide something to open, and the folder does the same
    // for reminders. Tests that read openSettingsButton() for these two depend on it.
    HandoffScope handoff{provider, {QStringLiteral("pavucontrol.desktop")}, QStringLiteral("/data/PierLane/Calendars")};
    QList<OnboardingPermission> connected;
    MemorySystemAppearance appearance;
    PermissionWalkthrough walkthrough{handoff.get(), appearance, OnboardingPermission::accessibility, recordings};

    // Called by the tests that need a connect button. Without a handler the guide has none, and
    // connectButton() is null.
    void withConnect()
    {
        walkthrough.setOnConnect([this](OnboardingPermission permission) { connected.append(permission); });
    }
    // Goes through the menu as a user's choice does, not through setPermission(), which stands for
    // the caller. The entries carry the permission's raw value as data, so the lookup does not
    // depend on titles or order. Choosing the current entry leaves the index as it is, so the
    // combo box reports no change.
    void choose(OnboardingPermission permission)
    {
        walkthrough.selection()->setCurrentIndex(walkthrough.selection()->findData(rawValue(permission)));
    }
};

} // namespace

TEST_F(WalkthroughTest, MenuListsEveryPermissionInOrder)
{
    QComboBox* menu = walkthrough.selection();
    EXPECT_EQ(menu->objectName(), "permission-guide.selection");
    EXPECT_EQ(menu->accessibleName(), "Permission guide");
    // Stops here on a wrong count, before the titles are compared one by one.
    ASSERT_EQ(menu->count(), 7);
    QStringList titles;
    for (int i = 0; i < menu->count(); ++i)
        titles.append(menu->itemText(i));
    EXPECT_EQ(titles, (QStringList{"Accessibility", "Screen Recording", "Reminders", "Microphone", "Notifications",
                                   "Automation", "Weather Location"}));
    EXPECT_EQ(menu->currentText(), "Accessibility");
    // The menu, the selection and the guide are three separate readings of one choice and have to
    // agree from the start.
    EXPECT_EQ(walkthrough.selected(), OnboardingPermission::accessibility);
    EXPECT_EQ(walkthrough.steps()->permission(), OnboardingPermission::accessibility);
}

TEST_F(WalkthroughTest, WithoutAConnectActionOnlyOpenSettingsIsOffered)
{
    // Window access has nothing to open on this desktop.
    EXPECT_EQ(walkthrough.steps()->connectButton(), nullptr);
    // Changing the selection to microphone below makes this button appear, because the fixture has
    // a sound program installed.
    EXPECT_EQ(walkthrough.steps()->openSettingsButton(), nullptr);
    choose(OnboardingPermission::microphone);
    EXPECT_EQ(walkthrough.steps()->connectButton(), nullptr);
    ASSERT_NE(walkthrough.steps()->openSettingsButton(), nullptr);
    EXPECT_EQ(walkthrough.steps()->openSettingsButton()->text(), "Open Sound Settings");

    // The button comes and goes with the handler while the same permission stays selected, so it
    // is fetched again for each check.
    withConnect();
    ASSERT_NE(walkthrough.steps()->connectButton(), nullptr);
    // An empty function counts as no handler and takes the button away again.
    walkthrough.setOnConnect({});
    EXPECT_EQ(walkthrough.steps()->connectButton(), nullptr);
}

TEST_F(WalkthroughTest, ButtonsFollowTheConnection)
{
    // `present` says whether the permission has an entry in the connections at all; `access` and
    // `requesting` are used only when it does. A running request wins over the access state: the
    // last case is notRequested, yet it reads "Requesting…" and both buttons are off. Allowed
    // turns off only the connect button, so the settings can still be opened.
    struct Case {
        std::optional<AccessState> access;
        bool requesting;
        bool present;
        const char* label;
        const char* connectTitle;
        bool connectEnabled;
        bool openEnabled;
    };
    const std::vector<Case> cases{
        {std::nullopt, false, false, "Not checked", "Connect Reminders…", true, true},
        {AccessState::notRequested, false, true, "Not connected", "Connect Reminders…", true, true},
        {AccessState::allowed, false, true, "Allowed", "Connect Reminders…", false, true},
        {AccessState::denied, false, true, "Not allowed", "Connect Reminders…", true, true},
        {AccessState::restricted, false, true, "Restricted by the system", "Connect Reminders…", true, true},
        {AccessState::limited, false, true, "Write-only access", "Connect Reminders…", true, true},
        {AccessState::notRequested, true, true, "Requesting…", "Requesting…", false, false},
    };
    withConnect();
    // Reminders has both buttons here: a handler was just set and the fixture has a calendar
    // folder. The loop uses both without a null check.
    choose(OnboardingPermission::reminders);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Built anew for each case, so no entry is left over from the one before. The first case
        // passes an empty set and expects "Not checked".
        PermissionGuideConnections connections;
        if (c.present)
            connections.insert(OnboardingPermission::reminders, {c.access, c.requesting, std::nullopt});
        walkthrough.setConnections(connections);
        PermissionGuideSteps* steps = walkthrough.steps();
        EXPECT_EQ(steps->accessText(), QString::fromUtf8(c.label));
        EXPECT_EQ(steps->accessRow()->accessibleName(), "Access on this computer: " + QString::fromUtf8(c.label));
        EXPECT_EQ(steps->connectButton()->text(), QString::fromUtf8(c.connectTitle));
        EXPECT_EQ(steps->connectButton()->isEnabled(), c.connectEnabled);
        EXPECT_EQ(steps->openSettingsButton()->isEnabled(), c.openEnabled);
    }
}

TEST_F(WalkthroughTest, ButtonsActForTheSelectedPermission)
{
    withConnect();
    choose(OnboardingPermission::microphone);
    walkthrough.steps()->connectButton()->click();
    // The handler runs within click(), once, with the permission selected in the menu and not the
    // one the walkthrough was built with.
    EXPECT_EQ(connected, QList<OnboardingPermission>{OnboardingPermission::microphone});

    // By default the settings hand-off opens the installed sound settings;
    // one that does not start is said.
    const SettingsTarget pavucontrol{SettingsTarget::Kind::desktopEntry, QStringLiteral("pavucontrol.desktop")};
    PermissionGuideSteps* steps = walkthrough.steps();
    EXPECT_FALSE(shown(steps->failureLabel()));
    steps->openSettingsButton()->click();
    EXPECT_EQ(handoff.programs().opened(), std::vector<SettingsTarget>{pavucontrol});
    EXPECT_FALSE(shown(steps->failureLabel()));

    // From here on an opening reports failure, but the attempt is still recorded in opened().
    handoff.programs().setOpens(false);
    steps->openSettingsButton()->click();
    EXPECT_TRUE(shown(steps->failureLabel()));
    EXPECT_EQ(steps->failureLabel()->text(), "The settings could not open. Try again.");

    QList<OnboardingPermission> opened;
    // A handler replaces the default hand-off instead of running beside it.
    walkthrough.setOnOpenSettings([&](OnboardingPermission permission) { opened.append(permission); });
    steps->openSettingsButton()->click();
    EXPECT_EQ(opened, QList<OnboardingPermission>{OnboardingPermission::microphone});
    // Two entries: the opening that worked and the one that failed. The third click went to the
    // handler and added none.
    EXPECT_EQ(handoff.programs().opened().size(), 2u);
}

// Every guide on a desktop with every settings program and with none: it
// says what PierLane checks, and its button is there exactly when there is
// something to open, and opens that.
TEST(PermissionWalkthrough, EachGuideSaysItsCheckAndOffersOnlyWhatIsThere)
{
    using Kind = SettingsTarget::Kind;
    const QString folder = QStringLiteral("/data/PierLane/Calendars");
    // An empty `target` means no button is expected. Otherwise it is also the exact target that a
    // click has to open.
    struct Case {
        OnboardingPermission permission;
        bool installed;
        std::optional<SettingsTarget> target;
        const char* label;
    };
    const SettingsTarget sound{Kind::desktopEntry, QStringLiteral("gnome-sound-panel.desktop")};
    const SettingsTarget calendars{Kind::folder, folder};
    // A row in PierLane's own settings needs no outside program, so this guide has its button in
    // both of its cases.
    const SettingsTarget weather{Kind::settingsRow, QStringLiteral("weather-location")};
    const std::vector<Case> cases = {
        {OnboardingPermission::accessibility, true, std::nullopt, ""},
        {OnboardingPermission::accessibility, false, std::nullopt, ""},
        {OnboardingPermission::screenRecording, true, std::nullopt, ""},
        {OnboardingPermission::screenRecording, false, std::nullopt, ""},
        {OnboardingPermission::reminders, true, calendars, "Open Calendar Folder"},
        {OnboardingPermission::reminders, false, std::nullopt, ""},
        {OnboardingPermission::microphone, true, sound, "Open Sound Settings"},
        {OnboardingPermission::microphone, false, std::nullopt, ""},
        {OnboardingPermission::notifications, true, std::nullopt, ""},
        {OnboardingPermission::notifications, false, std::nullopt, ""},
        {OnboardingPermission::automation, true, std::nullopt, ""},
        {OnboardingPermission::automation, false, std::nullopt, ""},
        {OnboardingPermission::weatherLocation, true, weather, "Open Local Weather"},
        {OnboardingPermission::weatherLocation, false, weather, "Open Local Weather"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.permission).toStdString() + (c.installed ? " with programs" : " without"));
        // Provider, hand-off and walkthrough are new for each case, so opened() holds just the one
        // click made below.
        auto provider = std::make_shared<MemoryPermissionProvider>();
        // "Installed" here: the GNOME sound panel and a calendar folder.
        HandoffScope handoff(provider,
                             c.installed ? QSet<QString>{QStringLiteral("gnome-sound-panel.desktop")} : QSet<QString>{},
                             c.installed ? folder : QString());
        MemorySystemAppearance appearance;
        // Built directly on the case's permission, without the menu, and with no recordings or
        // connect handler.
        PermissionWalkthrough walkthrough(handoff.get(), appearance, c.permission, {});
        PermissionGuideSteps* steps = walkthrough.steps();
        ASSERT_NE(steps, nullptr);
        // The check text is expected with and without programs; only the button depends on what is
        // installed.
        EXPECT_EQ(steps->pathLabel()->text(), checkText(c.permission));
        QPushButton* button = steps->openSettingsButton();
        // Checked before the early continue, so a missing button counts as a failure when the case
        // has a target.
        EXPECT_EQ(button != nullptr, c.target.has_value());
        if (!button)
            continue;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.label));
        button->click();
        EXPECT_EQ(handoff.programs().opened(), std::vector<SettingsTarget>{*c.target});
        EXPECT_FALSE(shown(steps->failureLabel()));
    }
}

TEST_F(WalkthroughTest, ChoosingAnotherPermissionStartsItsStepsOver)
{
    walkthrough.resize(590, 700);
    // Speeds up this guide's illustration only. The guide built after the next choice has its own,
    // so its run can still be seen playing.
    walkthrough.steps()->illustration()->setTimeScale(0);
    walkthrough.setGuideVisible(true);
    walkthrough.show();
    // The guide's step follows its illustration's run. Steps count from 0, so step 2 is headed
    // "Step 3 of 3".
    ASSERT_TRUE(waitUntil([&] { return walkthrough.steps()->step() == 2; }));
    EXPECT_EQ(walkthrough.steps()->headingLabel()->text(), "Step 3 of 3 · Return to PierLane");
    EXPECT_EQ(walkthrough.steps()->instructionLabel()->text(),
              returnInstruction(OnboardingPermission::accessibility));
    ASSERT_NE(walkthrough.steps()->recordingToggle(), nullptr);
    // Opens the recording, so that the return to this permission at the end can show that the open
    // state was not kept.
    walkthrough.steps()->recordingToggle()->click();
    EXPECT_TRUE(walkthrough.steps()->showRecording());
    ASSERT_NE(walkthrough.steps()->media(), nullptr);

    // The same permission again changes nothing.
    QPointer<PermissionGuideSteps> before = walkthrough.steps();
    choose(OnboardingPermission::accessibility);
    EXPECT_EQ(walkthrough.steps(), before.data());
    EXPECT_EQ(walkthrough.steps()->step(), 2);

    // The old guide has to be deleted within this call: `before` is checked next, with no event
    // loop turn in which a deferred delete could run.
    choose(OnboardingPermission::screenRecording);
    EXPECT_TRUE(before.isNull());
    PermissionGuideSteps* steps = walkthrough.steps();
    EXPECT_EQ(steps->permission(), OnboardingPermission::screenRecording);
    // Step 2 belonged to the old guide; the new one starts at 0 and takes nothing over.
    EXPECT_EQ(steps->step(), 0);
    EXPECT_EQ(steps->headingLabel()->text(), "Step 1 of 3 · Find the setting");
    EXPECT_EQ(steps->instructionLabel()->text(), "Nothing to find here: X11 asks no one.");
    EXPECT_EQ(steps->pathLabel()->text(),
              "Nothing needs allowing here: X11 lets PierLane read the screen for window previews.");
    EXPECT_EQ(steps->recordingToggle(), nullptr) << "no recording for this permission";
    // Its illustration plays its own run.
    EXPECT_TRUE(steps->illustration()->playing());

    // Back on the first permission, but with a third guide object, so the toggle exists again and
    // is closed.
    choose(OnboardingPermission::accessibility);
    ASSERT_NE(walkthrough.steps()->recordingToggle(), nullptr);
    EXPECT_FALSE(walkthrough.steps()->showRecording()) << "the recording is collapsed again";
    EXPECT_EQ(walkthrough.steps()->media(), nullptr);
}

TEST_F(WalkthroughTest, TheCallersNewPermissionMovesTheMenu)
{
    // The walkthrough was built with accessibility. Passing accessibility again is no change for
    // the caller, even though the menu now stands on automation, so the choice is kept. Passing
    // notifications differs from the caller's last value and moves the menu. The comparison is
    // thus with what the caller last passed, not with the selection.
    choose(OnboardingPermission::automation);
    // The caller passing the same permission leaves the user's choice alone.
    walkthrough.setPermission(OnboardingPermission::accessibility);
    EXPECT_EQ(walkthrough.selected(), OnboardingPermission::automation);

    walkthrough.setPermission(OnboardingPermission::notifications);
    EXPECT_EQ(walkthrough.selected(), OnboardingPermission::notifications);
    EXPECT_EQ(walkthrough.selection()->currentText(), "Notifications");
    EXPECT_EQ(walkthrough.steps()->permission(), OnboardingPermission::notifications);
}

TEST_F(WalkthroughTest, DetailAndRecordingGroupAppearOnlyWhenThere)
{
    walkthrough.show();
    EXPECT_FALSE(shown(walkthrough.steps()->detailLabel()));
    // The third value of an entry is the detail text. The accessibility guide on show picks it up
    // at once, without a new choice in the menu.
    walkthrough.setConnections(
        {{OnboardingPermission::accessibility, {AccessState::allowed, false, QStringLiteral("Checked just now.")}}});
    EXPECT_TRUE(shown(walkthrough.steps()->detailLabel()));
    EXPECT_EQ(walkthrough.steps()->detailLabel()->text(), "Checked just now.");

    QToolButton* toggle = walkthrough.steps()->recordingToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), "Optional screen recording");
    EXPECT_EQ(walkthrough.steps()->media(), nullptr) << "built only when opened";
    // The media view exists only while the toggle is open: opening builds it and closing drops it,
    // so media() is null again after the second click.
    toggle->click();
    ASSERT_NE(walkthrough.steps()->media(), nullptr);
    EXPECT_EQ(walkthrough.steps()->media()->permission(), OnboardingPermission::accessibility);
    toggle->click();
    EXPECT_EQ(walkthrough.steps()->media(), nullptr);
}

TEST_F(WalkthroughTest, ActionsStackWhenTheyDoNotFitSideBySide)
{
    withConnect();
    // This permission has something to open whatever is installed, so together with the connect
    // handler both buttons are there to be laid out.
    choose(OnboardingPermission::weatherLocation);
    walkthrough.show();
    PermissionGuideSteps* steps = walkthrough.steps();
    QPushButton* connectButton = steps->connectButton();
    QPushButton* openButton = steps->openSettingsButton();

    walkthrough.resize(PermissionWalkthrough::idealWidth, 900);
    // The new width reaches the guide through the layouts in the event loop, so positions are read
    // only after it has arrived.
    ASSERT_TRUE(waitUntil([&] { return steps->width() > 500; }));
    EXPECT_FALSE(steps->actionsLayout()->isStacked());
    EXPECT_EQ(connectButton->y(), openButton->y());
    EXPECT_LT(connectButton->x(), openButton->x());

    // Narrower than the two buttons: one under the other, connect first.
    const int both = connectButton->sizeHint().width() + openButton->sizeHint().width();
    // The limit comes from the buttons' own size hints, so the test holds for other fonts and
    // styles. With 20 to spare the gap between them fits too; with 20 too few even the buttons
    // alone do not.
    ASSERT_GT(both, 0);
    EXPECT_TRUE(steps->actionsLayout()->fitsSideBySide(both + 20));
    EXPECT_FALSE(steps->actionsLayout()->fitsSideBySide(both - 20));
    // Sets the layout's geometry directly, so the stacking takes effect now and does not depend on
    // how narrow the window can get.
    steps->actionsLayout()->setGeometry(QRect(0, 0, both - 20, 100));
    EXPECT_TRUE(steps->actionsLayout()->isStacked());
    EXPECT_EQ(connectButton->x(), openButton->x());
    EXPECT_LT(connectButton->y(), openButton->y());
    // Heights are asked for two widths without applying them: the narrow one has to allow for two
    // rows, so it is taller.
    EXPECT_GT(steps->actionsLayout()->heightForWidth(both - 20), steps->actionsLayout()->heightForWidth(both + 20));
}

TEST_F(WalkthroughTest, DrawsTheCard)
{
    withConnect();
    walkthrough.setConnections({{OnboardingPermission::accessibility, {AccessState::notRequested, false, {}}}});
    // Uses the preferred size, so the whole card is laid out before it is grabbed.
    walkthrough.resize(walkthrough.sizeHint());
    walkthrough.show();
    QTemporaryDir folder;
    const QImage image = grabToPng(&walkthrough, folder, QStringLiteral("walkthrough.png"));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), PermissionWalkthrough::minimumWidth);
    // Checks that text and controls were drawn, not how they look; a blank card would give a
    // single colour.
    EXPECT_GT(colourCount(image), 20);
}
