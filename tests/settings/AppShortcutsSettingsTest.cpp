// The App shortcuts page: the mirror switch only for the Default profile,
// the importing of the system dock's layout, what mirroring disables, the
// counts shown, adding through the application chooser and removing.
#include "settings/AppShortcutsSettings.h"

#include "dock/model/DockStore.h"
#include "dock/model/DockStoreTestFixture.h"
#include "dock/model/ProfileTestSupport.h"
#include "settings/SettingsSlider.h"
#include "widgets/kit/SettingsToggle.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace pierlane;
using namespace pierlane::testsupport;

namespace {

class AppShortcutsSettingsTest : public DockStoreFixture {
protected:
    // Created with the fixture object, after the base class that supplies the folder and the
    // system dock used below.
    std::unique_ptr<DockStore> store = makeStore();

    // Finds a built-in profile by its kind, since its id is not known in advance. The result is
    // empty when no such preset exists, so callers that dereference it rely on the store starting
    // out with these profiles.
    std::optional<QUuid> starter(StarterProfile kind) const
    {
        for (const SavedPreset& preset : store->presets())
            if (preset.starter == kind)
                return preset.id;
        return std::nullopt;
    }

    // A desktop entry of its own in the store's private folder.
    QString writeEntry(const QString& stem, const QString& name) const
    {
        // File stem and display name are separate, so a test can tell whether a row shows the
        // entry's name or just its file name.
        const QString path = folder.path() + QLatin1Char('/') + stem + QStringLiteral(".desktop");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n").arg(name).toUtf8());
        return path;
    }

    // Changes go through the store, not into a copy, so that pages already open learn about them.
    void editTarget(const DockContentTarget& target, const std::function<void(DockConfiguration&)>& change)
    {
        store->updateContent(target, change);
    }
};

} // namespace

TEST_F(AppShortcutsSettingsTest, OnlyTheDefaultProfileOffersMirroring)
{
    ASSERT_TRUE(starter(StarterProfile::standard));
    ASSERT_TRUE(starter(StarterProfile::home));
    // A newly saved profile is the last in the list, which is how the case below finds its id.
    store->savePreset(QStringLiteral("Mine"));
    struct Case {
        const char* name;
        DockContentTarget target;
        bool offered;
    };
    const Case cases[] = {
        {"Default", DockContentTarget::preset(*starter(StarterProfile::standard)), true},
        {"Home", DockContentTarget::preset(*starter(StarterProfile::home)), false},
        {"a saved profile", DockContentTarget::preset(store->presets().back().id), false},
        {"the unsaved dock", DockContentTarget::unsaved(), false},
    };
    for (const Case& c : cases) {
        AppShortcutsSettings page(*store, c.target);
        // The page is never shown, so isVisible would be false in every case. Asking relative to
        // the page tells whether the block itself was hidden.
        EXPECT_EQ(page.mirrorBlock()->isVisibleTo(&page), c.offered) << c.name;
        EXPECT_TRUE(page.iconStyle()->isEnabled()) << c.name;
    }
}

TEST_F(AppShortcutsSettingsTest, TurningMirroringOnImportsTheSystemDock)
{
    const QUuid id = *starter(StarterProfile::standard);
    const DockContentTarget target = DockContentTarget::preset(id);
    const QString files = writeEntry(QStringLiteral("files"), QStringLiteral("Files"));
    const QString editor = writeEntry(QStringLiteral("editor"), QStringLiteral("Editor"));
    editTarget(target, [&](DockConfiguration& c) {
        // Set explicitly, because an absent flag shows the switch as on and the click below would
        // then turn it off.
        c.mirrorNativeDock = false;
        c.padding = 6;
        c.shortcuts = {AppShortcut::create(editor)};
    });
    // Read before mirroring starts, to compare with the shortcut that the import builds for the
    // same app.
    const QUuid editorID = store->contentConfiguration(target)->shortcuts.front().id;
    // The layout lists two apps and an icon size of 48; only the editor already has a shortcut in
    // the profile.
    systemDock.setLayout(dockLayout({files, editor}, 48));

    AppShortcutsSettings page(*store, target);
    ASSERT_FALSE(page.mirrorToggle()->isChecked());
    page.mirrorToggle()->click();
    const DockConfiguration mirrored = *store->contentConfiguration(target);
    EXPECT_EQ(mirrored.mirrorNativeDock, std::optional<bool>(true));
    QStringList expected{files, editor};
    // A platform may have no file manager entry, in which case its path is empty. When there is
    // one, the import puts it first, as in any layout read from the system dock.
    if (const QString finder = store->platformApps().finder(); !finder.isEmpty())
        expected.prepend(finder);
    EXPECT_EQ(shortcutPaths(mirrored), expected);
    // Looked up by position in the expected list, as the file manager may have moved the editor
    // one place along.
    EXPECT_EQ(mirrored.shortcuts.at(expected.indexOf(editor)).id, editorID) << "the same app keeps its identity";
    EXPECT_DOUBLE_EQ(mirrored.iconSize, 48);
    // Twice the padding, the icon and 6 more: 12 + 48 + 6 = 66.
    EXPECT_DOUBLE_EQ(mirrored.height, 2 * 6 + 48 + 6);

    // Off keeps what was mirrored and makes it editable.
    page.mirrorToggle()->click();
    EXPECT_EQ(store->contentConfiguration(target)->mirrorNativeDock, std::optional<bool>(false));
    // Switching off does not bring back the single shortcut from before the import.
    EXPECT_EQ(shortcutPaths(*store->contentConfiguration(target)), expected);
    EXPECT_TRUE(page.addApps()->isEnabled());
}

// When no layout can be read there is nothing to import, so the switch must still be stored but
// the shortcuts must not be emptied.
TEST_F(AppShortcutsSettingsTest, MirroringWithoutASystemDockLayoutSetsOnlyTheFlag)
{
    const DockContentTarget target = DockContentTarget::preset(*starter(StarterProfile::standard));
    editTarget(target, [](DockConfiguration& c) { c.mirrorNativeDock = false; });
    const QList<AppShortcut> before = store->contentConfiguration(target)->shortcuts;
    systemDock.setLayout(std::nullopt);
    AppShortcutsSettings page(*store, target);
    page.mirrorToggle()->click();
    EXPECT_EQ(store->contentConfiguration(target)->mirrorNativeDock, std::optional<bool>(true));
    EXPECT_EQ(store->contentConfiguration(target)->shortcuts, before);
}

TEST_F(AppShortcutsSettingsTest, MirroringDisablesWhatTheSystemDockDecides)
{
    const DockContentTarget target = DockContentTarget::preset(*starter(StarterProfile::standard));
    QList<AppShortcut> many;
    // Forty is above the 32 that the pinned apps setting allows by hand. The paths need not exist,
    // as only their number matters here.
    for (int i = 0; i < 40; ++i)
        many.append(AppShortcut::create(QStringLiteral("/nowhere/app%1.desktop").arg(i)));
    editTarget(target, [&](DockConfiguration& c) {
        c.mirrorNativeDock = true;
        c.shortcuts = many;
        // An unusual size that makes it plain whether opening the page replaces the stored value.
        c.iconSize = 200;
    });
    AppShortcutsSettings page(*store, target);
    // The controls for the app list and the icon size are locked, since mirroring determines both.
    // Icon style, running apps and recent apps remain the user's choice.
    EXPECT_FALSE(page.addApps()->isEnabled());
    EXPECT_FALSE(page.iconSize()->isEnabled());
    EXPECT_FALSE(page.pinnedApps()->isEnabled());
    EXPECT_FALSE(AppShortcutsSettings::rowRemove(page.shortcutRows().front())->isEnabled());
    EXPECT_TRUE(page.iconStyle()->isEnabled());
    EXPECT_TRUE(page.runningApps()->isEnabled());
    EXPECT_TRUE(page.recentApps()->isEnabled());
    EXPECT_EQ(page.pinnedApps()->label()->text(), QStringLiteral("Pinned apps: 40")) << "may exceed 32";
    EXPECT_EQ(page.iconSize()->valueLabel()->text(), QStringLiteral("200 pt")) << "its own number, kept";
    EXPECT_DOUBLE_EQ(store->contentConfiguration(target)->iconSize, 200);

    // An absent flag shows the switch on, but only an explicit true disables.
    editTarget(target, [](DockConfiguration& c) { c.mirrorNativeDock.reset(); });
    // The page built earlier is checked again without being recreated, so it has to follow the
    // change made in the store.
    EXPECT_TRUE(page.mirrorToggle()->isChecked());
    EXPECT_TRUE(page.addApps()->isEnabled());
}

TEST_F(AppShortcutsSettingsTest, TheCountsShown)
{
    struct Case {
        const char* name;
        std::optional<DockAppLayout> layout;
        std::optional<int> pinned;
        std::optional<int> running;
        QString pinnedText;
        QString runningText;
    };
    // An absent pinned limit depends on the layout: 5 beside widgets, 32 in a dock of apps only.
    // An absent running limit shows 32 in both. Stored limits of 50 are shown as 32, and a stored
    // 0 is a real value, not a missing one.
    const Case cases[] = {
        {"absent limits, apps and widgets", std::nullopt, std::nullopt, std::nullopt, "Pinned apps: 5",
         "Visible running apps: 32"},
        {"absent limits, app dock", DockAppLayout::apps, std::nullopt, std::nullopt, "Pinned apps: 32",
         "Visible running apps: 32"},
        {"stored limits above the range", std::nullopt, 50, 50, "Pinned apps: 32", "Visible running apps: 32"},
        {"stored limits", std::nullopt, 3, 0, "Pinned apps: 3", "Visible running apps: 0"},
    };
    for (const Case& c : cases) {
        editTarget(store->activeContentTarget(), [&](DockConfiguration& configuration) {
            configuration.mirrorNativeDock = false;
            configuration.appLayout = c.layout;
            configuration.pinnedAppLimit = c.pinned;
            configuration.runningAppLimit = c.running;
        });
        // Without a target the page works on the live dock, which is why the edits above go to the
        // active target.
        AppShortcutsSettings page(*store, std::nullopt);
        EXPECT_EQ(page.pinnedApps()->label()->text(), c.pinnedText) << c.name;
        EXPECT_EQ(page.runningApps()->label()->text(), c.runningText) << c.name;
    }
    // The first step from an absent limit starts at its default.
    editTarget(store->activeContentTarget(), [](DockConfiguration& configuration) {
        configuration.appLayout.reset();
        configuration.pinnedAppLimit.reset();
        configuration.runningAppLimit.reset();
    });
    AppShortcutsSettings page(*store, std::nullopt);
    page.pinnedApps()->up()->click();
    // One step up from the default of 5 stores 6. Until that click the limit was absent, so the
    // step must not start from zero.
    EXPECT_EQ(store->configuration().pinnedAppLimit, std::optional<int>(6));
    // The default of 32 is also the maximum, so only the way down is open, and one step down
    // stores 31.
    EXPECT_FALSE(page.runningApps()->up()->isEnabled());
    page.runningApps()->down()->click();
    EXPECT_EQ(store->configuration().runningAppLimit, std::optional<int>(31));
    page.recentApps()->click();
    // The setting was on beforehand without this test having set it, so one click stores an
    // explicit false.
    EXPECT_EQ(store->configuration().showRecentApps, std::optional<bool>(false));
}

TEST_F(AppShortcutsSettingsTest, AddAppsAsksForApplicationsAndRowsShowTheirNames)
{
    const QString terminal = writeEntry(QStringLiteral("org.example.Terminal"), QStringLiteral("Example Terminal"));
    // This file is never written, so there is no entry to read a name from and the row falls back
    // to the stem, "Gone".
    const QString stemOnly = folder.path() + QStringLiteral("/Gone.desktop");
    editTarget(store->activeContentTarget(), [](DockConfiguration& c) {
        c.mirrorNativeDock = false;
        c.shortcuts.clear();
    });
    std::optional<OpenPanelRequest> asked;
    // Stands in for the application chooser: it keeps the request for checking and answers at
    // once. The terminal is returned twice so that the dropping of repeats is covered.
    store->runOpenPanel = [&](const OpenPanelRequest& request) -> std::optional<QList<QUrl>> {
        asked = request;
        return QList<QUrl>{QUrl::fromLocalFile(terminal), QUrl::fromLocalFile(stemOnly), QUrl::fromLocalFile(terminal)};
    };
    AppShortcutsSettings page(*store, std::nullopt);
    EXPECT_TRUE(page.shortcutRows().isEmpty());
    page.addApps()->click();
    // Stops the test here if the chooser was never asked, as the next lines read the stored
    // request.
    ASSERT_TRUE(asked);
    EXPECT_TRUE(asked->applicationsOnly);
    EXPECT_TRUE(asked->allowsMultipleSelection);
    EXPECT_FALSE(asked->canChooseDirectories);
    EXPECT_EQ(shortcutPaths(store->configuration()), (QStringList{terminal, stemOnly})) << "a chosen twice app once";
    ASSERT_EQ(page.shortcutRows().size(), 2);
    EXPECT_EQ(AppShortcutsSettings::rowName(page.shortcutRows().at(0)), QStringLiteral("Example Terminal"));
    EXPECT_EQ(AppShortcutsSettings::rowName(page.shortcutRows().at(1)), QStringLiteral("Gone"));

    // Removing the last shortcuts leaves an empty list.
    AppShortcutsSettings::rowRemove(page.shortcutRows().at(0))->click();
    // Removing a row rebuilds the list, so the next removal asks for the rows again and finds the
    // remaining app at index 0.
    EXPECT_EQ(shortcutPaths(store->configuration()), QStringList{stemOnly});
    AppShortcutsSettings::rowRemove(page.shortcutRows().at(0))->click();
    EXPECT_TRUE(store->configuration().shortcuts.isEmpty());
    EXPECT_TRUE(page.shortcutRows().isEmpty());
}

TEST_F(AppShortcutsSettingsTest, TheIconStyleAndSizeWriteThePagesProfile)
{
    // Two profiles are needed: the page edits this one while Home becomes the live dock. A page
    // that wrote to the live configuration by mistake would be caught by the last check.
    store->savePreset(QStringLiteral("Other"));
    const DockContentTarget other = DockContentTarget::preset(store->presets().back().id);
    store->selectProfile(*starter(StarterProfile::home));
    const DockConfiguration liveBefore = store->configuration();
    AppShortcutsSettings page(*store, other);
    page.iconStyle()->setCurrentIndex(1);
    // Setting the index from code does not send activated, which Qt reserves for a choice by the
    // user. The signal is sent by hand to imitate one.
    emit page.iconStyle()->activated(1);
    EXPECT_EQ(store->contentConfiguration(other)->iconStyle, DockIconStyle::monochrome);
    // Moves the slider as a user action would, down to the lower end of the range, which is 16.
    page.iconSize()->slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_DOUBLE_EQ(store->contentConfiguration(other)->iconSize, 16);
    EXPECT_EQ(store->configuration(), liveBefore) << "the live dock is another profile";
}

TEST_F(AppShortcutsSettingsTest, ADeletedProfilesPageEditsNothing)
{
    store->savePreset(QStringLiteral("Doomed"));
    // Saving a preset also makes it the active one, so this target names the new profile.
    const DockContentTarget doomed = store->activeContentTarget();
    AppShortcutsSettings page(*store, doomed);
    // Another profile is selected first, so that the page's own profile is no longer the live one
    // when it is deleted.
    store->selectProfile(*starter(StarterProfile::home));
    store->deletePreset(doomed.presetID());
    // Both reference values are taken after the deletion, so that any later difference can come
    // only from the page's controls.
    const DockConfiguration live = store->configuration();
    const QList<SavedPreset> presets = store->presets();
    bool asked = false;
    store->runOpenPanel = [&](const OpenPanelRequest&) -> std::optional<QList<QUrl>> {
        asked = true;
        return QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/nowhere/new.desktop"))};
    };
    // The page is still there although its profile is gone. Each control is used once, and none
    // may fall back to editing the live dock or bring the deleted profile back.
    page.addApps()->click();
    page.pinnedApps()->up()->click();
    page.recentApps()->click();
    emit page.iconStyle()->activated(1);
    page.iconSize()->slider()->triggerAction(QAbstractSlider::SliderToMinimum);
    // The page may have cleared its rows when the profile went away, so a row is used only if one
    // is left.
    if (!page.shortcutRows().isEmpty())
        AppShortcutsSettings::rowRemove(page.shortcutRows().front())->click();
    EXPECT_FALSE(asked) << "no chooser for a profile that is gone";
    EXPECT_EQ(store->configuration(), live);
    EXPECT_EQ(store->presets(), presets);
}
