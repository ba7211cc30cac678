/*
 * Checks settings controls that mirror shared state: the switch for each surface, the store's
 * message and the updates page. The tests click a control and read the model or the stored
 * defaults, and change the model and read the control, so both directions are covered. Updates run
 * against a scripted updater that the test steps through by hand. Preview variants are expected to
 * keep their switches and check button disabled.
 */
#include "dock/model/ProfileTestSupport.h"

#include "dock/model/DockSurfacePreferences.h"
#include "dock/model/NotchPreferences.h"
#include "settings/SettingsSurfaceSwitches.h"
#include "settings/UpdatesSettings.h"
#include "support/ScriptedUpdater.h"
#include "support/TestEnvironment.h"
#include "support/UpdateService.h"
#include "widgets/kit/SettingsPressStyle.h"
#include "widgets/kit/SettingsToggle.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

// Values as they are stored, read without going through the preference objects. An invalid
// QVariant means the key has no value, which is different from a stored false.
struct Keys {
    QVariant dockEnabled, useOriginalDock, notchEnabled;
};

Keys keys(const UserDefaults& defaults)
{
    // The notch's value is stored under companionNotchEnabled, unlike the field that receives it.
    return {defaults.value(QStringLiteral("dockEnabled")), defaults.value(QStringLiteral("useOriginalDock")),
            defaults.value(QStringLiteral("companionNotchEnabled"))};
}

TEST(SettingsSurfaceToggle, EachSurfaceFlipsOnlyItsOwnSetting)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    SettingsSurfaceToggle toggle(store, store.notchPreferences(), SettingsSurface::dock);
    EXPECT_EQ(toggle.toggle()->text(), "Enable Dock");
    EXPECT_EQ(toggle.toggle()->objectName(), "PierLane.Settings.DockEnabled");
    EXPECT_EQ(toggle.toggle()->toolTip(),
              "Turn off PierLane to restore the system dock. The notch keeps its own setting.");
    EXPECT_TRUE(toggle.toggle()->isEnabled());
    EXPECT_TRUE(toggle.toggle()->isChecked());
    const bool notchBefore = store.notchPreferences().enabled();

    toggle.toggle()->click();
    EXPECT_FALSE(store.surfacePreferences()->dockEnabled());
    Keys written = keys(harness.defaults);
    EXPECT_EQ(written.dockEnabled, QVariant(false));
    // The two dock keys are written together as opposites: off stores false and true, on stores
    // true and false.
    EXPECT_EQ(written.useOriginalDock, QVariant(true));
    // Still without a value, so clicking the dock's switch did not write the notch's key, not even
    // with its current state.
    EXPECT_FALSE(written.notchEnabled.isValid());
    toggle.toggle()->click();
    written = keys(harness.defaults);
    EXPECT_EQ(written.dockEnabled, QVariant(true));
    EXPECT_EQ(written.useOriginalDock, QVariant(false));
    EXPECT_EQ(store.notchPreferences().enabled(), notchBefore);

    // A change made elsewhere moves the switch.
    store.surfacePreferences()->setDockEnabled(false);
    // The second click had left the switch on, so finding it off shows that it follows the
    // preference without being clicked.
    EXPECT_FALSE(toggle.toggle()->isChecked());

    // The notch's switch: its own label, key and value.
    toggle.setSurface(SettingsSurface::notch);
    EXPECT_EQ(toggle.toggle()->text(), "Enable Notch");
    EXPECT_EQ(toggle.toggle()->objectName(), "PierLane.Settings.NotchEnabled");
    EXPECT_EQ(toggle.toggle()->toolTip(), "Show or hide the notch. Dock keeps its own setting.");
    EXPECT_EQ(toggle.toggle()->isChecked(), notchBefore);
    toggle.toggle()->click();
    EXPECT_EQ(store.notchPreferences().enabled(), !notchBefore);
    written = keys(harness.defaults);
    EXPECT_EQ(written.notchEnabled, QVariant(!notchBefore));
    // This false comes from the setDockEnabled call above; the notch click must leave it as it
    // was.
    EXPECT_EQ(written.dockEnabled, QVariant(false));
    EXPECT_FALSE(store.surfacePreferences()->dockEnabled());
    // The dock's changes no longer move the notch's switch.
    store.surfacePreferences()->setDockEnabled(true);
    EXPECT_EQ(toggle.toggle()->isChecked(), !notchBefore);
}

TEST(SettingsSurfaceToggle, APreviewStoreShowsBothSwitchesDisabled)
{
    StoreHarness harness;
    // The argument asks the harness for a preview store, whose switches must not be usable on
    // either surface.
    DockStore& store = harness.make(true);
    for (SettingsSurface surface : allCases<SettingsSurface>()) {
        SettingsSurfaceToggle toggle(store, store.notchPreferences(), surface);
        EXPECT_FALSE(toggle.toggle()->isEnabled());
    }
}

// The store holds the message and the view follows it. Setting one shows the view at once, and
// dismissing clears the store's value instead of merely hiding the view.
TEST(SettingsMessage, ShowsTheStoresMessageUntilDismissed)
{
    StoreHarness harness;
    DockStore& store = harness.make();
    QWidget window;
    // Owned by window, which is declared after the store's harness and so is destroyed, with this
    // view, before it.
    auto* message = new SettingsMessage(store, store.appearance(), &window);
    window.show();
    // No message: nothing at all, no gap.
    EXPECT_FALSE(message->isVisible());

    const QString text = QStringLiteral("Could not save settings: the disk is full, and this sentence is long "
                                        "enough to wrap onto a second line in a narrow window.");
    store.setMessage(text);
    EXPECT_TRUE(message->isVisible());
    EXPECT_EQ(message->text()->text(), text);
    EXPECT_TRUE(message->text()->wordWrap());
    EXPECT_EQ(message->dismissButton()->accessibleName(), "Dismiss message");
    EXPECT_TRUE(message->dismissButton()->style().scalesOnPress);

    message->dismissButton()->click();
    EXPECT_EQ(store.message(), std::nullopt);
    EXPECT_FALSE(message->isVisible());
}

TEST(UpdatesSettings, ShowsTheVersionAndTheServicesStatusAndAsksItToCheck)
{
    // Filled in by scriptedUpdateService, which gives the test a handle for counting checks and
    // ending them.
    testsupport::ScriptedUpdater* updater = nullptr;
    const std::unique_ptr<UpdateService> service = testsupport::scriptedUpdateService(updater);
    struct Case {
        const char* version;
        bool preview;
        const char* shown;
        bool enabled;
    };
    const std::vector<Case> cases{
        {"", false, "Development build", true},
        {"1.4.2", false, "1.4.2", true},
        {"1.4.2", true, "1.4.2", false},
    };
    // The application version is shared by the whole process, so it is put back after the loop;
    // otherwise later tests would see 1.4.2.
    const QString before = QCoreApplication::applicationVersion();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // Set before the page is constructed, so the page can read it then. An empty version is
        // shown as Development build.
        QCoreApplication::setApplicationVersion(QString::fromUtf8(c.version));
        UpdatesSettings page(*service, c.preview);
        EXPECT_EQ(page.version()->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(page.status()->text(), QStringLiteral("Ready to check for updates."));
        EXPECT_EQ(page.checkButton()->text(), "Check for Updates…");
        EXPECT_EQ(page.checkButton()->isEnabled(), c.enabled);
    }
    QCoreApplication::setApplicationVersion(before);

    // A check, from the page or elsewhere, shows at once, and the button
    // waits for its end; a preview's button stays disabled throughout.
    UpdatesSettings page(*service, false);
    // Both pages share one service, so they show the same status, while the preview flag affects
    // just the button.
    UpdatesSettings preview(*service, true);
    page.checkButton()->click();
    EXPECT_EQ(updater->checks, 1);
    EXPECT_EQ(page.status()->text(), QStringLiteral("Checking for updates…"));
    EXPECT_FALSE(page.checkButton()->isEnabled());
    EXPECT_TRUE(page.status()->wordWrap());
    AppcastItem item;
    item.displayVersionString = QStringLiteral("2.0");
    // The find is reported before the check ends. The item's display version 2.0 then appears in
    // the status of both pages.
    updater->delegate().updaterDidFindValidUpdate(item);
    updater->finish();
    EXPECT_EQ(page.status()->text(), QStringLiteral("PierLane 2.0 is available."));
    EXPECT_EQ(preview.status()->text(), QStringLiteral("PierLane 2.0 is available."));
    // The button may be enabled later than the status text changes, so this waits instead of
    // checking once.
    EXPECT_TRUE(testsupport::waitUntil([&] { return page.checkButton()->isEnabled(); }));
    EXPECT_FALSE(preview.checkButton()->isEnabled());

    // Without settings nothing can check: the button stays disabled.
    UpdateService unconfigured;
    UpdatesSettings idle(unconfigured, false);
    EXPECT_EQ(idle.status()->text(), QStringLiteral("Updates are unavailable: no public update feed is configured."));
    EXPECT_FALSE(idle.checkButton()->isEnabled());
}

} // namespace
